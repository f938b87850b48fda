// The program in a real X server: started as a user starts it, driven with xdotool, seen
// through screenshots, closed with the window system's close request.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <X11/Xlib.h>

#include <cmath>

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
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success && data && format == 32)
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
    e.resize(4);  // left, right, top, bottom; none without a window manager
    return ClientOnScreen(window).adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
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

bool WindowManagerRuns()
{
    Display* display = XOpenDisplay(nullptr);
    const bool runs = !Property(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK").empty();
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
    event.xclient.data.l[1] = 2;  // from a pager or taskbar, as a user's direct action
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
    Xdotool(drag << "mouseup" << "1");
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

} // namespace

// The program started as a user starts it, and its window once it shows.
struct Running {
    QProcess program;
    QString id;
    QRect client;

    bool Start(const QString& scaleFactor = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        if (!scaleFactor.isEmpty())
            env.insert("QT_SCALE_FACTOR", scaleFactor);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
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
    // Whether the program ended by itself, with status 0.
    bool Ended()
    {
        return program.waitForFinished(10000) && program.exitStatus() == QProcess::NormalExit
            && program.exitCode() == 0;
    }
};

class tst_EndToEnd : public QObject {
    Q_OBJECT
private slots:
    void dragResetResizeAndClose();
    void movesFasterThanPaintsDoNotPileUp();
    void exposedAfterCovering();
    void atScaleFactor2();
    void underWindowManager_data();
    void underWindowManager();
};

void tst_EndToEnd::dragResetResizeAndClose()
{
    Running run;
    QVERIFY(run.Start());
    QCOMPARE(Xdotool({"getwindowname", run.id}), QString("GDI+ Warp  マウス操作による領域設定"));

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

void tst_EndToEnd::movesFasterThanPaintsDoNotPileUp()
{
    Running run;
    QVERIFY(run.Start());
    const QPoint corner3 = run.Panel() + QPoint(643, 424);
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), corner3), 5000);
    QStringList moves{"mousemove", QString::number(corner3.x()), QString::number(corner3.y()), "mousedown", "1"};
    QPoint last;
    for (int i = 0; i < 2000; ++i) {
        last = run.Panel() + QPoint(500 + (i * 37) % 300, 300 + (i * 53) % 200);
        moves << "mousemove" << QString::number(last.x()) << QString::number(last.y());
    }
    QElapsedTimer sending;
    sending.start();
    Xdotool(moves);
    const qint64 sent = sending.elapsed();
    QElapsedTimer settling;
    settling.start();
    while (!HandleAt(Screenshot(), last) && settling.elapsed() < 5000)
        QTest::qWait(5);
    const qint64 settled = settling.elapsed();
    Xdotool({"mouseup", "1"});
    qInfo("2000 pointer moves sent in %lld ms; the handle stood at the last one %lld ms after it", sent, settled);
    QVERIFY(HandleAt(Screenshot(), last));
    QVERIFY2(settled < 1000, qPrintable(QString("%1 ms").arg(settled)));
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
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), run.Panel() + QPoint(700, 300)), 5000);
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
    QTRY_VERIFY_WITH_TIMEOUT(Screenshot().copy(panel) != before, 5000);
    for (Window w : covers)
        XDestroyWindow(display, w);
    XCloseDisplay(display);
    QTRY_COMPARE_WITH_TIMEOUT(Screenshot().copy(panel), before, 5000);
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
    QVERIFY2(!WindowManagerRuns(), "another window manager runs on this X server");
    QProcess wm;
    wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    wm.setStandardOutputFile(QProcess::nullDevice());
    wm.start(manager, {});
    if (!wm.waitForStarted())
        QSKIP(qPrintable(manager + " is not installed"));
    QTRY_VERIFY_WITH_TIMEOUT(WindowManagerRuns(), 10000);
    auto stopManager = qScopeGuard([&] {
        wm.terminate();
        wm.waitForFinished(5000);
    });

    Running run;
    QVERIFY(run.Start());
    // The frame with the window in it, centred on the screen, and not moved once shown.
    const QRect frame = FrameOnScreen(run.id.toULong());
    QVERIFY2(frame.size() != QSize(869, 607), "the window manager has put no frame around the window");
    const QPointF centre = QRectF(frame).center(), screen = QRectF(QGuiApplication::primaryScreen()->geometry()).center();
    qInfo("frame %d x %d at (%d, %d), centre (%.1f, %.1f), screen centre (%.1f, %.1f)", frame.width(), frame.height(),
          frame.x(), frame.y(), centre.x(), centre.y(), screen.x(), screen.y());
    QVERIFY(std::abs(centre.x() - screen.x()) <= 1 && std::abs(centre.y() - screen.y()) <= 1);
    QTest::qWait(500);
    QCOMPARE(FrameOnScreen(run.id.toULong()), frame);

    if (honoursHints) {
        const QStringList actions = AllowedActions(run.id.toULong());
        QVERIFY2(actions.contains("CLOSE") && !actions.contains("MINIMIZE") && !actions.contains("MAXIMIZE_HORZ")
                     && !actions.contains("MAXIMIZE_VERT"),
                 qPrintable(actions.join(' ')));
    }

    // The button has the keyboard from the start: Return and Enter press it, as Space does.
    const QPoint corner3 = run.Panel() + QPoint(643, 424), target = run.Panel() + QPoint(700, 300);
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), corner3), 5000);
    for (const char* key : {"Return", "KP_Enter"}) {
        Drag(corner3, target);
        QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), target), 5000);
        Xdotool({"key", key});
        QTRY_VERIFY2_WITH_TIMEOUT(HandleAt(Screenshot(), corner3), key, 5000);
    }

    CloseThroughWindowManager(run.id.toULong());
    QVERIFY(run.Ended());
}

QTEST_MAIN(tst_EndToEnd)
#include "tst_e2e.moc"
