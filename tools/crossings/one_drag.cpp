// One drag of the lower-right corner, ten moves, in the designed window on Qt's offscreen
// platform: what tools/trace-crossings runs under callgrind.
#include "WindowSupport.h"

#include "classlib/Application.h"
#include "drawing/GdiplusBase.h"

#include <QtWidgets/qtestsupport_widgets.h>

int main(int, char* argv[])
{
    const GdiplusStartupInput input;
    ULONG_PTR token = 0;
    GdiplusStartup(&token, &input, nullptr);
    {
        TApplication application(argv[0]);
        Application->Initialize();
        Application->CreateForm(Form1);
        Form1->show();
        if (!QTest::qWaitForWindowExposed(Form1))
            return 1;
        Settle();
        TMyPanel& panel = *PanelOf(*Form1);
        const QPoint corner = Corner(panel, 3);
        Send(panel, QEvent::MouseButtonPress, corner, Qt::LeftButton);
        for (int i = 1; i <= 10; ++i)
            Send(panel, QEvent::MouseMove, corner + QPoint(i, i / 2), Qt::LeftButton);
        Send(panel, QEvent::MouseButtonRelease, corner + QPoint(10, 5), Qt::NoButton);
        Settle();
    }
    return GdiplusShutdown(token) == Ok ? 0 : 1;
}
