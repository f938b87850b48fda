#include "LogicalSize_p.h"

#include <QResizeEvent>
#include <QWidget>
#include <QWindow>

#include <cmath>

LogicalSizeKeeper::LogicalSizeKeeper(QWidget& window)
    : QObject(&window)
    , window(window)
    , ratio(window.devicePixelRatioF())
{
    window.installEventFilter(this);
    connect(window.windowHandle(), &QWindow::screenChanged, this, [this] {
        NoteRatio();
        KeepSize();
    });
}

bool LogicalSizeKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        resizedFrom = resize->size() == asked ? QSize() : resize->oldSize();
        asked = QSize();
        NoteRatio();
        KeepSize();
        rescaledFrom = 0;
    }
    return false;
}

void LogicalSizeKeeper::NoteRatio()
{
    const qreal now = window.devicePixelRatioF();
    if (now != ratio) {
        rescaledFrom = ratio;
        ratio = now;
    }
}

// Qt 6.4 tells of the new scale before the new size, Qt 6.8 after it: either way, once both
// are told, a device size that is the one before, to within Qt's rounding to whole logical
// pixels, is asked back to the logical size before. A size the window manager then gives is
// the window's.
void LogicalSizeKeeper::KeepSize()
{
    if (rescaledFrom == 0 || !resizedFrom.isValid())
        return;
    const QSizeF device = QSizeF(window.size()) * ratio, before = QSizeF(resizedFrom) * rescaledFrom;
    if (std::abs(device.width() - before.width()) <= ratio && std::abs(device.height() - before.height()) <= ratio) {
        asked = resizedFrom;
        window.resize(resizedFrom);
    }
}
