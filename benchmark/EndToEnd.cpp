#include "EndToEnd.h"

#include "Unit1.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr int moves = 600;
// A mouse reporting 60 times a second: slow enough that both windows paint each move, so
// that a paint's share of handling the moves is the same for both.
constexpr auto moveInterval = std::chrono::microseconds(16667);
// The farthest the corner goes from its place, in pixels.
constexpr double reach = 200;

using Clock = std::chrono::steady_clock;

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
        : window(window)
    {
    }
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

// The screen's changes as the X server reports them, with the pointer driven through XTest.
class Screen {
public:
    explicit Screen(const QByteArray& display)
        : x(XOpenDisplay(display.constData()))
    {
        int error = 0, major = 0, minor = 0;
        if (!x || !XDamageQueryExtension(x, &damageEvent, &error) || !XTestQueryExtension(x, &error, &error, &major, &minor))
            return;
        damage = XDamageCreate(x, DefaultRootWindow(x), XDamageReportRawRectangles);
        XSync(x, False);
    }
    ~Screen()
    {
        if (damage)
            XDamageDestroy(x, damage);
        if (x)
            XCloseDisplay(x);
    }
    bool IsUsable() const { return damage != 0; }

    void Move(QPoint to)
    {
        XTestFakeMotionEvent(x, -1, to.x(), to.y(), CurrentTime);
        XFlush(x);
        from = pointer;
        pointer = to;
    }
    void Button(bool down)
    {
        XTestFakeButtonEvent(x, 1, down, CurrentTime);
        XFlush(x);
    }
    // Collects damage until `until`; the time of the first that is not the cursor's, if any.
    std::optional<Clock::time_point> Collect(Clock::time_point until, qint64& pixels)
    {
        std::optional<Clock::time_point> first;
        for (;;) {
            while (XPending(x)) {
                XEvent event;
                XNextEvent(x, &event);
                if (event.type != damageEvent + XDamageNotify)
                    continue;
                const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
                const QRect r(d.area.x, d.area.y, d.area.width, d.area.height);
                if (Cursor(r))
                    continue;
                pixels += qint64(r.width()) * r.height();
                if (!first)
                    first = Clock::now();
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0)
                return first;
            pollfd fd{ConnectionNumber(x), POLLIN, 0};
            poll(&fd, 1, int(left));
        }
    }

private:
    // The software cursor's own damage: a small rectangle where the pointer was or is.
    bool Cursor(const QRect& r) const
    {
        constexpr int side = 64;
        if (r.width() > side || r.height() > side)
            return false;
        const QRect near = r.adjusted(-side, -side, side, side);
        return near.contains(pointer) || near.contains(from);
    }

    Display* x;
    int damageEvent = 0;
    Damage damage = 0;
    QPoint pointer, from;
};

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// A window filling the screen and how it lays its panel out; the program's panel lies at
// (5, 35) in its window, 10 and 40 pixels smaller, and Reset lays the shape out for its new
// size.
struct Dragged {
    QString path;
    QStringList arguments;
    bool isProgram = false;
};

bool Drag(const QProcessEnvironment& env, const QByteArray& display, qint64 serverPid, QSize screen, double scale,
          const Dragged& dragged, DragCost& cost, QString& error)
{
    const QString& path = dragged.path;
    const bool isProgram = dragged.isProgram;
    QProcess window;
    window.setProcessEnvironment(env);
    window.setReadChannel(QProcess::StandardError);
    window.start(path, dragged.arguments);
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
    // In logical pixels, then on the screen in device pixels.
    const QSize logical(qRound(screen.width() / scale), qRound(screen.height() / scale));
    const QSize panel = isProgram ? logical - QSize(10, 40) : logical;
    const QPoint at = isProgram ? QPoint(5, 35) : QPoint();
    const auto device = [scale](QPoint p) { return (QPointF(p) * scale).toPoint(); };
    if (isProgram) {
        const QPoint reset = device(QPoint(45, 15));
        Xdotool(env, {"mousemove", QString::number(reset.x()), QString::number(reset.y()), "click", "1"});
        log.WaitUntilIdle();
    }
    const TRect r = TMyPanel::InitialLayout(panel.width(), panel.height());
    const QPoint corner = device(at + QPoint(r.Right, r.Bottom));

    Screen x(display);
    if (!x.IsUsable()) {
        error = "no XTest or DAMAGE on the X server";
        return false;
    }
    x.Move(corner);
    x.Button(true);
    qint64 pixels = 0;
    x.Collect(Clock::now() + std::chrono::milliseconds(200), pixels);
    log.WaitUntilIdle();
    const int paints = log.Count();
    const double program = CpuMs(window.processId()), server = CpuMs(serverPid);
    std::vector<double> latencies;
    pixels = 0;
    auto next = Clock::now();
    for (int i = 1; i <= moves; ++i) {
        // About its place, as a hand drags it: a loop that grows and shrinks, a few pixels a move.
        const double t = i * 0.05;
        const QPointF off(reach * std::sin(t) * std::cos(t * 0.27), reach * std::sin(t * 0.73));
        const auto sent = Clock::now();
        x.Move(corner + off.toPoint());
        next += moveInterval;
        if (const auto shown = x.Collect(next, pixels))
            latencies.push_back(std::chrono::duration<double, std::milli>(*shown - sent).count());
    }
    x.Button(false);
    log.WaitUntilIdle();
    cost.moves = moves;
    cost.paints = log.Count() - paints;
    if (cost.paints == 0) {
        error = "no paint during the drag from " + path;
        return false;
    }
    cost.programMs = (CpuMs(window.processId()) - program) / cost.paints;
    cost.serverMs = (CpuMs(serverPid) - server) / cost.paints;
    cost.damagedShare = double(pixels) / moves / (double(panel.width()) * panel.height() * scale * scale);
    cost.screenBytes = double(pixels) * 4 / moves;
    cost.latencyMedian = Percentile(latencies, 0.5);
    cost.latencyP99 = Percentile(latencies, 0.99);
    return true;
}

} // namespace

bool MeasureEndToEnd(QSize screen, double scale, const DraggedWindows& windows, EndToEnd& result, QString& error)
{
    // -displayfd 1: the server picks a free display and writes its number when it is ready.
    QProcess server;
    server.start("Xvfb",
                 {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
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
    display = ":" + display.trimmed();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromLatin1(display));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QT_LOGGING_RULES", "project1.paint.debug=true");
    // As a desktop scales its screen for Qt programs.
    env.remove("QT_SCALE_FACTOR");
    env.insert("QT_SCREEN_SCALE_FACTORS", QString::number(scale));
    const qint64 serverPid = server.processId();
    return Drag(env, display, serverPid, screen, scale, {windows.program, {}, true}, result.program, error)
        && Drag(env, display, serverPid, screen, scale, {windows.floor, {}, false}, result.floor, error)
        && Drag(env, display, serverPid, screen, scale, {windows.qt, {windows.texture}, false}, result.qt, error);
}
