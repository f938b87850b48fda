// The program's entry: the drawing layer lives longer than the application and its forms.
#include "Unit1.h"

#include "classlib/Application.h"
#include "drawing/GdiplusBase.h"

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
    GdiplusShutdown(gdiplusToken);
    return exitCode;
}
