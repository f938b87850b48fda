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
// A live resize's steps, one a move of the pointer.
constexpr int resizeSteps = 120;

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
    // As a window manager passes on a drag of a window's corner.
    void Resize(const QString& window, QSize size)
    {
        XResizeWindow(x, window.toULong(), unsigned(size.width()), unsigned(size.height()));
        XFlush(x);
    }
    // What reached the screen: its pixels and the rectangles they came in.
    struct Sent {
        qint64 pixels = 0, rects = 0;
    };
    // Collects damage until `until`; the time of the first that is not the cursor's, if any.
    std::optional<Clock::time_point> Collect(Clock::time_point until, Sent& sent)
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
                sent.pixels += qint64(r.width()) * r.height();
                ++sent.rects;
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

// A screen's logical pixels, and a logical point's device pixel on it.
QSize Logical(QSize screen, double scale)
{
    return {qRound(screen.width() / scale), qRound(screen.height() / scale)};
}

QPoint Device(QPoint logical, double scale)
{
    return (QPointF(logical) * scale).toPoint();
}

// A private X server of its own, and the environment its windows start in, which scales its
// screen for Qt programs as a desktop does.
class Server {
public:
    ~Server()
    {
        process.terminate();
        process.waitForFinished();
    }
    bool Start(QSize screen, double scale, QString& error)
    {
        // -displayfd 1: the server picks a free display and writes its number when it is ready.
        process.start("Xvfb",
                      {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                       QString("%1x%2x24").arg(screen.width()).arg(screen.height())});
        if (!process.waitForStarted()) {
            error = "cannot start Xvfb";
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        while (!display.endsWith('\n') && waited.elapsed() < 10000)
            if (process.waitForReadyRead(100))
                display += process.readAllStandardOutput();
        if (!display.endsWith('\n')) {
            error = "Xvfb did not start";
            return false;
        }
        display = ":" + display.trimmed();
        env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(display));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_LOGGING_RULES", "project1.paint.debug=true");
        env.remove("QT_SCALE_FACTOR");
        env.insert("QT_SCREEN_SCALE_FACTORS", QString::number(scale));
        return true;
    }
    qint64 Pid() const { return process.processId(); }

    QByteArray display;
    QProcessEnvironment env;

private:
    QProcess process;
};

// A window of the program's kind: the program, which lays its panel out as ProgramPanel says
// and whose Reset lays the shape out for its new size, or one of the benchmark's.
struct Dragged {
    QString path;
    QStringList arguments;
    bool isProgram = false;
};

// A window's process in the server, its X window at the screen's corner, `size` large, and
// its paints.
class Window {
public:
    Window(const Server& server, const Dragged& dragged)
        : path(dragged.path)
        , log(process)
    {
        process.setProcessEnvironment(server.env);
        process.setReadChannel(QProcess::StandardError);
        process.start(path, dragged.arguments);
    }
    ~Window()
    {
        process.kill();
        process.waitForFinished();
    }
    bool Open(const Server& server, QSize size, QString& error)
    {
        if (!process.waitForStarted()) {
            error = "cannot start " + path;
            return false;
        }
        id = Xdotool(server.env, {"search", "--sync", "--onlyvisible", "--pid", QString::number(Pid())}).split('\n').last();
        if (id.isEmpty()) {
            error = "no window from " + path;
            return false;
        }
        Xdotool(server.env,
                {"windowmove", id, "0", "0", "windowsize", id, QString::number(size.width()), QString::number(size.height())});
        log.WaitUntilIdle();
        return true;
    }
    qint64 Pid() const { return process.processId(); }

    QString path, id;
    QProcess process;
    PaintLog log;
};

bool Drag(const Server& server, QSize screen, double scale, const Dragged& dragged, DragCost& cost, QString& error)
{
    Window window(server, dragged);
    if (!window.Open(server, screen, error))
        return false;
    PaintLog& log = window.log;
    const QRect panel = dragged.isProgram ? ProgramPanel(screen, scale) : QRect(QPoint(), Logical(screen, scale));
    if (dragged.isProgram) {
        const QPoint reset = Device(QPoint(45, 15), scale);
        Xdotool(server.env, {"mousemove", QString::number(reset.x()), QString::number(reset.y()), "click", "1"});
        log.WaitUntilIdle();
    }
    const DragPath drag = DragOf(panel, scale);

    Screen x(server.display);
    if (!x.IsUsable()) {
        error = "no XTest or DAMAGE on the X server";
        return false;
    }
    x.Move(drag.press);
    x.Button(true);
    Screen::Sent reached;
    x.Collect(Clock::now() + std::chrono::milliseconds(200), reached);
    log.WaitUntilIdle();
    const int paints = log.Count();
    const double program = CpuMs(window.Pid()), serverCpu = CpuMs(server.Pid());
    std::vector<double> latencies;
    reached = {};
    auto next = Clock::now();
    for (const QPoint to : drag.moves) {
        const auto sent = Clock::now();
        x.Move(to);
        next += moveInterval;
        if (const auto shown = x.Collect(next, reached))
            latencies.push_back(std::chrono::duration<double, std::milli>(*shown - sent).count());
    }
    x.Button(false);
    log.WaitUntilIdle();
    cost.moves = moves;
    cost.paints = log.Count() - paints;
    if (cost.paints == 0) {
        error = "no paint during the drag from " + dragged.path;
        return false;
    }
    cost.programMs = (CpuMs(window.Pid()) - program) / cost.paints;
    cost.serverMs = (CpuMs(server.Pid()) - serverCpu) / cost.paints;
    cost.damagedShare = double(reached.pixels) / moves / (double(panel.width()) * panel.height() * scale * scale);
    cost.screenBytes = double(reached.pixels) * 4 / moves;
    cost.screenRects = double(reached.rects) / moves;
    cost.latencyMedian = Percentile(latencies, 0.5);
    cost.latencyP99 = Percentile(latencies, 0.99);
    return true;
}

bool Resize(const Server& server, QSize screen, const Dragged& dragged, ResizeCost& cost, QString& error)
{
    Window window(server, dragged);
    const std::vector<QSize> steps = ResizeSteps(screen);
    if (!window.Open(server, designedSize, error))
        return false;
    Screen x(server.display);
    if (!x.IsUsable()) {
        error = "no DAMAGE on the X server";
        return false;
    }
    const int paints = window.log.Count();
    const double program = CpuMs(window.Pid()), serverCpu = CpuMs(server.Pid());
    Screen::Sent reached;
    double pixels = 0;
    auto next = Clock::now();
    for (const QSize size : steps) {
        x.Resize(window.id, size);
        next += moveInterval;
        x.Collect(next, reached);
        pixels += double(size.width()) * size.height();
    }
    window.log.WaitUntilIdle();
    x.Collect(Clock::now(), reached);
    cost.steps = int(steps.size());
    cost.paints = window.log.Count() - paints;
    cost.programMs = (CpuMs(window.Pid()) - program) / cost.steps;
    cost.serverMs = (CpuMs(server.Pid()) - serverCpu) / cost.steps;
    cost.sentShare = double(reached.pixels) / pixels;
    cost.screenBytes = double(reached.pixels) * 4 / cost.steps;
    return true;
}

} // namespace

QRect ProgramPanel(QSize screen, double scale)
{
    return {QPoint(5, 35), Logical(screen, scale) - QSize(10, 40)};
}

DragPath DragOf(const QRect& panel, double scale)
{
    const TRect r = TMyPanel::InitialLayout(panel.width(), panel.height());
    DragPath path{Device(panel.topLeft() + QPoint(r.Right, r.Bottom), scale), {}};
    for (int i = 1; i <= moves; ++i) {
        // About its place, as a hand drags it: a loop that grows and shrinks, a few pixels a move.
        const double t = i * 0.05;
        const QPointF off(reach * std::sin(t) * std::cos(t * 0.27), reach * std::sin(t * 0.73));
        path.moves.push_back(path.press + off.toPoint());
    }
    return path;
}

std::vector<QSize> ResizeSteps(QSize screen)
{
    std::vector<QSize> steps;
    for (int i = 1; i <= resizeSteps; ++i)
        steps.push_back(designedSize + (screen - designedSize) * i / resizeSteps);
    return steps;
}

bool MeasureEndToEnd(QSize screen, double scale, const DraggedWindows& windows, EndToEnd& result, QString& error)
{
    Server server;
    return server.Start(screen, scale, error) && Drag(server, screen, scale, {windows.program, {}, true}, result.program, error)
        && Drag(server, screen, scale, {windows.floor, {}, false}, result.floor, error)
        && Drag(server, screen, scale, {windows.qt, {windows.texture}, false}, result.qt, error);
}

bool MeasureResize(QSize screen, const DraggedWindows& windows, LiveResize& result, QString& error)
{
    Server server;
    return server.Start(screen, 1, error) && Resize(server, screen, {windows.program, {}, true}, result.program, error)
        && Resize(server, screen, {windows.floor, {}, false}, result.floor, error)
        && Resize(server, screen, {windows.qt, {windows.texture}, false}, result.qt, error);
}

bool MeasureRectangles(QSize screen, const QString& window, std::vector<RectanglesCost>& rows, QString& error)
{
    Server server;
    if (!server.Start(screen, 1, error))
        return false;
    for (RectanglesCost& row : rows)
        if (!Drag(server, screen, 1, {window, {QString::number(row.count), QString::number(row.side)}, false}, row.cost, error))
            return false;
    return true;
}
