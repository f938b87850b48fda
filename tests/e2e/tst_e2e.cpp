// The program in a real X server: started as a user starts it, driven with xdotool, seen
// through screenshots, closed with the window system's close request.
#include "reference/DifferingPixels.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPixmap>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xlib.h>

#include <cmath>
#include <csignal>
#include <poll.h>
#include <random>
#include <thread>
#include <vector>

namespace {

QString Xdotool(const QStringList& arguments)
{
    QProcess p;
    p.start("xdotool", arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QImage Screenshot()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether the outline of a 2-pixel 6 x 6 handle is drawn around screen point c, on a
// screen of `scale` device pixels per pixel.
bool HandleAt(const QImage& shot, QPoint c, int scale = 1)
{
    const QRgb black = qRgb(0, 0, 0);
    for (const QPoint d : {QPoint(-4, 0), QPoint(3, 0), QPoint(0, -4), QPoint(0, 3), QPoint(-4, -4), QPoint(3, 3)})
        if (shot.pixel(c + d * scale) != black)
            return false;
    return true;
}

// The 32-bit values of a window's property (atoms, cardinals), none when it is not set.
std::vector<unsigned long> Property(Display* display, Window window, const char* name)
{
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    // The whole property, however long: a window's icons hold a value for each pixel.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 24, False, AnyPropertyType, &type, &format,
                           &count, &after, &data)
            == Success
        && data && format == 32)
        values.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data)
        XFree(data);
    return values;
}

// The window's client area on the screen.
QRect ClientOnScreen(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XCloseDisplay(display);
    return QRect(x, y, attributes.width, attributes.height);
}

// The window as the user sees it: its client area grown by the frame that the window
// manager says it has put around it.
QRect FrameOnScreen(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    std::vector<unsigned long> e = Property(display, window, "_NET_FRAME_EXTENTS");
    XCloseDisplay(display);
    e.resize(4); // left, right, top, bottom; none without a window manager
    return ClientOnScreen(window).adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
}

// A window's property of 8-bit strings, such as WM_CLASS: its strings, each ended by a zero.
QByteArray StringProperty(unsigned long window, const char* name)
{
    Display* display = XOpenDisplay(nullptr);
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    QByteArray value;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType, &type, &format,
                           &count, &after, &data)
            == Success
        && data && format == 8)
        value = QByteArray(reinterpret_cast<const char*>(data), qsizetype(count));
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return value;
}

// The pictures in a window's _NET_WM_ICON, by size: each a width, a height and its pixels,
// ARGB.
QMap<int, QImage> Icons(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    const std::vector<unsigned long> icon = Property(display, window, "_NET_WM_ICON");
    XCloseDisplay(display);
    QMap<int, QImage> pictures;
    for (std::size_t i = 0; i + 2 <= icon.size(); i += 2 + icon[i] * icon[i + 1]) {
        const int w = int(icon[i]), h = int(icon[i + 1]);
        if (w != h || i + 2 + std::size_t(w) * std::size_t(h) > icon.size())
            break;
        QImage picture(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.setPixel(x, y, QRgb(icon[i + 2 + std::size_t(y) * std::size_t(w) + std::size_t(x)]));
        pictures[w] = picture;
    }
    return pictures;
}

// What desktops tie the window to its desktop entry and show it by: its X11 class, with the
// entry's name as its instance, and its icon in every size the program carries, a shape on
// a transparent ground that reads on dark title bars as on light ones.
void VerifyIdentity(unsigned long window)
{
    QCOMPARE(StringProperty(window, "WM_CLASS"), QByteArray("org.example.project1\0GDI+ Warp\0", 31));
    const QMap<int, QImage> icons = Icons(window);
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        QVERIFY2(icons.contains(side), qPrintable(QString("no %1 x %1 icon").arg(side)));
        const QImage& icon = icons[side];
        // The ground shows at the corners; the white paper under the ellipse at its middle; and
        // enough of both white and black to stand out on a dark bar and on a light one.
        for (const QPoint corner : {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)})
            QVERIFY2(qAlpha(icon.pixel(corner)) == 0, qPrintable(QString("%1 x %1: opaque at a corner").arg(side)));
        QCOMPARE(qAlpha(icon.pixel(side / 2, side / 2)), 255);
        int light = 0, dark = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const QRgb p = icon.pixel(x, y);
                light += qAlpha(p) >= 128 && qGray(p) > 200;
                dark += qAlpha(p) >= 128 && qGray(p) < 100;
            }
        QVERIFY2(light > side / 2 && dark > side / 2,
                 qPrintable(QString("%1 x %1: %2 light, %3 dark").arg(side).arg(light).arg(dark)));
    }
}

QStringList AllowedActions(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    QStringList names;
    for (unsigned long atom : Property(display, window, "_NET_WM_ALLOWED_ACTIONS")) {
        char* name = XGetAtomName(display, atom);
        names << QString::fromLatin1(name).remove("_NET_WM_ACTION_");
        XFree(name);
    }
    XCloseDisplay(display);
    return names;
}

// Whether a window manager runs: the check window that the root window names (EWMH) still
// lives and names itself. A manager that has gone leaves the root's property behind, and
// its window, which the X server destroys with the manager's connection, then no longer
// answers.
bool WindowManagerRuns()
{
    Display* display = XOpenDisplay(nullptr);
    const auto ignore = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const auto named = Property(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
    // And has said what it supports, which a manager sets just after its check window: a
    // program started in between would find no manager to ask for its frame.
    const bool runs = !named.empty() && Property(display, named[0], "_NET_SUPPORTING_WM_CHECK") == named
        && !Property(display, DefaultRootWindow(display), "_NET_SUPPORTED").empty();
    XSync(display, False);
    XSetErrorHandler(ignore);
    XCloseDisplay(display);
    return runs;
}

// What the close box of the window manager's frame does: ask the manager to close it.
void CloseThroughWindowManager(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // from a pager or taskbar, as a user's direct action
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XCloseDisplay(display);
}

// Drags with the left button from `from` to `to` in ten steps.
void Drag(QPoint from, QPoint to)
{
    QStringList drag{"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"};
    for (int step = 1; step <= 10; ++step) {
        const QPoint p = from + (to - from) * step / 10;
        drag << "mousemove" << QString::number(p.x()) << QString::number(p.y());
    }
    Xdotool(drag << "mouseup"
                 << "1");
}

void SendCloseRequest(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XCloseDisplay(display);
}

// The window's client area once two screenshots a third of a second apart agree.
QImage Settled(const QRect& client)
{
    QImage last = Screenshot().copy(client);
    for (int i = 0; i < 30; ++i) {
        QTest::qWait(300);
        QImage shot = Screenshot().copy(client);
        if (shot == last)
            break;
        last = std::move(shot);
    }
    return last;
}

// A window manager on this X server for one test, ended with it: the next test's manager
// finds the screen free. Each waits on the other's own signs (its process, its check
// window), each allowed as long as a loaded machine may take.
struct Manager {
    QProcess process;

    // False when it is not installed or does not take over the screen. With `home`, the
    // manager's settings are those in that folder.
    bool Start(const QString& name, const QString& home = {})
    {
        if (!QTest::qWaitFor([] { return !WindowManagerRuns(); }, 60000))
            return false;
        if (!home.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("HOME", home);
            env.remove("XDG_CONFIG_HOME");
            process.setProcessEnvironment(env);
        }
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(name, {});
        return process.waitForStarted(60000) && QTest::qWaitFor(WindowManagerRuns, 60000);
    }
    ~Manager()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished(-1);
        }
        // A manager still on the screen after this shows in the next Start.
        (void)QTest::qWaitFor([] { return !WindowManagerRuns(); }, 60000);
    }
};

// The height of i3's first workspace, less its bar once the bar has docked; 0 when i3 does
// not answer.
int WorkspaceHeight()
{
    QProcess i3msg;
    i3msg.start("i3-msg", {"-t", "get_workspaces"});
    if (!i3msg.waitForFinished(10000) || i3msg.exitCode() != 0)
        return 0;
    return QJsonDocument::fromJson(i3msg.readAllStandardOutput()).array().at(0)["rect"]["height"].toInt();
}

// Watches, from a connection and a thread of its own, for the program asking the window
// manager for its frame (_NET_REQUEST_FRAME_EXTENTS, sent to the root window), and for the
// first window mapped on the root after that: the milliseconds between the two, -1 if
// either did not come within 10 seconds.
class FrameRequestToMap {
public:
    FrameRequestToMap()
        : display(XOpenDisplay(nullptr))
    {
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
        watch = std::thread([this] { milliseconds = Watch(); });
    }
    ~FrameRequestToMap()
    {
        Wait();
        XCloseDisplay(display);
    }
    // The milliseconds, once the watch has ended.
    qint64 Wait()
    {
        if (watch.joinable())
            watch.join();
        return milliseconds;
    }

private:
    qint64 Watch()
    {
        const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
        QElapsedTimer since;
        since.start();
        qint64 asked = -1;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        while (since.elapsed() < 10000) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == ClientMessage && event.xclient.message_type == request && asked < 0)
                    asked = since.elapsed();
                else if (event.type == MapNotify && asked >= 0)
                    return since.elapsed() - asked;
            }
            poll(&connection, 1, 100);
        }
        return -1;
    }

    Display* display;
    qint64 milliseconds = -1;
    std::thread watch;
};

} // namespace

// The program started as a user starts it, and its window once it shows.
struct Running {
    QProcess program;
    QString id;
    QRect client;

    // With `logging` (Qt's logging rules), what the program logs to its standard error is
    // kept: a line after each paint, which Paints() counts, with "project1.paint.debug=true";
    // the drawing objects alive at its end with "project1.shutdown.debug=true".
    bool Start(const QString& scaleFactor = {}, const QString& logging = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        if (!scaleFactor.isEmpty())
            env.insert("QT_SCALE_FACTOR", scaleFactor);
        if (!logging.isEmpty())
            env.insert("QT_LOGGING_RULES", logging);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(logging.isEmpty() ? QProcess::ForwardedChannels : QProcess::ForwardedOutputChannel);
        program.start(QStringLiteral(PROJECT1), {});
        if (!program.waitForStarted())
            return false;
        for (int i = 0; i < 100 && id.isEmpty(); ++i) {
            QTest::qWait(100);
            id = Xdotool({"search", "--onlyvisible", "--name", "^GDI\\+ Warp  マウス操作による領域設定$"});
        }
        if (id.isEmpty())
            return false;
        client = ClientOnScreen(id.toULong());
        return true;
    }
    QPoint Origin() const { return client.topLeft(); }
    // The panel's top-left corner on the screen.
    QPoint Panel() const { return Origin() + QPoint(5, 35); }

    bool Close()
    {
        SendCloseRequest(id.toULong());
        return Ended();
    }
    // The paints logged so far.
    int Paints()
    {
        log += program.readAllStandardError();
        return int(log.count("project1.paint: painted"));
    }
    QByteArray log;

    // Whether the program ended by itself, with status 0.
    bool Ended()
    {
        return program.waitForFinished(10000) && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
    }
};

class tst_EndToEnd : public QObject {
    Q_OBJECT
private slots:
    void dragResetResizeAndClose();
    void noDisplay_data();
    void noDisplay();
    void endsInOrderOnSignal_data();
    void endsInOrderOnSignal();
    void movesFasterThanPaintsDoNotPileUp();
    void exposedAfterCovering();
    void atScaleFactor2();
    void everyDevicePixelAtScale_data();
    void everyDevicePixelAtScale();
    void wanderingDragMatchesStraightMoves_data();
    void wanderingDragMatchesStraightMoves();
    void keysMatchThePointer_data();
    void keysMatchThePointer();
    void underWindowManager_data();
    void underWindowManager();
    void fitsSmallScreen();
    void keepsItsPictureAcrossScales();
    void tiledUnderI3();
};

void tst_EndToEnd::dragResetResizeAndClose()
{
    Running run;
    QVERIFY(run.Start());
    QCOMPARE(Xdotool({"getwindowname", run.id}), QString("GDI+ Warp  マウス操作による領域設定"));
    VerifyIdentity(run.id.toULong());

    // No window manager runs here: the window is where the program itself put it.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(run.client.size(), QSize(869, 607));
    QCOMPARE(run.Origin(), QPoint((screen.width() - 869) / 2, (screen.height() - 607) / 2));
    const QString id = run.id;

    const QPoint panel = run.Panel();
    const QPoint corner3 = panel + QPoint(643, 424), corner1 = panel + QPoint(643, 141);
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), corner3), 5000);

    // Drag the lower-right handle in steps with the left button.
    const QPoint target = panel + QPoint(760, 520);
    Drag(corner3, target);
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), target), 5000);
    QImage shot = Screenshot();
    QVERIFY(!HandleAt(shot, corner3));
    // The right side now runs from corner 1 to the new place.
    const QPoint middle = (corner1 + target) / 2;
    bool outline = false;
    for (int dx = -1; dx <= 1; ++dx)
        outline |= shot.pixel(middle + QPoint(dx, 0)) == qRgb(0, 0, 0);
    QVERIFY(outline);

    // "リセット" brings the layout back.
    const QPoint button = run.Origin() + QPoint(8 + 37, 3 + 12);
    Xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"});
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), corner3), 5000);
    QVERIFY(!HandleAt(Screenshot(), target));

    // Enlarged by 100 pixels each way, the shape stays until Reset lays it out for 959 x 667.
    Xdotool({"windowsize", id, "969", "707"});
    QTRY_COMPARE_WITH_TIMEOUT(Xdotool({"getwindowgeometry", id}).contains("969x707"), true, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), corner3), 5000);
    Xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"});
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), panel + QPoint(718, 499)), 5000);
    QVERIFY(HandleAt(Screenshot(), panel + QPoint(239, 166)));

    QVERIFY(run.Close());
}

void tst_EndToEnd::endsInOrderOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// A session's end, Ctrl+C or a closed terminal close the window as its close box does: the
// program ends with status 0, its drawing layer shut down last with no drawing object alive.
void tst_EndToEnd::endsInOrderOnSignal()
{
    QFETCH(int, signal);
    Running run;
    QVERIFY(run.Start({}, "project1.shutdown.debug=true"));
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), run.Panel() + QPoint(643, 424)), 5000);
    QCOMPARE(::kill(pid_t(run.program.processId()), signal), 0);
    QVERIFY(run.Ended());
    const QByteArray log = run.program.readAllStandardError();
    QVERIFY2(log.contains("project1.shutdown: drawing objects alive at shutdown: 0, shutdown status 0"), log.constData());
}

void tst_EndToEnd::noDisplay_data()
{
    // Variables set, and those taken away, for the program.
    QTest::addColumn<QStringList>("set");
    QTest::addColumn<QStringList>("unset");
    QTest::addColumn<QString>("named"); // what its one line must say
    QTest::newRow("DISPLAY naming no X server")
        << QStringList{"DISPLAY=:4711"} << QStringList{"WAYLAND_DISPLAY"} << "DISPLAY=\":4711\"";
    QTest::newRow("no display at all") << QStringList{} << QStringList{"DISPLAY", "WAYLAND_DISPLAY"} << "DISPLAY unset";
    QTest::newRow("Wayland asked for, no compositor")
        << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-4711", "XDG_RUNTIME_DIR=" + QDir::tempPath()}
        << QStringList{"DISPLAY"} << "WAYLAND_DISPLAY=\"wayland-4711\"";
    // libwayland says on its own that it cannot find the compositor's socket without
    // XDG_RUNTIME_DIR; the program's line stands for it too.
    QTest::newRow("Wayland asked for, no runtime directory")
        << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-4711"} << QStringList{"DISPLAY", "XDG_RUNTIME_DIR"}
        << "WAYLAND_DISPLAY=\"wayland-4711\"";
    QTest::newRow("WAYLAND_DISPLAY, no runtime directory, no DISPLAY")
        << QStringList{"WAYLAND_DISPLAY=wayland-4711"} << QStringList{"DISPLAY", "XDG_RUNTIME_DIR"} << "DISPLAY unset";
    QTest::newRow("WAYLAND_DISPLAY, no runtime directory, DISPLAY naming no X server")
        << QStringList{"WAYLAND_DISPLAY=wayland-4711", "DISPLAY=:4711"} << QStringList{"XDG_RUNTIME_DIR"} << "DISPLAY=\":4711\"";
    QTest::newRow("WAYLAND_DISPLAY naming no compositor, no DISPLAY")
        << QStringList{"WAYLAND_DISPLAY=wayland-4711", "XDG_RUNTIME_DIR=" + QDir::tempPath()} << QStringList{"DISPLAY"}
        << "DISPLAY unset";
}

// With no window system to show the window, the program says so in one line that names the
// display it was given, and ends with status 1, as over ssh without X forwarding.
void tst_EndToEnd::noDisplay()
{
    QFETCH(QStringList, set);
    QFETCH(QStringList, unset);
    QFETCH(QString, named);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    for (const QString& name : unset)
        env.remove(name);
    for (const QString& assignment : set)
        env.insert(assignment.section('=', 0, 0), assignment.section('=', 1));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PROJECT1), {});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QStringList lines = QString::fromUtf8(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith("Project1: cannot open a window") && lines[0].contains(named), qPrintable(lines[0]));
}

// Moves sent faster than the program paints are merged, never queued: once they stop and the
// program is idle, the handle stands at the last one, and there were no more paints than moves.
void tst_EndToEnd::movesFasterThanPaintsDoNotPileUp()
{
    Running run;
    QVERIFY(run.Start({}, "project1.paint.debug=true"));
    const QPoint corner3 = run.Panel() + QPoint(643, 424);
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), corner3), 5000);
    QStringList moves{"mousemove", QString::number(corner3.x()), QString::number(corner3.y()), "mousedown", "1"};
    QPoint last;
    const int count = 2000;
    for (int i = 0; i < count; ++i) {
        last = run.Panel() + QPoint(500 + (i * 37) % 300, 300 + (i * 53) % 200);
        moves << "mousemove" << QString::number(last.x()) << QString::number(last.y());
    }
    // The last place none of the others visits (they repeat every 600 moves), so that the
    // handle there means every move has been taken.
    last = run.Panel() + QPoint(450, 250);
    moves << "mousemove" << QString::number(last.x()) << QString::number(last.y());
    const int before = run.Paints();
    Xdotool(moves);
    // A deadline for a hung program, not a measure: ./bench times the drag.
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), last), 60000);
    // Idle: half a second goes by without a paint.
    int painted = run.Paints();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QTest::qWait(500);
            return std::exchange(painted, run.Paints()) == painted;
        }(),
        30000);
    Xdotool({"mouseup", "1"});
    qInfo("%d pointer moves, %d paints", count, painted - before);
    QVERIFY(painted > before);
    QVERIFY2(painted - before <= count, qPrintable(QString("%1 paints").arg(painted - before)));
    QVERIFY(HandleAt(Screenshot(), last));
    QVERIFY(run.Close());
}

// Covered in part by two other windows and uncovered again, the panel shows what it showed.
void tst_EndToEnd::exposedAfterCovering()
{
    Running run;
    QVERIFY(run.Start());
    const QPoint corner3 = run.Panel() + QPoint(643, 424);
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), corner3), 5000);
    Drag(corner3, run.Panel() + QPoint(700, 300));
    // Deadlines for a hung program, not measures: a loaded machine (the sanitizers' suite)
    // takes seconds.
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), run.Panel() + QPoint(700, 300)), 30000);
    const QRect panel(run.Panel(), QSize(859, 567));
    const QImage before = Screenshot().copy(panel);

    Display* display = XOpenDisplay(nullptr);
    std::vector<Window> covers;
    for (const QRect& r : {QRect(panel.topLeft() + QPoint(100, 80), QSize(300, 200)),
                           QRect(panel.topLeft() + QPoint(350, 250), QSize(400, 250))}) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
        covers.push_back(XCreateWindow(display, DefaultRootWindow(display), r.x(), r.y(), r.width(), r.height(), 0,
                                       CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                       &attributes));
        XMapRaised(display, covers.back());
    }
    XSync(display, False);
    QTRY_VERIFY_WITH_TIMEOUT(Screenshot().copy(panel) != before, 30000);
    for (Window w : covers)
        XDestroyWindow(display, w);
    XCloseDisplay(display);
    QTRY_COMPARE_WITH_TIMEOUT(Screenshot().copy(panel), before, 30000);
    QVERIFY(run.Close());
}

// On a screen scaled by 2: the window twice as large in device pixels, the handles and the
// outline at twice their places, the fill's edge decided for each device pixel, and a drag
// that puts the handle where the pointer is.
void tst_EndToEnd::atScaleFactor2()
{
    Running run;
    QVERIFY(run.Start("2"));
    QCOMPARE(run.client.size(), QSize(2 * 869, 2 * 607));
    const QPoint panel = run.Origin() + 2 * QPoint(5, 35);
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), panel + 2 * QPoint(643, 424), 2), 5000);
    QImage shot = Screenshot();
    for (const QPoint& c : {QPoint(214, 141), QPoint(643, 141), QPoint(214, 424)})
        QVERIFY(HandleAt(shot, panel + 2 * c, 2));
    // The top side of the outline, 2 device pixels thick, centred on its place.
    QCOMPARE(shot.pixel(panel + QPoint(2 * 400, 2 * 141 - 1)), qRgb(0, 0, 0));
    QCOMPARE(shot.pixel(panel + QPoint(2 * 400, 2 * 141)), qRgb(0, 0, 0));

    // Along the ellipse's edge between 30 and 60 degrees, away from the outline, some 2 x 2
    // blocks of one pixel each are partly filled: the edge is decided for each device pixel.
    const QRgb white = qRgb(255, 255, 255);
    int split = 0;
    for (int i = 0; i <= 60; ++i) {
        const double a = (30 + i * 0.5) * M_PI / 180;
        const QPoint at = panel + 2 * QPoint(int(428.5 + 214.5 * std::cos(a)), int(282.5 - 141.5 * std::sin(a)));
        int filled = 0;
        for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
            filled += shot.pixel(at + d) != white;
        split += filled > 0 && filled < 4;
    }
    QVERIFY2(split > 0, "the edge runs along whole pixels only");

    const QPoint target = panel + 2 * QPoint(760, 520);
    Drag(panel + 2 * QPoint(643, 424), target);
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), target, 2), 5000);
    QVERIFY(run.Close());
}

void tst_EndToEnd::everyDevicePixelAtScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("manager"); // none when empty
    for (double scale : {1.0, 1.1, 1.25, 1.33, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0})
        QTest::addRow("%g", scale) << scale << QString();
    // Qt 6.4 asks window managers to resize in steps of the scale rounded, which leaves a
    // window a device pixel narrower than its logical size covers at some of them.
    for (double scale : {1.25, 1.75, 2.25, 2.5})
        QTest::addRow("%g under metacity", scale) << scale << QString("metacity");
}

// At any scale factor every device pixel of the window is painted, by the form, the button
// or the panel: none is left black, as X leaves what nothing paints, but for the button's
// text and the outline and handles about the layout rectangle's border. The panel covers the
// device pixels Qt gives it: the bevel on its outermost ones, white within; the outline is
// max(1, round(scale)) device pixels thick and each handle's ring max(1, round(2 x scale)).
void tst_EndToEnd::everyDevicePixelAtScale()
{
    QFETCH(double, scale);
    QFETCH(QString, manager);
    Manager wm;
    if (!manager.isEmpty())
        QVERIFY2(wm.Start(manager), qPrintable(manager + " did not start"));
    Running run;
    QVERIFY(run.Start(QString::number(scale)));
    // Qt paints at the scale as its paint devices report it: Qt 6.4 in 16.16 fixed point
    // (1.1 as 1.0999908), later versions as it is; an image of this Qt's tells which.
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDevicePixelRatio(scale);
    const double painted = static_cast<const QPaintDevice&>(probe).devicePixelRatio();
    const auto device = [painted](double logical) { return qRound(logical * painted); };
    // The window's logical coordinates of the layout rectangle's corners.
    const QRectF layout(QPointF(5 + 214, 35 + 141), QPointF(5 + 643, 35 + 424));
    const auto blackAt = [](const QImage& shot, int x, int y) { return shot.pixel(x, y) == qRgb(0, 0, 0); };
    QImage shot;
    // Painted once the outline's top side shows.
    const auto outlineShows = [&] {
        shot = Screenshot().copy(run.client);
        return blackAt(shot, device(400), device(layout.top()) - 1) || blackAt(shot, device(400), device(layout.top()));
    };
    QTRY_VERIFY_WITH_TIMEOUT(outlineShows(), 5000);
    // A window manager may have given the window another device size; Qt takes the logical
    // size nearest to it.
    run.client = ClientOnScreen(run.id.toULong());
    shot = Screenshot().copy(run.client);
    if (manager.isEmpty())
        QCOMPARE(run.client.size(), QSize(qRound(869 * scale), qRound(607 * scale)));
    const QSize logical(qRound(run.client.width() / scale), qRound(run.client.height() / scale));

    const QRect button(device(8), device(3), device(83) - device(8), device(28) - device(3));
    const double reach = 4 * scale + 2;
    const QRectF outer(layout.topLeft() * scale - QPointF(reach, reach), layout.bottomRight() * scale + QPointF(reach, reach));
    const QRectF inner = outer.adjusted(2 * reach, 2 * reach, -2 * reach, -2 * reach);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            const bool drawnBlack = button.contains(x, y) || (outer.contains(centre) && !inner.contains(centre));
            if (!drawnBlack && blackAt(shot, x, y))
                QFAIL(qPrintable(QString("device pixel %1,%2 of the client area is not painted").arg(x).arg(y)));
        }

    const int top = device(35), bottom = device(logical.height() - 5), left = device(5), right = device(logical.width() - 5);
    const int midX = device(400), midY = device(300);
    const QRgb face = shot.pixel(midX, device(30)), white = qRgb(255, 255, 255);
    const QRgb light = shot.pixel(midX, top), dark = shot.pixel(midX, bottom - 1);
    QVERIFY(light != face && dark != face && light != dark);
    QCOMPARE(shot.pixel(midX, top - 1), face);
    for (int y = top; y < device(36); ++y)
        QCOMPARE(shot.pixel(midX, y), light);
    QCOMPARE(shot.pixel(midX, device(36)), white);
    QCOMPARE(shot.pixel(midX, device(logical.height() - 6) - 1), white);
    for (int y = device(logical.height() - 6); y < bottom; ++y)
        QCOMPARE(shot.pixel(midX, y), dark);
    QCOMPARE(shot.pixel(midX, bottom), face);
    QCOMPARE(shot.pixel(left - 1, midY), face);
    for (int x = left; x < device(6); ++x)
        QCOMPARE(shot.pixel(x, midY), light);
    QCOMPARE(shot.pixel(device(6), midY), white);
    QCOMPARE(shot.pixel(device(logical.width() - 6) - 1, midY), white);
    for (int x = device(logical.width() - 6); x < right; ++x)
        QCOMPARE(shot.pixel(x, midY), dark);
    QCOMPARE(shot.pixel(right, midY), face);

    // The outline's top side down the middle, and the upper-left handle's ring leftwards from
    // its corner: runs of black as thick as the pen on the device.
    const auto blackRun = [&](int x, int y, QPoint step) {
        while (!blackAt(shot, x, y))
            x += step.x(), y += step.y();
        int length = 0;
        for (; blackAt(shot, x, y); x += step.x(), y += step.y())
            ++length;
        return length;
    };
    QCOMPARE(blackRun(midX, device(layout.top() - 3), QPoint(0, 1)), std::max(1, qRound(scale)));
    QCOMPARE(blackRun(device(layout.left() - 8), device(layout.top() + 1), QPoint(1, 0)), std::max(1, qRound(2 * scale)));
    QVERIFY(run.Close());
}

void tst_EndToEnd::wanderingDragMatchesStraightMoves_data()
{
    QTest::addColumn<double>("scale");
    for (const double scale : {1.0, 1.25, 1.75, 2.0})
        QTest::addRow("%g", scale) << scale;
}

// Each corner dragged a long way about the screen, in hundreds of moves that come faster
// than paints and cross the other corners, its shape and the panel's edges, then brought to
// its end: the window shows what a fresh one shows with each corner moved there at once.
void tst_EndToEnd::wanderingDragMatchesStraightMoves()
{
    QFETCH(double, scale);
    const QPoint corners[4] = {{214, 141}, {643, 141}, {214, 424}, {643, 424}};
    const QPoint ends[4] = {{150, 90}, {720, 40}, {260, 500}, {790, 470}};
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // A panel point, in logical pixels, on the screen.
    const auto at = [scale](const Running& run, QPoint p) {
        return run.Origin() + ((QPointF(5, 35) + p + QPointF(0.5, 0.5)) * scale).toPoint();
    };
    const auto arg = [](int v) { return QString::number(v); };
    std::mt19937 random(17);

    Running wandering;
    QVERIFY(wandering.Start(QString::number(scale), "project1.paint.debug=true"));
    QVERIFY(QTest::qWaitFor([&] { return wandering.Paints() > 0; }, 5000));
    QStringList drag;
    for (int k = 0; k < 4; ++k) {
        QPoint p = at(wandering, corners[k]);
        drag << "mousemove" << arg(p.x()) << arg(p.y()) << "mousedown"
             << "1";
        for (int i = 0; i < 150; ++i) {
            p += QPoint(int(random() % 81) - 40, int(random() % 81) - 40);
            p = QPoint(std::clamp(p.x(), 0, screen.width() - 1), std::clamp(p.y(), 0, screen.height() - 1));
            drag << "mousemove" << arg(p.x()) << arg(p.y());
            if (i % 10 == 0)
                drag << "sleep"
                     << "0.02";
        }
        const QPoint end = at(wandering, ends[k]);
        drag << "mousemove" << arg(end.x()) << arg(end.y()) << "mouseup"
             << "1";
    }
    Xdotool(drag << "mousemove"
                 << "0"
                 << "0");
    const QImage wandered = Settled(wandering.client);
    qInfo("%d paints in the wandering drag", wandering.Paints());
    QVERIFY(wandering.Close());

    Running straight;
    QVERIFY(straight.Start(QString::number(scale)));
    QCOMPARE(straight.client, wandering.client);
    const QImage first = Settled(straight.client);
    QVERIFY(first != wandered);
    QStringList moves;
    for (int k = 0; k < 4; ++k) {
        const QPoint from = at(straight, corners[k]), to = at(straight, ends[k]);
        moves << "mousemove" << arg(from.x()) << arg(from.y()) << "mousedown"
              << "1"
              << "mousemove" << arg(to.x()) << arg(to.y()) << "mouseup"
              << "1";
    }
    Xdotool(moves << "mousemove"
                  << "0"
                  << "0");
    QCOMPARE(Settled(straight.client), wandered);
    QVERIFY(straight.Close());
}

void tst_EndToEnd::keysMatchThePointer_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QStringList>("keys"); // xdotool's names, from the button
    QTest::addColumn<int>("corner");
    QTest::addColumn<QPoint>("by");
    for (const double scale : {1.0, 2.0}) {
        QTest::addRow("%g: the upper-right by Tab, ten down and one right", scale)
            << scale << QStringList{"Tab", "Tab", "shift+Down", "Right"} << 1 << QPoint(1, 10);
        QTest::addRow("%g: the lower-right by Shift+Tab, two left", scale)
            << scale << QStringList{"shift+Tab", "Left", "Left"} << 3 << QPoint(-2, 0);
    }
}

// A corner moved from the keyboard, as a user without a mouse moves it: once the keyboard
// has left the panel, the window shows what a fresh one shows after the same move by the
// pointer, and while the panel had it, a focus square about the corner's handle.
void tst_EndToEnd::keysMatchThePointer()
{
    QFETCH(double, scale);
    QFETCH(QStringList, keys);
    QFETCH(int, corner);
    QFETCH(QPoint, by);
    const QPoint corners[4] = {{214, 141}, {643, 141}, {214, 424}, {643, 424}};
    // A device pixel in a panel pixel, near its upper-left corner: Qt 6.4 takes a window at
    // an odd device origin to lie half a logical pixel further up and left (its logical
    // position rounded down), and reads the pointer that much further on.
    const auto at = [scale](const Running& run, QPoint p) {
        const QPointF device = (QPointF(5, 35) + p + QPointF(0.25, 0.25)) * scale;
        return run.Origin() + QPoint(int(std::floor(device.x())), int(std::floor(device.y())));
    };
    Running byKeys;
    QVERIFY(byKeys.Start(QString::number(scale)));
    const QImage before = Settled(byKeys.client);
    // The keyboard goes to the active window, which a window manager would make it.
    Xdotool({"windowfocus", "--sync", byKeys.id});
    Xdotool(QStringList{"key"} + keys);
    const QImage focused = Settled(byKeys.client);
    QVERIFY(focused != before);
    // Tab on past the last corner, to the button.
    for (int i = corner; i <= 3; ++i)
        Xdotool({"key", "Tab"});
    const QImage keyed = Settled(byKeys.client);
    QVERIFY(keyed != focused);
    QVERIFY(byKeys.Close());

    Running byPointer;
    QVERIFY(byPointer.Start(QString::number(scale)));
    QCOMPARE(byPointer.client, byKeys.client);
    // Active as the other was, and the keyboard round the panel back to the button, which
    // then shows it has the keyboard as the other's does.
    Xdotool({"windowfocus", "--sync", byPointer.id});
    Xdotool({"key", "Tab", "Tab", "Tab", "Tab", "Tab"});
    (void)Settled(byPointer.client);
    const QPoint from = at(byPointer, corners[corner]), to = at(byPointer, corners[corner] + by);
    Xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1", "mousemove",
             QString::number(to.x()), QString::number(to.y()), "mouseup", "1", "mousemove", "0", "0"});
    // The press gave the panel the keyboard on that corner: Tab on past the last, as above.
    for (int i = corner; i <= 3; ++i)
        Xdotool({"key", "Tab"});
    const QImage pointed = Settled(byPointer.client);
    const QRegion differing = DifferingPixels(keyed, pointed);
    QVERIFY2(differing.isEmpty(), qPrintable("device pixels differ at " + QDebug::toString(differing.boundingRect())));
    QVERIFY(byPointer.Close());
}

void tst_EndToEnd::underWindowManager_data()
{
    // Each row wants an X server of its own, with no window manager before it.
    QTest::addColumn<QString>("manager");
    // Whether the manager leaves out the title-bar buttons that the window's hints leave
    // out. Openbox keeps every button whatever the hints say, by its own design.
    QTest::addColumn<bool>("honoursHints");
    QTest::newRow("openbox") << QString("openbox") << false;
    QTest::newRow("metacity") << QString("metacity") << true;
}

void tst_EndToEnd::underWindowManager()
{
    QFETCH(QString, manager);
    QFETCH(bool, honoursHints);
    Manager wm;
    QVERIFY2(wm.Start(manager), qPrintable(manager + " did not start"));

    // The program waits up to a second for the manager's answer, which comes at once: the
    // window shows as soon as it does, well within that second.
    FrameRequestToMap asked;
    Running run;
    QVERIFY(run.Start());
    const qint64 toMap = asked.Wait();
    qInfo("mapped %lld ms after asking for the frame", toMap);
    QVERIFY2(toMap >= 0 && toMap < 900, qPrintable(QString("%1 ms").arg(toMap)));
    // The frame with the window in it, centred on the screen, and not moved once shown.
    const QRect frame = FrameOnScreen(run.id.toULong());
    QVERIFY2(frame.size() != QSize(869, 607), "the window manager has put no frame around the window");
    const QPointF centre = QRectF(frame).center(), screen = QRectF(QGuiApplication::primaryScreen()->geometry()).center();
    qInfo("frame %d x %d at (%d, %d), centre (%.1f, %.1f), screen centre (%.1f, %.1f)", frame.width(), frame.height(), frame.x(),
          frame.y(), centre.x(), centre.y(), screen.x(), screen.y());
    QVERIFY(std::abs(centre.x() - screen.x()) <= 1 && std::abs(centre.y() - screen.y()) <= 1);
    QTest::qWait(500);
    QCOMPARE(FrameOnScreen(run.id.toULong()), frame);

    if (honoursHints) {
        const QStringList actions = AllowedActions(run.id.toULong());
        QVERIFY2(actions.contains("CLOSE") && !actions.contains("MINIMIZE") && !actions.contains("MAXIMIZE_HORZ")
                     && !actions.contains("MAXIMIZE_VERT"),
                 qPrintable(actions.join(' ')));
    }
    VerifyIdentity(run.id.toULong());

    // Return and Enter press the button, as Space does. A press on the lower-right handle
    // gives the panel the keyboard on that corner, the last: Tab takes it on to the button.
    const QPoint corner3 = run.Panel() + QPoint(643, 424), target = run.Panel() + QPoint(700, 300);
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), corner3), 5000);
    for (const char* key : {"Return", "KP_Enter"}) {
        Drag(corner3, target);
        QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), target), 5000);
        Xdotool({"key", "Tab", key});
        QTRY_VERIFY2_WITH_TIMEOUT(HandleAt(Screenshot(), corner3), key, 5000);
    }

    // Shrunk by the frame's corner as far as the manager lets it, the window keeps its least size.
    Xdotool({"windowsize", run.id, "1", "1"});
    QTRY_COMPARE_WITH_TIMEOUT(ClientOnScreen(run.id.toULong()).size(), QSize(200, 150), 5000);

    CloseThroughWindowManager(run.id.toULong());
    QVERIFY(run.Ended());
}

// Under i3 with its own configuration, which tiles the window: the first picture is laid out
// for the tiled panel, centred; made floating at another size, the window keeps that shape.
void tst_EndToEnd::tiledUnderI3()
{
    // The configuration a user has who kept i3's own (with none, i3 asks for one).
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(".config/i3"));
    QVERIFY(QFile::copy("/etc/i3/config", home.filePath(".config/i3/config")));
    Manager wm;
    QVERIFY2(wm.Start("i3", home.path()), "i3 did not start");
    // On a user's desktop i3's bar is there before any program starts; here it docks a moment
    // after i3 starts, and shrinks a window tiled before it.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const int height = WorkspaceHeight();
                     return height > 0 && height < screen.height();
                 },
                 60000),
             "i3's bar did not dock");
    Running run;
    QVERIFY(run.Start());
    const unsigned long window = run.id.toULong();
    QTRY_VERIFY_WITH_TIMEOUT(ClientOnScreen(window).width() > screen.width() * 9 / 10, 5000);
    const QRect client = ClientOnScreen(window);
    qInfo("tiled: %d x %d at (%d, %d)", client.width(), client.height(), client.x(), client.y());
    const QSize panel = client.size() - QSize(10, 40);
    const QRect layout(QPoint(panel.width() / 2 / 2, panel.height() / 2 / 2), QSize(panel.width() / 2, panel.height() / 2));
    const QPoint origin = client.topLeft() + QPoint(5, 35);
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), origin + layout.topLeft())
                                 || HandleAt(Screenshot(), origin + QPoint(214, 141)),
                             20000);
    QVERIFY2(!HandleAt(Screenshot(), origin + QPoint(214, 141)), "laid out for the designed size");
    QVERIFY(HandleAt(Screenshot(), origin + layout.topLeft() + QPoint(layout.width(), layout.height())));

    QProcess i3msg;
    i3msg.start("i3-msg", {"[id=" + run.id + "] floating enable, resize set 900 650"});
    QVERIFY(i3msg.waitForFinished(10000) && i3msg.exitCode() == 0);
    QTRY_VERIFY_WITH_TIMEOUT(ClientOnScreen(window).width() < 1000, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), ClientOnScreen(window).topLeft() + QPoint(5, 35) + layout.topLeft()), 5000);
    QVERIFY(run.Close());
}

// On a screen smaller than the designed window, frame and all, the window opens at the
// largest size that fits it, still centred, its close box on the screen. The screen's size
// comes from the X server the test runs in, the scale factor from SCALE (1 when unset).
void tst_EndToEnd::fitsSmallScreen()
{
    Manager wm;
    QVERIFY2(wm.Start("openbox"), "openbox did not start");
    Running run;
    QVERIFY(run.Start(qEnvironmentVariable("SCALE", "1")));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QTRY_VERIFY_WITH_TIMEOUT(screen.contains(FrameOnScreen(run.id.toULong())), 5000);
    const QRect frame = FrameOnScreen(run.id.toULong());
    qInfo("frame %d x %d at (%d, %d) on a screen of %d x %d device pixels", frame.width(), frame.height(), frame.x(), frame.y(),
          screen.width(), screen.height());
    QVERIFY(std::abs(QRectF(frame).center().x() - QRectF(screen).center().x()) <= 1);
    CloseThroughWindowManager(run.id.toULong());
    QVERIFY(run.Ended());
}

// Moved by the pointer's window manager or the user's tools to a screen of another scale,
// the window keeps its size in logical pixels and shows its whole picture there; moved
// back, the same. The X server (two_screens.sh) has two screens side by side, the primary
// one on the left; the program scales the right one by 2.
void tst_EndToEnd::keepsItsPictureAcrossScales()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    QScreen* primary = QGuiApplication::primaryScreen();
    QScreen* other = screens[0] == primary ? screens[1] : screens[0];
    qputenv("QT_SCREEN_SCALE_FACTORS", (primary->name() + "=1;" + other->name() + "=2").toUtf8());
    Running run;
    const bool started = run.Start();
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    QVERIFY(started);
    QCOMPARE(run.client.size(), QSize(869, 607));
    const unsigned long window = run.id.toULong();
    const auto moveTo = [&](QScreen* screen) {
        const QPoint to = screen->geometry().topLeft() + QPoint(80, 60);
        Xdotool({"windowmove", run.id, QString::number(to.x()), QString::number(to.y())});
    };
    // Every handle where the design puts it, on `screen` at `scale` device pixels a pixel.
    const auto handlesShown = [&](QScreen* screen, int scale) {
        const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint panel = ClientOnScreen(window).topLeft() - screen->geometry().topLeft() + scale * QPoint(5, 35);
        for (const QPoint& c : {QPoint(214, 141), QPoint(643, 141), QPoint(214, 424), QPoint(643, 424)})
            if (!HandleAt(shot, panel + scale * c, scale))
                return false;
        // The panel reaches its lower-right pixel: the window is not cut off there.
        return shot.pixel(panel + scale * QPoint(858, 566)) != qRgb(0, 0, 0);
    };

    moveTo(other);
    QTRY_COMPARE_WITH_TIMEOUT(ClientOnScreen(window).size(), QSize(2 * 869, 2 * 607), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(handlesShown(other, 2), 5000);
    moveTo(primary);
    QTRY_COMPARE_WITH_TIMEOUT(ClientOnScreen(window).size(), QSize(869, 607), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(handlesShown(primary, 1), 5000);
    QVERIFY(run.Close());
}

QTEST_MAIN(tst_EndToEnd)
#include "tst_e2e.moc"
