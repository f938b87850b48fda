// The program's entry: the drawing layer lives longer than the application and its forms.
#include "Unit1.h"

#include "classlib/Application.h"
#include "drawing/GdiplusBase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdio>
#include <vector>

// One line at the end, for tests that watch the program's order from outside; off unless
// QT_LOGGING_RULES has "project1.shutdown.debug=true".
Q_LOGGING_CATEGORY(lcShutdown, "project1.shutdown", QtInfoMsg)

namespace {

// What --help says between its usage line and its options.
constexpr char description[] = "Shows an ellipse filled with a tiled texture and warped in perspective onto four corners.\n"
                               "\n"
                               "Mouse: drag a corner's handle with any button; the button リセット (Reset) lays the\n"
                               "ellipse out again, unwarped.\n"
                               "Keyboard: Space, Return or Enter press Reset; Tab moves into the panel and through the\n"
                               "corners (Shift+Tab back), the arrow keys move the selected corner by a pixel,\n"
                               "Shift+arrow by ten; Esc cancels a drag, Ctrl+Z undoes a change of the corners,\n"
                               "Ctrl+Shift+Z or Ctrl+Y redoes it.\n"
                               "\n"
                               "The texture is the image 502.gif beside the program; installed from the package, it is\n"
                               "/etc/project1/502.gif, through the link /usr/libexec/project1/502.gif.\n"
                               "\n"
                               "Qt's own options, such as -platform NAME, go to Qt.";

// --help and --version, answered on standard output before a window system is opened,
// which they do not need. Qt has not taken its own options out yet: the parser leaves them
// unknown, and what Qt does not take is refused once it has started. Qt's --help-all is
// left out, since Qt's options are known only to a started platform.
void AnswerHelpOrVersion(int argc, char* argv[])
{
    QCoreApplication::setApplicationVersion(QStringLiteral(PROJECT1_VERSION));
    // A copy: QCoreApplication takes an option of its own out, which is Qt's to see again.
    std::vector<char*> commandLine(argv, argv + argc + 1);
    const QCoreApplication core(argc, commandLine.data());
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(help))
        parser.showHelp();
    if (parser.isSet(version))
        parser.showVersion();
}

// The first argument left once Qt has taken its own, if any, refused in one line.
bool Refused(const std::vector<String>& arguments)
{
    if (arguments.empty())
        return false;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    std::fprintf(stderr, "%s: unknown argument '%s' (%s --help lists the options)\n", qPrintable(program),
                 qPrintable(QString::fromStdU16String(arguments.front())), qPrintable(program));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    AnswerHelpOrVersion(argc, argv);
    GdiplusStartupInput startupInput;
    ULONG_PTR gdiplusToken = 0;
    GdiplusStartup(&gdiplusToken, &startupInput, nullptr);
    int exitCode = 0;
    {
        TApplication application(argv[0], PROJECT1_DESKTOP_ID, {argv + 1, argv + argc});
        Application->Initialize();
        if (Refused(Application->Arguments()))
            exitCode = 2;
        else {
            Application->MainFormOnTaskbar = true;
            Application->SetTitle(u"GDI+ Warp");
            Application->CreateForm(Form1);
            exitCode = Application->Run();
        }
    }
    const int alive = GdiplusLiveObjects();
    const Status shutdown = GdiplusShutdown(gdiplusToken);
    qCDebug(lcShutdown, "drawing objects alive at shutdown: %d, shutdown status %d", alive, int(shutdown));
    return exitCode;
}
