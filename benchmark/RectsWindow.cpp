// A window that repaints, on every move of the pointer, COUNT squares of SIDE x SIDE pixels
// spread apart over it, in a colour that changes each move: what Qt and the X server take
// for each rectangle of a repaint and for each pixel, measured end to end (EndToEnd.cpp). It
// writes "painted" to standard error after each paint, as the program does when asked.
#include "Squares.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

class RectsWindow : public QWidget {
public:
    RectsWindow(int count, int side)
        : squares(Squares(count, side, {}))
    {
    }

protected:
    void mouseMoveEvent(QMouseEvent*) override
    {
        ++moves;
        repaint(squares);
    }
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        for (const QRect& r : event->region())
            p.fillRect(r, moves % 2 ? Qt::black : Qt::white);
        std::fputs("painted\n", stderr);
    }

private:
    QRegion squares;
    int moves = 0;
};

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fputs("usage: rects_window COUNT SIDE\n", stderr);
        return 2;
    }
    RectsWindow window(std::atoi(argv[1]), std::atoi(argv[2]));
    window.setWindowTitle("rectangles window");
    window.setMouseTracking(true);
    window.setAttribute(Qt::WA_OpaquePaintEvent);
    window.resize(640, 480);
    window.show();
    return application.exec();
}
