// Stands in for the class library's application object: it owns the Qt application and
// the forms, creates forms from their designs and runs the message loop until the main
// form closes. There is one, reached through `Application` while it lives. On X11 every
// top-level window has its own taskbar entry, so MainFormOnTaskbar is kept as the
// program sets it and changes nothing. Left out: hints, idle processing, exception
// handling and the other forms' roles.
#pragma once

#include "Form.h"
#include "SysUtils.h"

#include <memory>
#include <vector>

class QApplication;

class TApplication {
public:
    // The program's name only: the program reads no command line.
    explicit TApplication(const char* programName);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Starts the window system's connection, unless a Qt application already exists.
    void Initialize();

    bool MainFormOnTaskbar = false;

    // Makes a form owned by the application; the first one made is the main form.
    template <class FormClass>
    void CreateForm(FormClass*& reference)
    {
        auto form = std::make_unique<FormClass>(nullptr);
        reference = form.get();
        Adopt(std::move(form));
        reference->AfterConstruction();
    }

    // Shows the main form and runs the message loop until it closes; the loop's exit code.
    int Run();

    // The running executable's full path.
    String ExeName() const;

private:
    void Adopt(std::unique_ptr<TForm> form);

    int argc = 1;
    char* argv[2];
    std::unique_ptr<QApplication> qtApplication;
    std::vector<std::unique_ptr<TForm>> forms;
    TForm* mainForm = nullptr;
};

extern TApplication* Application;
