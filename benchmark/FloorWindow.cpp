// The least a window that follows the pointer can do: on every move it fills itself white
// and draws one handle at the pointer. The end-to-end measurement compares the program with
// it; it writes "painted" to standard error after each paint, as the program does when asked.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cstdio>

class FloorWindow : public QWidget {
protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        pointer = event->position().toPoint();
        update();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(QRectF(pointer.x() - 3, pointer.y() - 3, 6, 6));
        std::fputs("painted\n", stderr);
    }

private:
    QPoint pointer;
};

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    FloorWindow window;
    window.setWindowTitle("floor window");
    window.setMouseTracking(true);
    window.setAttribute(Qt::WA_OpaquePaintEvent);
    window.resize(640, 480);
    window.show();
    return application.exec();
}
