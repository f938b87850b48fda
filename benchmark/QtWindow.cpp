// The QPainter panel alone in a window, for the end-to-end drag: it writes "painted" to
// standard error after each paint, as the program does when asked. Its texture is the file
// named by its one argument.
#include "QtPanel.h"

#include <QApplication>

#include <cstdio>

class QtWindow : public QtPanel {
public:
    using QtPanel::QtPanel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QtPanel::paintEvent(event);
        std::fputs("painted\n", stderr);
    }
};

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: qt_window TEXTURE\n", stderr);
        return 2;
    }
    QtWindow window(QString::fromLocal8Bit(argv[1]));
    window.setWindowTitle("qt window");
    window.resize(640, 480);
    window.show();
    return application.exec();
}
