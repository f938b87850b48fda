#include "classlib/FileWatch.h"

#include <QFileSystemWatcher>

TFileWatch::TFileWatch(const String& fileName, std::function<void()> OnChange)
    : watcher(std::make_unique<QFileSystemWatcher>())
{
    const QString file = QString::fromStdU16String(fileName);
    const QString folder = QString::fromStdU16String(ExtractFilePath(fileName));
    // A file replaced by a rename, or removed, drops out of the watch; the folder's change
    // says when one is there again, and the file is watched again then.
    const auto changed = [this, file, OnChange = std::move(OnChange)] {
        if (!watcher->files().contains(file))
            watcher->addPath(file);
        OnChange();
    };
    QObject::connect(watcher.get(), &QFileSystemWatcher::fileChanged, changed);
    QObject::connect(watcher.get(), &QFileSystemWatcher::directoryChanged, changed);
    watcher->addPath(folder);
    watcher->addPath(file);
}

TFileWatch::~TFileWatch() = default;
