#include "EndToEnd.h"

#include "Unit1.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>

#include <unistd.h>

namespace {

constexpr int moves = 2000;
// Moves come as from a mouse reporting 60 times a second: slow enough that both windows paint
// each one, so that a paint's share of handling the moves is the same for both.
constexpr const char* moveInterval = "0.016";

QString Xdotool(const QProcessEnvironment& env, const QStringList& arguments, int timeoutMs = 10000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start("xdotool", arguments);
    p.waitForFinished(timeoutMs);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// User and system CPU time of a process so far, in ms; from /proc/PID/stat, whose 14th and
// 15th fields count them in clock ticks.
double CpuMs(qint64 pid)
{
    QFile f(QString("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The command name, in parentheses, may hold spaces; the fields are counted after it.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000 / double(sysconf(_SC_CLK_TCK));
}

// Counts the lines "painted" that the window writes to standard error.
class PaintLog {
public:
    explicit PaintLog(QProcess& window)
        : window(window) {}
    int Count()
    {
        count += int(window.readAllStandardError().count("painted\n"));
        return count;
    }
    // Until no paint has come for half a second.
    void WaitUntilIdle()
    {
        QElapsedTimer quiet;
        quiet.start();
        for (int last = Count(); quiet.elapsed() < 500;) {
            window.waitForReadyRead(50);
            if (Count() != last) {
                last = count;
                quiet.restart();
            }
        }
    }

private:
    QProcess& window;
    int count = 0;
};

bool Drag(const QProcessEnvironment& env, qint64 serverPid, QSize screen, const QString& path, bool isProgram,
          DragCost& cost, QString& error)
{
    QProcess window;
    window.setProcessEnvironment(env);
    window.setReadChannel(QProcess::StandardError);
    window.start(path, {});
    if (!window.waitForStarted()) {
        error = "cannot start " + path;
        return false;
    }
    auto stop = qScopeGuard([&] {
        window.kill();
        window.waitForFinished();
    });
    const QString pid = QString::number(window.processId());
    const QString id = Xdotool(env, {"search", "--sync", "--onlyvisible", "--pid", pid}).split('\n').last();
    if (id.isEmpty()) {
        error = "no window from " + path;
        return false;
    }
    const QString w = QString::number(screen.width()), h = QString::number(screen.height());
    Xdotool(env, {"windowmove", id, "0", "0", "windowsize", id, w, h});
    PaintLog log(window);
    log.WaitUntilIdle();
    // The program's panel lies at (5, 35) in its window, 10 and 40 pixels smaller; Reset
    // lays the shape out for its new size.
    const QSize panel = isProgram ? screen - QSize(10, 40) : screen;
    const QPoint at = isProgram ? QPoint(5, 35) : QPoint();
    if (isProgram) {
        Xdotool(env, {"mousemove", "45", "15", "click", "1"});
        log.WaitUntilIdle();
    }
    const TRect r = TMyPanel::InitialLayout(panel.width(), panel.height());
    const QPoint corner = at + QPoint(r.Right, r.Bottom);
    QStringList drag{"mousemove", QString::number(corner.x()), QString::number(corner.y()), "mousedown", "1"};
    // Back and forth over the lower right of the panel, so that the shape stays large.
    const int spanX = panel.width() * 2 / 5, spanY = panel.height() * 2 / 5;
    for (int i = 0; i < moves; ++i) {
        const QPoint p = at + QPoint(panel.width() / 2 + (i * 37) % spanX, panel.height() / 2 + (i * 53) % spanY);
        drag << "mousemove" << QString::number(p.x()) << QString::number(p.y()) << "sleep" << moveInterval;
    }
    drag << "mouseup" << "1";
    Xdotool(env, {"mousemove", QString::number(corner.x()), QString::number(corner.y())});
    log.WaitUntilIdle();

    const int paints = log.Count();
    const double program = CpuMs(window.processId()), server = CpuMs(serverPid);
    Xdotool(env, drag, 300000);
    log.WaitUntilIdle();
    cost.paints = log.Count() - paints;
    if (cost.paints == 0) {
        error = "no paint during the drag from " + path;
        return false;
    }
    cost.programMs = (CpuMs(window.processId()) - program) / cost.paints;
    cost.serverMs = (CpuMs(serverPid) - server) / cost.paints;
    return true;
}

} // namespace

bool MeasureEndToEnd(QSize screen, const QString& programPath, const QString& floorPath, EndToEnd& result,
                     QString& error)
{
    // -displayfd 1: the server picks a free display and writes its number when it is ready.
    QProcess server;
    server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                          QString("%1x%2x24").arg(screen.width()).arg(screen.height())});
    if (!server.waitForStarted()) {
        error = "cannot start Xvfb";
        return false;
    }
    auto stop = qScopeGuard([&] {
        server.terminate();
        server.waitForFinished();
    });
    QByteArray display;
    QElapsedTimer waited;
    waited.start();
    while (!display.endsWith('\n') && waited.elapsed() < 10000)
        if (server.waitForReadyRead(100))
            display += server.readAllStandardOutput();
    if (!display.endsWith('\n')) {
        error = "Xvfb did not start";
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":" + QString::fromLatin1(display.trimmed()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QT_LOGGING_RULES", "project1.paint.debug=true");
    env.remove("QT_SCALE_FACTOR");
    return Drag(env, server.processId(), screen, programPath, true, result.program, error) &&
           Drag(env, server.processId(), screen, floorPath, false, result.floor, error);
}
