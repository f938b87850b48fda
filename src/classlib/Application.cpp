#include "Application.h"

#include <QApplication>

TApplication* Application = nullptr;

TApplication::TApplication(const char* programName)
    : argv{const_cast<char*>(programName), nullptr}
{
    Application = this;
}

TApplication::~TApplication()
{
    while (!forms.empty())
        forms.pop_back();
    // Qt 6.4's Wayland platform can hang in its display's destructor, when its event thread
    // and the main thread both wait to read from the compositor (a race in its teardown).
    // The process ends right after this, so there the application is left to its end.
    if (qtApplication && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        (void)qtApplication.release();
    qtApplication.reset();
    Application = nullptr;
}

void TApplication::Initialize()
{
    if (!QApplication::instance())
        qtApplication = std::make_unique<QApplication>(argc, argv);
}

int TApplication::Run()
{
    if (!mainForm)
        return 0;
    mainForm->show();
    return QApplication::exec();
}

String TApplication::ExeName() const
{
    return QApplication::applicationFilePath().toStdU16String();
}

void TApplication::Adopt(std::unique_ptr<TForm> form)
{
    if (!mainForm)
        mainForm = form.get();
    forms.push_back(std::move(form));
}
