// What keeps a window's size in logical pixels when it moves to a screen of another scale,
// as a Wayland compositor does: Qt's X11 platform keeps the window's device size instead,
// which cuts its picture off or shrinks it.
#pragma once

#include <QObject>
#include <QSize>

class QWidget;

class LogicalSizeKeeper : public QObject {
public:
    // Watches `window`, a top-level widget with its native window made, for as long as the
    // widget lives.
    explicit LogicalSizeKeeper(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void NoteRatio();
    void KeepSize();

    QWidget& window;
    // The scale the window is shown at; the one before its last change, until a resize
    // follows; the size before its last resize that this did not ask for; and the size this
    // asked for, until a resize comes.
    qreal ratio;
    qreal rescaledFrom = 0;
    QSize resizedFrom;
    QSize asked;
};
