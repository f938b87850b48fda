// A move repaints only the pixels it can change, and the window then shows what a full
// repaint would: random drags, texture files swapped under partial exposes, Reset,
// resizes and moves between screens of other device pixel ratios (screens.json), each
// step's backing store against a full paint of the window at that moment; and a window
// moved between those screens keeps its size and its layout.
#include "WindowSupport.h"

#include "classlib/Application.h"
#include "drawing/GdiplusBase.h"
#include "reference/DifferingPixels.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QTransform>
#include <QWindow>

#include <random>

namespace {

QScreen* ScreenOf(double ratio)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio)
            return screen;
    return nullptr;
}

// The paints that reach the panel, and the logical pixels each repaints.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget& panel) { panel.installEventFilter(this); }
    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

struct Window {
    std::unique_ptr<TForm1> form;
    TMyPanel* panel = nullptr;

    explicit Window(QScreen* screen)
        : form(std::make_unique<TForm1>(nullptr))
    {
        form->AfterConstruction();
        form->show();
        Place(screen);
        panel = PanelOf(*form);
    }
    // Whether the window came up exposed, its panel laid out; a test goes no further if not.
    [[nodiscard]] bool Opened() const
    {
        const bool opened = QTest::qWaitForWindowExposed(form.get()) && QTest::qWaitFor([&] { return panel->IsLaidOut(); });
        Settle();
        return opened;
    }
    void Place(QScreen* screen)
    {
        form->windowHandle()->setScreen(screen);
        form->move(screen->geometry().topLeft() + QPoint(20, 20));
        Settle();
    }
    double Ratio() const { return form->devicePixelRatioF(); }
    QImage Shown() const { return ::Shown(*form, *panel); }
    QImage Full() const { return FullPaint(*form, *panel); }
};

QString TextureFile()
{
    return QCoreApplication::applicationDirPath() + "/502.gif";
}

// A texture file of its own, or none, in place of the last.
void ChangeTexture(std::mt19937& random)
{
    QFile::remove(TextureFile());
    switch (random() % 4) {
    case 0: return;
    case 1: QFile::copy(QStringLiteral(TEXTURE_FILE), TextureFile()); return;
    default: {
        QImage texture(int(1 + random() % 9), int(1 + random() % 9), QImage::Format_ARGB32);
        texture.fill(QColor::fromRgb(random() % 256, random() % 256, random() % 256, random() % 2 ? 255 : 100));
        texture.save(TextureFile(), "PNG");
    }
    }
}

} // namespace

class tst_Repaint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void damagedRepaintEqualsFull_data();
    void damagedRepaintEqualsFull();
    void moveRepaintsOnlyAroundTheShape_data();
    void moveRepaintsOnlyAroundTheShape();
    void panelResizeRepaintsWhatItChanges_data();
    void panelResizeRepaintsWhatItChanges();
    void keepsItsSizeFromScreenToScreen();

private:
    std::unique_ptr<TApplication> application;
    ULONG_PTR token = 0;
};

void tst_Repaint::initTestCase()
{
    GdiplusStartupInput input;
    QCOMPARE(GdiplusStartup(&token, &input, nullptr), Ok);
    application = std::make_unique<TApplication>("tst_repaint");
    application->Initialize();
    QCOMPARE(QGuiApplication::screens().size(), 7);
}

void tst_Repaint::cleanup()
{
    QCOMPARE(GdiplusLiveObjects(), 0);
    QFile::remove(TextureFile());
    QVERIFY(QFile::copy(QStringLiteral(TEXTURE_FILE), TextureFile()));
}

void tst_Repaint::damagedRepaintEqualsFull_data()
{
    QTest::addColumn<double>("ratio");
    for (const double ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 3.0})
        QTest::addRow("%g", ratio) << ratio;
}

void tst_Repaint::damagedRepaintEqualsFull()
{
    QFETCH(double, ratio);
    Window w(ScreenOf(ratio));
    QVERIFY(w.Opened());
    TMyPanel& panel = *w.panel;
    QCOMPARE(w.Ratio(), ratio);
    std::mt19937 random(unsigned(ratio * 100));
    int frames = 0;
    const auto check = [&](const char* step, int i) {
        ++frames;
        const QImage shown = w.Shown(), full = w.Full();
        if (shown == full)
            return;
        QFAIL(qPrintable(QString("after %1 at step %2, ratio %3: device pixels %4 differ")
                             .arg(step)
                             .arg(i)
                             .arg(w.Ratio())
                             .arg(QDebug::toString(DifferingPixels(shown, full).boundingRect()))));
    };
    auto near = [&](int v) { return v + int(random() % 161) - 80; };
    for (int i = 0; i < 160; ++i) {
        const unsigned what = random() % 100;
        if (what < 70) {
            const int k = int(random() % 4);
            QPoint at = Corner(panel, k);
            Send(panel, QEvent::MouseButtonPress, at, Qt::LeftButton);
            for (int m = int(1 + random() % 5); m > 0; --m) {
                at = random() % 20 ? QPoint(near(at.x()), near(at.y()))
                                   : QPoint(int(random() % 200001) - 100000, int(random() % 1201) - 300);
                Send(panel, QEvent::MouseMove, at, Qt::LeftButton);
                check("a move", i);
                if (QTest::currentTestFailed())
                    return;
            }
            Send(panel, QEvent::MouseButtonRelease, at, Qt::NoButton);
            continue;
        }
        if (what < 82) {
            // A window over part of the panel goes away: the window system asks for that part.
            ChangeTexture(random);
            const int x = int(random() % panel.width()), y = int(random() % panel.height());
            panel.update(x, y, int(1 + random() % 300), int(1 + random() % 200));
            Settle();
            check("a texture change under an expose", i);
        } else if (what < 88) {
            w.form->Button1Click(nullptr);
            Settle();
            check("Reset", i);
        } else if (what < 94) {
            w.form->resize(int(600 + random() % 500), int(400 + random() % 400));
            Settle();
            check("a resize", i);
        } else {
            const QList<QScreen*> screens = QGuiApplication::screens();
            w.Place(screens[int(random() % screens.size())]);
            check("a move to another screen", i);
        }
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d frames compared", frames);
}

void tst_Repaint::moveRepaintsOnlyAroundTheShape_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPoint>("by");
    for (const double ratio : {1.0, 1.25, 2.0}) {
        QTest::addRow("%g, a step", ratio) << ratio << QPoint(7, -3);
        QTest::addRow("%g, outwards", ratio) << ratio << QPoint(150, 90);
        QTest::addRow("%g, inwards", ratio) << ratio << QPoint(-60, -40);
    }
}

// The corner's move repaints within the box of the quadrilateral before and after, with
// the handles' rings and the rounding of a scaled screen's pixels around it (5 pixels),
// and no more than its area; a repaint with nothing changed repaints nothing.
void tst_Repaint::moveRepaintsOnlyAroundTheShape()
{
    QFETCH(double, ratio);
    QFETCH(QPoint, by);
    Window w(ScreenOf(ratio));
    QVERIFY(w.Opened());
    TMyPanel& panel = *w.panel;
    QCOMPARE(w.Ratio(), ratio);
    const QPoint from = Corner(panel, 3), to = from + by;
    QRect box(Corner(panel, 0), to);
    box = box.united(QRect(Corner(panel, 0), from)).adjusted(-5, -5, 6, 6);

    Send(panel, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The press gave the panel the keyboard; the shape's move alone is measured, without
    // the keyboard's ring about the handle.
    w.form->Button1->setFocus();
    Settle();
    PaintLog log(panel);
    Send(panel, QEvent::MouseMove, to, Qt::LeftButton);
    QCOMPARE(log.regions.size(), 1u);
    const QRegion painted = log.regions[0];
    QVERIFY2(QRegion(box).contains(painted.boundingRect()) && painted.subtracted(box).isEmpty(),
             qPrintable(QString("painted %1 beyond %2").arg(QDebug::toString(painted), QDebug::toString(box))));

    log.regions.clear();
    panel.Repaint();
    Send(panel, QEvent::MouseMove, to, Qt::LeftButton);
    QCOMPARE(log.regions.size(), 0u);
    Send(panel, QEvent::MouseButtonRelease, to, Qt::NoButton);
    QCOMPARE(w.Shown(), w.Full());
}

void tst_Repaint::panelResizeRepaintsWhatItChanges_data()
{
    QTest::addColumn<double>("ratio");
    for (const double ratio : {1.0, 1.25, 1.75, 2.0, 3.0})
        QTest::addRow("%g", ratio) << ratio;
}

// The panel resized within its window, whose backing store keeps the panel's pixels, grown
// and shrunk at random: the window shows what a full paint does, in one paint a resize, which
// leaves alone what both sizes show alike: all but the bevel's right and bottom edges, each
// a logical pixel, of the part the two have in common.
void tst_Repaint::panelResizeRepaintsWhatItChanges()
{
    QFETCH(double, ratio);
    Window w(ScreenOf(ratio));
    QVERIFY(w.Opened());
    TMyPanel& panel = *w.panel;
    QCOMPARE(w.Ratio(), ratio);
    std::mt19937 random(unsigned(ratio * 10));
    PaintLog log(panel);
    for (int step = 0; step < 16; ++step) {
        const QRect before = panel.geometry();
        const QSize size(std::max(20, before.width() + int(random() % 161) - 80),
                         std::max(20, before.height() + int(random() % 121) - 60));
        log.regions.clear();
        panel.SetBounds(before.x(), before.y(), size.width(), size.height());
        Settle();
        // Before the full paint, which paints the panel too.
        const std::vector<QRegion> paints = log.regions;
        if (w.Shown() != w.Full())
            QFAIL(qPrintable(
                QString("at step %1, %2 to %3").arg(step).arg(QDebug::toString(before.size()), QDebug::toString(size))));
        QVERIFY2(paints.size() <= 1, qPrintable(QString("%1 paints").arg(paints.size())));
        const QRect alike(0, 0, std::min(before.width(), size.width()) - 1, std::min(before.height(), size.height()) - 1);
        for (const QRegion& painted : paints)
            QVERIFY2(!painted.intersects(alike),
                     qPrintable(QString("painted %1 within %2").arg(QDebug::toString(painted), QDebug::toString(alike))));
    }
}

// The offscreen platform, as X11 does, keeps a window's device size when it moves to a
// screen of another scale: the window asks back for its size in logical pixels, and shows
// its designed layout there, whole.
void tst_Repaint::keepsItsSizeFromScreenToScreen()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    Window w(primary);
    QVERIFY(w.Opened());
    const QSize designed = w.form->size();
    QCOMPARE(designed, QSize(869, 607));
    for (QScreen* screen : QGuiApplication::screens()) {
        w.Place(screen);
        if (!QTest::qWaitFor([&] { return w.form->screen() == screen; }))
            QSKIP("this Qt's offscreen platform keeps the window on its screen when it is placed on "
                  "another (Qt 6.11); e2e-two-screens and e2e-wayland-moved hold the move there");
        QTRY_COMPARE(w.Ratio(), screen->devicePixelRatio());
        QTRY_COMPARE(w.form->size(), designed);
        Settle();
        const QPoint designedCorners[4] = {{214, 141}, {643, 141}, {214, 424}, {643, 424}};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(Corner(*w.panel, i), designedCorners[i]);
        QCOMPARE(DifferingPixels(w.Shown(), w.Full()), QRegion());
        // And back, where the size it was asked back to is not taken for the one before.
        w.Place(primary);
        QTRY_COMPARE(w.form->size(), designed);
    }
    // A size the user gives after a move is the window's, even one in the ratio of the move.
    w.Place(ScreenOf(2));
    QTRY_COMPARE(w.form->size(), designed);
    w.form->resize(designed / 2);
    Settle();
    QCOMPARE(w.form->size(), designed / 2);
}

int main(int argc, char* argv[])
{
    // Screens of every common ratio, side by side, as Qt scales them.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SCREENS_FILE);
    qputenv("QT_SCREEN_SCALE_FACTORS", "1;1.25;1.5;1.75;2;2.25;3");
    QApplication application(argc, argv);
    tst_Repaint test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_repaint.moc"
