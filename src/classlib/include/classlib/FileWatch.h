// Tells its owner when a file changes: written in place, replaced by another renamed over
// it, removed or put back. It watches the file and its folder, since a file made anew is a
// new file to watch. What the file holds is the owner's to read.
#pragma once

#include "classlib/SysUtils.h"

#include <functional>
#include <memory>

class QFileSystemWatcher;

class TFileWatch {
public:
    // Calls `OnChange` from the message loop after each change to `fileName`.
    TFileWatch(const String& fileName, std::function<void()> OnChange);
    ~TFileWatch();
    TFileWatch(const TFileWatch&) = delete;
    TFileWatch& operator=(const TFileWatch&) = delete;

private:
    std::unique_ptr<QFileSystemWatcher> watcher;
};
