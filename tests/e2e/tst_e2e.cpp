// The program in a real X server: started as a user starts it, driven with xdotool, seen
// through screenshots, closed with the window system's close request.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <X11/Xlib.h>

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

// Whether the outline of a 2-pixel 6 x 6 handle is drawn around screen point c.
bool HandleAt(const QImage& shot, QPoint c)
{
    const QRgb black = qRgb(0, 0, 0);
    return shot.pixel(c + QPoint(-4, 0)) == black && shot.pixel(c + QPoint(3, 0)) == black
        && shot.pixel(c + QPoint(0, -4)) == black && shot.pixel(c + QPoint(0, 3)) == black
        && shot.pixel(c + QPoint(-4, -4)) == black && shot.pixel(c + QPoint(3, 3)) == black;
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
    QMap<QString, int> geometry;

    bool Start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(PROJECT1), {});
        if (!program.waitForStarted())
            return false;
        for (int i = 0; i < 100 && id.isEmpty(); ++i) {
            QTest::qWait(100);
            id = Xdotool({"search", "--onlyvisible", "--name", "^GDI\\+ Warp  マウス操作による領域設定$"});
        }
        for (const QString& line : Xdotool({"getwindowgeometry", "--shell", id}).split('\n'))
            geometry[line.section('=', 0, 0)] = line.section('=', 1).toInt();
        return !id.isEmpty();
    }
    QPoint Origin() const { return QPoint(geometry["X"], geometry["Y"]); }
    // The panel's top-left corner on the screen.
    QPoint Panel() const { return Origin() + QPoint(5, 35); }

    bool Close()
    {
        SendCloseRequest(id.toULong());
        return program.waitForFinished(10000) && program.exitStatus() == QProcess::NormalExit
            && program.exitCode() == 0;
    }
};

class tst_EndToEnd : public QObject {
    Q_OBJECT
private slots:
    void dragResetResizeAndClose();
    void movesFasterThanPaintsDoNotPileUp();
};

void tst_EndToEnd::dragResetResizeAndClose()
{
    Running run;
    QVERIFY(run.Start());
    QCOMPARE(Xdotool({"getwindowname", run.id}), QString("GDI+ Warp  マウス操作による領域設定"));

    // No window manager runs here: the window is where the program itself put it.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(QSize(run.geometry["WIDTH"], run.geometry["HEIGHT"]), QSize(869, 607));
    QCOMPARE(run.Origin(), QPoint((screen.width() - 869) / 2, (screen.height() - 607) / 2));
    const QString id = run.id;

    const QPoint panel = run.Panel();
    const QPoint corner3 = panel + QPoint(643, 424), corner1 = panel + QPoint(643, 141);
    QTRY_VERIFY_WITH_TIMEOUT(HandleAt(Screenshot(), corner3), 5000);

    // Drag the lower-right handle in steps with the left button.
    const QPoint target = panel + QPoint(760, 520);
    QStringList drag{"mousemove", QString::number(corner3.x()), QString::number(corner3.y()), "mousedown", "1"};
    for (int step = 1; step <= 10; ++step) {
        const QPoint p = corner3 + (target - corner3) * step / 10;
        drag << "mousemove" << QString::number(p.x()) << QString::number(p.y());
    }
    Xdotool(drag << "mouseup" << "1");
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

QTEST_MAIN(tst_EndToEnd)
#include "tst_e2e.moc"
