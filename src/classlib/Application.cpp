#include "classlib/Application.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

TApplication* Application = nullptr;

namespace {

// What Qt writes while its platform starts is held back until it is known whether it
// started; if it did not, one line of the program's own stands in its place.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};
std::vector<HeldMessage> held;
QByteArray startingProgram;

// What the platform's own libraries write straight to standard error while it starts
// (libwayland does, when it cannot find a compositor), held in a file in the same way.
class HeldStandardError {
public:
    void Hold()
    {
        std::fflush(stderr);
        file = std::tmpfile();
        saved = file ? dup(STDERR_FILENO) : -1;
        if (saved >= 0)
            dup2(fileno(file), STDERR_FILENO);
    }
    // Standard error back as it was, with what was held written to it, or dropped.
    void Release(bool replay)
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        saved = -1;
        if (replay && std::fseek(file, 0, SEEK_SET) == 0) {
            char chunk[4096];
            for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
                std::fwrite(chunk, 1, n, stderr);
        }
        std::fclose(file);
        file = nullptr;
    }

private:
    std::FILE* file = nullptr;
    int saved = -1;
};
HeldStandardError heldError;

QString DisplayVariable(const char* name)
{
    return qEnvironmentVariableIsSet(name) ? QString("%1=\"%2\"").arg(name, qEnvironmentVariable(name))
                                           : QString("%1 unset").arg(name);
}

void HoldBack(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // Qt cannot go on without a platform, and would abort; the held messages say more
        // of Qt than of the display.
        QStringList tried;
        if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            tried << DisplayVariable("QT_QPA_PLATFORM");
        tried << DisplayVariable("DISPLAY") << DisplayVariable("WAYLAND_DISPLAY");
        heldError.Release(false);
        std::fprintf(stderr, "%s: cannot open a window on the display (%s)\n", startingProgram.constData(),
                     qPrintable(tried.join(QLatin1String(", "))));
        std::_Exit(1);
    }
    held.push_back({type, context.file, context.function, context.category, context.line, text});
}

void ReplayHeld(QtMessageHandler handler)
{
    for (const HeldMessage& m : held) {
        auto chars = [](const QByteArray& b) { return b.isNull() ? nullptr : b.constData(); };
        const QMessageLogContext context(chars(m.file), m.line, chars(m.function), chars(m.category));
        handler(m.type, context, m.text);
    }
    held.clear();
}

// A signal handler may do little more than write to a descriptor: the loop reads the other
// end and closes the main form.
int signalSocket[2] = {-1, -1};
constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnEndingSignal(int)
{
    const char signalled = 1;
    [[maybe_unused]] const ssize_t written = write(signalSocket[1], &signalled, 1);
}

// Closes `form` when an ending signal arrives, from construction to destruction.
class EndOnSignals {
public:
    explicit EndOnSignals(QWidget& form)
    {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSocket) != 0)
            return;
        notifier = std::make_unique<QSocketNotifier>(signalSocket[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &form, [&form] {
            char signalled;
            [[maybe_unused]] const ssize_t read = ::read(signalSocket[0], &signalled, 1);
            form.close();
        });
        struct sigaction action{};
        action.sa_handler = OnEndingSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (const int s : endingSignals)
            sigaction(s, &action, nullptr);
    }
    ~EndOnSignals()
    {
        if (!notifier)
            return;
        for (const int s : endingSignals)
            std::signal(s, SIG_DFL);
        notifier.reset();
        close(signalSocket[0]);
        close(signalSocket[1]);
    }
    EndOnSignals(const EndOnSignals&) = delete;
    EndOnSignals& operator=(const EndOnSignals&) = delete;

private:
    std::unique_ptr<QSocketNotifier> notifier;
};

QIcon MainIcon()
{
    QIcon icon;
    const QDir pictures(QStringLiteral(":/MAINICON"));
    for (const QString& name : pictures.entryList(QDir::Files))
        icon.addFile(pictures.filePath(name));
    return icon;
}

// The X11 instance name's option, which only X11's platform takes: where another platform
// leaves it, Arguments tells it and the name after it from any given by their addresses.
char nameOption[] = "-name";

// Where XDG_RUNTIME_DIR is unset (sudo, su, ssh), Qt warns at every look for the runtime
// directory, as its platform's start does for a sandbox's file, and makes one of its own: a
// fact of the session the program keeps nothing in, so that warning alone is let go.
QtMessageHandler beforeRuntimeFilter = nullptr;

void WithoutRuntimeDirWarning(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtWarningMsg || !text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        beforeRuntimeFilter(type, context, text);
}

QString BaseName(const std::string& path)
{
    return QString::fromLocal8Bit(path).section(QLatin1Char('/'), -1);
}

} // namespace

TApplication::TApplication(const char* programName, std::string desktopId, std::vector<std::string> arguments)
    : programName(programName)
    , desktopId(std::move(desktopId))
    , arguments(std::move(arguments))
{
    argv.push_back(this->programName.data());
    if (!this->desktopId.empty()) {
        argv.push_back(nameOption);
        argv.push_back(this->desktopId.data());
    }
    for (std::string& argument : this->arguments)
        argv.push_back(argument.data());
    argc = int(argv.size());
    argv.push_back(nullptr);
    Application = this;
}

TApplication::~TApplication()
{
    while (!forms.empty())
        forms.pop_back();
    // Qt 6.4's Wayland platform can hang in its display's destructor, when its event thread
    // and the main thread both wait to read from the compositor (a race in its teardown).
    // The process ends right after this, so there the application is left to its end.
    if (qtApplication && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        [[maybe_unused]] const QApplication* const leftToTheEnd = qtApplication.release();
    }
    qtApplication.reset();
    if (beforeRuntimeFilter) {
        qInstallMessageHandler(beforeRuntimeFilter);
        beforeRuntimeFilter = nullptr;
    }
    Application = nullptr;
}

void TApplication::Initialize()
{
    if (QApplication::instance())
        return;
    startingProgram = BaseName(programName).toLocal8Bit();
    beforeRuntimeFilter = qInstallMessageHandler(WithoutRuntimeDirWarning);
    const QtMessageHandler previous = qInstallMessageHandler(HoldBack);
    heldError.Hold();
    qtApplication = std::make_unique<QApplication>(argc, argv.data());
    heldError.Release(true);
    qInstallMessageHandler(previous);
    ReplayHeld(previous);
    if (!desktopId.empty())
        QGuiApplication::setDesktopFileName(QString::fromStdString(desktopId));
    const QIcon icon = MainIcon();
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
}

void TApplication::SetTitle(const String& title)
{
    QCoreApplication::setApplicationName(QString::fromStdU16String(title));
}

int TApplication::Run()
{
    if (!mainForm)
        return 0;
    const EndOnSignals ending(*mainForm);
    mainForm->show();
    return QApplication::exec();
}

String TApplication::ExeName() const
{
    return QApplication::applicationFilePath().toStdU16String();
}

std::vector<String> TApplication::Arguments() const
{
    std::vector<String> left;
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nameOption && argv[i] != desktopId.data())
            left.push_back(QString::fromLocal8Bit(argv[i]).toStdU16String());
    return left;
}

void TApplication::Adopt(std::unique_ptr<TForm> form)
{
    if (!mainForm)
        mainForm = form.get();
    forms.push_back(std::move(form));
}
