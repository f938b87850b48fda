// The program's entry, on Qt's offscreen platform: it starts the drawing layer, opens its
// window and paints it, and on an ending signal closes it as the close box does, ending
// with status 0 and its drawing layer shut down last with no drawing object alive; with no
// display to open a window on, it says so in one line and ends with status 1. Its command
// line: --help and --version answered with no display, Qt's options taken by Qt, any other
// argument refused.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

// Starts the program in `environment` and reads its standard error into `said` until it
// has painted (with project1.paint logging on) or ended.
bool StartedAndPainted(QProcess& program, const QProcessEnvironment& environment, QByteArray& said,
                       const QStringList& arguments = {})
{
    program.setProcessEnvironment(environment);
    program.start(PROJECT1, arguments);
    return program.waitForStarted()
        && QTest::qWaitFor(
               [&] {
                   said += program.readAllStandardError();
                   return said.contains("painted") || program.state() == QProcess::NotRunning;
               },
               60000)
        && said.contains("painted");
}

// The system's environment with each of `changes` made: NAME=VALUE sets, NAME alone removes.
QProcessEnvironment Changed(const QStringList& changes)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& change : changes) {
        const qsizetype equals = change.indexOf(u'=');
        if (equals < 0)
            environment.remove(change);
        else
            environment.insert(change.left(equals), change.mid(equals + 1));
    }
    return environment;
}

// What the program wrote to standard error but the paint log's lines and the line naming a
// missing Japanese font, which every run may write.
QByteArrayList Unpromised(const QByteArray& said)
{
    QByteArrayList lines;
    for (const QByteArray& line : said.split('\n'))
        if (!line.isEmpty() && !line.startsWith("project1.paint: ") && !line.contains("no font covers Japanese"))
            lines << line;
    return lines;
}

} // namespace

class tst_Entry : public QObject {
    Q_OBJECT

private slots:
    void startsPaintsAndEndsInOrder_data();
    void startsPaintsAndEndsInOrder();
    void saysWhenThereIsNoDisplay();
    void whatStartingSaidComesOutOnce();
    void commandLine_data();
    void commandLine();
};

void tst_Entry::startsPaintsAndEndsInOrder_data()
{
    QTest::addColumn<int>("signal");
    QTest::addRow("SIGTERM") << int(SIGTERM);
    QTest::addRow("SIGINT") << int(SIGINT);
    QTest::addRow("SIGHUP") << int(SIGHUP);
}

void tst_Entry::startsPaintsAndEndsInOrder()
{
    QFETCH(int, signal);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QT_LOGGING_RULES", "project1.paint.debug=true;project1.shutdown.debug=true");
    QByteArray said;
    QVERIFY2(StartedAndPainted(program, environment, said), said.constData());
    QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
    QVERIFY(program.waitForFinished(60000));
    said += program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(said.contains("drawing objects alive at shutdown: 0, shutdown status 0"), said.constData());
}

void tst_Entry::saysWhenThereIsNoDisplay()
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    program.setProcessEnvironment(environment);
    program.start(PROJECT1, {});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QList<QByteArray> lines = program.readAllStandardError().trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains("cannot open a window on the display (QT_QPA_PLATFORM=\"xcb\", DISPLAY unset"),
             lines[0].constData());
}

// A platform that cannot start, before one that can: what its library wrote to standard error
// and what Qt logged while trying come out once the window is open, each once, and the
// file that held the first is let go.
void tst_Entry::whatStartingSaidComesOutOnce()
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "wayland;offscreen");
    environment.insert("WAYLAND_DISPLAY", "nowhere");
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("QT_LOGGING_RULES", "project1.paint.debug=true");
    QByteArray said;
    QVERIFY2(StartedAndPainted(program, environment, said), said.constData());
    // libwayland's own words, straight to standard error, and Qt's.
    QCOMPARE(said.count("XDG_RUNTIME_DIR is invalid or not set"), 1);
    QCOMPARE(said.count("Failed to create wl_display"), 1);
    const QDir descriptors(QString("/proc/%1/fd").arg(program.processId()));
    for (const QFileInfo& fd : descriptors.entryInfoList(QDir::Files | QDir::System))
        QVERIFY2(!fd.symLinkTarget().endsWith(" (deleted)"), qPrintable(fd.symLinkTarget()));
    program.terminate();
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
}

void tst_Entry::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    // Whether the window opens and paints; the run is then ended by SIGTERM.
    QTest::addColumn<bool>("window");
    QTest::addColumn<int>("status");
    // Each said on standard output, which is otherwise empty.
    QTest::addColumn<QByteArrayList>("out");
    // Said in the one line on standard error, if any.
    QTest::addColumn<QByteArray>("refusal");

    // Where a window could not open: a run that tried would end with status 1.
    const QStringList noDisplay{"QT_QPA_PLATFORM=xcb", "DISPLAY", "WAYLAND_DISPLAY"};
    const QStringList offscreen{"QT_QPA_PLATFORM=offscreen"};
    const QByteArrayList help{"Usage: " PROJECT1 " [options]", "Tab",      "arrow keys", "502.gif beside the program",
                              "/etc/project1/502.gif",         "--version"};
    QTest::addRow("--help") << QStringList{"--help"} << noDisplay << false << 0 << help << QByteArray();
    QTest::addRow("-h") << QStringList{"-h"} << noDisplay << false << 0 << help << QByteArray();
    QTest::addRow("--version") << QStringList{"--version"} << noDisplay << false << 0
                               << QByteArrayList{"Project1 " PROJECT1_VERSION "\n"} << QByteArray();
    QTest::addRow("--bogus") << QStringList{"--bogus"} << offscreen << false << 2 << QByteArrayList{} << QByteArray("'--bogus'");
    QTest::addRow("a stray word") << QStringList{"stray"} << offscreen << false << 2 << QByteArrayList{} << QByteArray("'stray'");
    // The platform from the command line alone: Qt takes its options before the rest is judged.
    const QStringList platformFromArguments = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    QTest::addRow("-platform offscreen") << QStringList{"-platform", "offscreen"} << platformFromArguments << true << 0
                                         << QByteArrayList{} << QByteArray();
    QTest::addRow("unknown after Qt's own") << QStringList{"-platform", "offscreen", "-qwindowtitle", "t", "--bogus"}
                                            << platformFromArguments << false << 2 << QByteArrayList{} << QByteArray("'--bogus'");
    QTest::addRow("XDG_RUNTIME_DIR unset") << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR"} << true
                                           << 0 << QByteArrayList{} << QByteArray();
}

void tst_Entry::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(bool, window);
    QFETCH(int, status);
    QFETCH(QByteArrayList, out);
    QFETCH(QByteArray, refusal);
    QProcess program;
    QByteArray said;
    const QProcessEnvironment changed = Changed(environment << "QT_LOGGING_RULES=project1.paint.debug=true");
    if (window) {
        QVERIFY2(StartedAndPainted(program, changed, said, arguments), said.constData());
        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
    } else {
        program.setProcessEnvironment(changed);
        program.start(PROJECT1, arguments);
    }
    QVERIFY(program.waitForFinished(60000));
    said += program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    const QByteArray written = program.readAllStandardOutput();
    for (const QByteArray& words : out)
        QVERIFY2(written.contains(words), written.constData());
    QVERIFY2(!out.isEmpty() || written.isEmpty(), written.constData());
    const QByteArrayList unpromised = Unpromised(said);
    QVERIFY2(unpromised.size() == (refusal.isEmpty() ? 0 : 1), said.constData());
    QVERIFY2(refusal.isEmpty() || unpromised[0].contains(refusal), said.constData());
}

QTEST_GUILESS_MAIN(tst_Entry)
#include "tst_entry.moc"
