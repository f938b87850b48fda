// The program's entry: the drawing layer lives longer than the application and its forms.
#include "Unit1.h"

#include "classlib/Application.h"
#include "drawing/GdiplusBase.h"

#include <QLoggingCategory>

// One line at the end, for tests that watch the program's order from outside; off unless
// QT_LOGGING_RULES has "project1.shutdown.debug=true".
Q_LOGGING_CATEGORY(lcShutdown, "project1.shutdown", QtInfoMsg)

int main(int, char* argv[])
{
    GdiplusStartupInput startupInput;
    ULONG_PTR gdiplusToken = 0;
    GdiplusStartup(&gdiplusToken, &startupInput, nullptr);
    int exitCode = 0;
    {
        TApplication application(argv[0], PROJECT1_DESKTOP_ID);
        Application->Initialize();
        Application->MainFormOnTaskbar = true;
        Application->SetTitle(u"GDI+ Warp");
        Application->CreateForm(Form1);
        exitCode = Application->Run();
    }
    const int alive = GdiplusLiveObjects();
    const Status shutdown = GdiplusShutdown(gdiplusToken);
    qCDebug(lcShutdown, "drawing objects alive at shutdown: %d, shutdown status %d", alive, int(shutdown));
    return exitCode;
}
