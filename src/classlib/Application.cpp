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
