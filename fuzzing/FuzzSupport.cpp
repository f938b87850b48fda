#include "FuzzSupport.h"

#include "classlib/Application.h"
#include "drawing/GdiplusBase.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

void StartProgramLayers(const char* name, const char* platform)
{
    qputenv("QT_QPA_PLATFORM", platform);
    GdiplusStartupInput input;
    static ULONG_PTR token = 0;
    GdiplusStartup(&token, &input, nullptr);
    // Lives as long as the process: the fuzzer ends it with exit(), and Qt's objects must
    // not be torn down by static destructors in an order of the runtime's choosing.
    static TApplication* application = new TApplication(name);
    application->Initialize();
}

void Require(bool rule, const char* what)
{
    if (rule)
        return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}
