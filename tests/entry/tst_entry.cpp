// The program's entry, on Qt's offscreen platform: it starts the drawing layer, opens its
// window and paints it, and on an ending signal closes it as the close box does, ending
// with status 0 and its drawing layer shut down last with no drawing object alive; with no
// display to open a window on, it says so in one line and ends with status 1.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

// Starts the program in `environment` and reads its standard error into `said` until it
// has painted (with project1.paint logging on) or ended.
bool StartedAndPainted(QProcess& program, const QProcessEnvironment& environment, QByteArray& said)
{
    program.setProcessEnvironment(environment);
    program.start(PROJECT1, {});
    return program.waitForStarted()
        && QTest::qWaitFor(
               [&] {
                   said += program.readAllStandardError();
                   return said.contains("painted") || program.state() == QProcess::NotRunning;
               },
               60000)
        && said.contains("painted");
}

} // namespace

class tst_Entry : public QObject {
    Q_OBJECT

private slots:
    void startsPaintsAndEndsInOrder_data();
    void startsPaintsAndEndsInOrder();
    void saysWhenThereIsNoDisplay();
    void whatStartingSaidComesOutOnce();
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

QTEST_GUILESS_MAIN(tst_Entry)
#include "tst_entry.moc"
