// Seeded drags of the corners in the designed window on screens of several device pixel
// ratios (tests/repaint/screens.json): per ratio, one SHA-1 of every device pixel the
// window shows of the panel after each move. A change that means to keep every pixel
// keeps these lines.
#include "WindowSupport.h"

#include "classlib/Application.h"
#include "drawing/GdiplusBase.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtWidgets/qtestsupport_widgets.h>

#include <cstdio>
#include <random>

namespace {

QByteArray DragsAt(QScreen& screen)
{
    TForm1 form(nullptr);
    form.AfterConstruction();
    form.show();
    form.windowHandle()->setScreen(&screen);
    form.move(screen.geometry().topLeft() + QPoint(20, 20));
    if (!QTest::qWaitForWindowExposed(&form))
        return "not exposed";
    Settle();
    TMyPanel& panel = *PanelOf(form);
    std::mt19937 random(unsigned(screen.devicePixelRatio() * 100));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int drag = 0; drag < 40; ++drag) {
        QPoint at = Corner(panel, int(random() % 4));
        Send(panel, QEvent::MouseButtonPress, at, Qt::LeftButton);
        for (int move = 0; move < 5; ++move) {
            at += QPoint(int(random() % 161) - 80, int(random() % 121) - 60);
            Send(panel, QEvent::MouseMove, at, Qt::LeftButton);
            Settle();
            const QImage shown = Shown(form, panel);
            hash.addData(QByteArrayView(shown.constBits(), shown.sizeInBytes()));
        }
        Send(panel, QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    return hash.result().toHex();
}

} // namespace

int main(int, char* argv[])
{
    const GdiplusStartupInput input;
    ULONG_PTR token = 0;
    GdiplusStartup(&token, &input, nullptr);
    {
        TApplication application(argv[0]);
        Application->Initialize();
        for (QScreen* screen : QGuiApplication::screens())
            for (const double ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
                if (screen->devicePixelRatio() == ratio)
                    std::printf("%-5g %s\n", ratio, DragsAt(*screen).constData());
    }
    return GdiplusShutdown(token) == Ok ? 0 : 1;
}
