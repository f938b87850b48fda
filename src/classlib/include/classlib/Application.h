// Stands in for the class library's application object: it owns the Qt application and
// the forms, creates forms from their designs and runs the message loop until the main
// form closes. There is one, reached through `Application` while it lives. On X11 every
// top-level window has its own taskbar entry, so MainFormOnTaskbar is kept as the
// program sets it and changes nothing.
//
// The application's identity is what desktops show and tie its windows by: its title (the
// name assistive tools read, and the class of its X11 windows), its icon (the pictures the
// executable carries as the resources :/MAINICON/*.png, one for each size) and the desktop
// entry it is installed with (the instance of its X11 windows and its Wayland app id).
//
// When no window system answers, Initialize says so on standard error in one line naming
// the display, in place of what Qt and its platform's libraries would write, and ends the
// program with status 1. Where XDG_RUNTIME_DIR is unset, Qt's warning of it is let go while
// the application lives, and no other message.
//
// The command line goes to Qt, which takes its own options (-platform NAME and the others,
// its platform's among them); what it leaves is the program's to judge.
// Left out: hints, idle processing, exception handling and the other forms' roles.
#pragma once

#include "classlib/Form.h"
#include "classlib/SysUtils.h"

#include <memory>
#include <string>
#include <vector>

class QApplication;

class TApplication {
public:
    // The program's name and the arguments given after it. `desktopId` names the desktop
    // entry (without ".desktop"), if it has one.
    explicit TApplication(const char* programName, std::string desktopId = {}, std::vector<std::string> arguments = {});
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Starts the window system's connection, unless a Qt application already exists.
    void Initialize();

    bool MainFormOnTaskbar = false;

    // The application's name, as desktops and assistive tools show it.
    void SetTitle(const String& title);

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
    // SIGTERM, SIGINT and SIGHUP (a session's end, Ctrl+C, a closed terminal) close the main
    // form as its close box does, so that the program ends in its own order.
    int Run();

    // The running executable's full path.
    String ExeName() const;

    // The arguments given that Qt has not taken as its own, once it has started.
    std::vector<String> Arguments() const;

private:
    void Adopt(std::unique_ptr<TForm> form);

    std::string programName;
    std::string desktopId;
    std::vector<std::string> arguments;
    // What Qt is given as the command line: the program's name, with a desktop entry the
    // X11 instance name, and the arguments.
    std::vector<char*> argv;
    int argc = 0;
    std::unique_ptr<QApplication> qtApplication;
    std::vector<std::unique_ptr<TForm>> forms;
    TForm* mainForm = nullptr;
};

extern TApplication* Application;
