/*
 * Drives a panel widget with synthetic mouse events, resizes and window activation, then compares
 * what its notifications recorded, where it lies and which pixels it drew. Most cases build a
 * fresh Fixture: a recording panel at (10, 20), 100 x 50, in a shown 200 x 100 parent, and the
 * expected coordinates follow from those numbers. Cases that depend on what happens before or
 * during showing build their own window. Qt Test runs initTestCase first, which starts the drawing
 * layer, and feeds each _data function's rows to the test of the same name. The last case checks a
 * path helper and needs no window.
 */
#include "classlib/Panel.h"
#include "classlib/SysUtils.h"
#include "drawing/GdiplusBase.h"

#include <QBackingStore>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

namespace {

QString ButtonName(TMouseButton b)
{
    return b == mbLeft ? "L" : b == mbRight ? "R" : "M";
}

// Names come out in the table's order, whatever order the state was built in, so expected strings
// must follow it: Shift with the right button gives "shift right". An empty state gives "".
QString ShiftName(TShiftState s)
{
    QString out;
    const std::pair<TShiftStateElement, const char*> names[] = {{ssShift, "shift"},  {ssAlt, "alt"},     {ssCtrl, "ctrl"},
                                                                {ssLeft, "left"},    {ssRight, "right"}, {ssMiddle, "middle"},
                                                                {ssDouble, "double"}};
    for (const auto& [e, n] : names)
        if (s.Contains(e))
            out += QLatin1Char(' ') + QLatin1String(n);
    return out.trimmed();
}

// Writes down every notification the panel receives.
class RecordingPanel : public TPanel {
public:
    using TPanel::TPanel;
    QStringList log;
    int paints = 0;
    // The panel's size at each ShownAtSize, and whether the window was active then.
    QList<QSize> shownAt;
    bool shownActive = false;

protected:
    // The base draws first, since faceIsRaisedBevel reads the bevel and face from a panel of this
    // class.
    void Paint() override
    {
        TPanel::Paint();
        ++paints;
    }
    void ShownAtSize() override
    {
        shownAt << size();
        shownActive = isActiveWindow();
    }
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override
    {
        // The two-string arg() fills %1 and %2 in one pass; the numbers then take the lowest
        // places left, %3 and %4.
        log << QString("down %1 [%2] %3,%4").arg(ButtonName(b), ShiftName(s)).arg(x).arg(y);
    }
    void MouseMove(TShiftState s, int x, int y) override { log << QString("move [%1] %2,%3").arg(ShiftName(s)).arg(x).arg(y); }
    void MouseUp(TMouseButton b, TShiftState s, int x, int y) override
    {
        log << QString("up %1 [%2] %3,%4").arg(ButtonName(b), ShiftName(s)).arg(x).arg(y);
    }
};

// A panel painted all in one colour, which a test changes with no word to the panel.
class PlainPanel : public TPanel {
public:
    using TPanel::TPanel;
    TColor colour = clWhite;

protected:
    // The colour is read at paint time, so a change reaches the window only where a later paint
    // covers it.
    void Paint() override { Canvas()->FillRect({0, 0, Width(), Height()}, colour); }
};

// A panel in a shown window; `exposed` says whether the window made it onto the screen.
struct Fixture {
    QWidget parent;
    RecordingPanel* panel;
    // Kept for each test to verify: a QVERIFY in the constructor would leave the constructor alone
    // and let the test run on.
    bool exposed = false;

    Fixture()
    {
        parent.resize(200, 100);
        panel = new RecordingPanel(&parent);
        panel->SetParent(&parent);
        panel->SetBounds(10, 20, 100, 50);
        parent.show();
        exposed = QTest::qWaitForWindowExposed(&parent);
        // Drops whatever the pointer did while the window appeared, so that tests can compare the
        // whole log exactly.
        panel->log.clear();
    }
};

} // namespace

// Qt's meta-type system must know a type before it can be a test data column, and the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Qt::MouseButton)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)
Q_DECLARE_METATYPE(TAnchors)

class tst_ClassLib : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pressesBecomeNotifications_data();
    void pressesBecomeNotifications();
    void movesArriveWithoutButtons();
    void releaseOutsideReachesPanel_data();
    void releaseOutsideReachesPanel();
    void repaintIsImmediateInvalidateDeferred();
    void shownAtSizeOnceFirstActive();
    void partialPaintLeavesNothingStale();
    void faceIsRaisedBevel_data();
    void faceIsRaisedBevel();
    void anchorsFollowParent_data();
    void anchorsFollowParent();
    void extractFilePath_data();
    void extractFilePath();
};

void tst_ClassLib::initTestCase()
{
    GdiplusStartupInput input;
    ULONG_PTR token;
    // If this fails, Qt Test runs none of the test functions.
    QCOMPARE(GdiplusStartup(&token, &input, nullptr), Ok);
}

// The pressed button belongs to the state on the way down and is gone from it on the way up; the
// keys are in both.
void tst_ClassLib::pressesBecomeNotifications_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("keys");
    QTest::addColumn<QString>("down");
    QTest::addColumn<QString>("up");
    QTest::newRow("left") << Qt::LeftButton << Qt::KeyboardModifiers() << "down L [left] 5,6"
                          << "up L [] 5,6";
    QTest::newRow("right with shift") << Qt::RightButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << "down R [shift right] 5,6"
                                      << "up R [shift] 5,6";
    QTest::newRow("middle with ctrl and alt")
        << Qt::MiddleButton << (Qt::ControlModifier | Qt::AltModifier) << "down M [alt ctrl middle] 5,6"
        << "up M [alt ctrl] 5,6";
}

void tst_ClassLib::pressesBecomeNotifications()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, keys);
    QFETCH(QString, down);
    QFETCH(QString, up);
    Fixture f;
    QVERIFY(f.exposed);
    QTest::mousePress(f.panel, button, keys, QPoint(5, 6));
    QTest::mouseRelease(f.panel, button, keys, QPoint(5, 6));
    QCOMPARE(f.panel->log, QStringList({down, up}));

    // The second press of a double-click says so.
    f.panel->log.clear();
    // A double-click sends several events, so the log is filtered: exactly one entry may carry
    // "double", the releases included.
    QTest::mouseDClick(f.panel, button, keys, QPoint(5, 6));
    QVERIFY2(f.panel->log.filter("double").size() == 1, qPrintable(f.panel->log.join(" | ")));
}

void tst_ClassLib::movesArriveWithoutButtons()
{
    Fixture f;
    QVERIFY(f.exposed);
    // Window (40, 60) less the panel's place (10, 20) is (30, 40). Qt delivers moves with no
    // button held only to widgets that track the mouse.
    QTest::mouseMove(f.parent.windowHandle(), QPoint(40, 60));
    QCOMPARE(f.panel->log, QStringList({"move [] 30,40"}));
}

void tst_ClassLib::releaseOutsideReachesPanel_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("held");
    QTest::newRow("left") << Qt::LeftButton << "L"
                          << "left";
    QTest::newRow("right") << Qt::RightButton << "R"
                           << "right";
    QTest::newRow("middle") << Qt::MiddleButton << "M"
                            << "middle";
}

void tst_ClassLib::releaseOutsideReachesPanel()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, name);
    QFETCH(QString, held);
    Fixture f;
    QVERIFY(f.exposed);
    // Through the window, as the window system delivers them, so that the grab applies.
    QWindow* window = f.parent.windowHandle();
    QTest::mousePress(window, button, {}, QPoint(15, 25));
    // Less (10, 20) this is (180, 70): outside the 100 x 50 panel but inside the window. The press
    // at (15, 25) was the panel's (5, 5), and the widget that took it keeps receiving until the
    // release.
    QTest::mouseMove(window, QPoint(190, 90));
    QTest::mouseRelease(window, button, {}, QPoint(190, 90));
    // The window system moves the pointer onto the press point first.
    QCOMPARE(f.panel->log,
             QStringList({"move [] 5,5", QString("down %1 [%2] 5,5").arg(name, held), QString("move [%1] 180,70").arg(held),
                          QString("up %1 [] 180,70").arg(name)}));
}

void tst_ClassLib::repaintIsImmediateInvalidateDeferred()
{
    Fixture f;
    QVERIFY(f.exposed);
    QTRY_VERIFY(f.panel->paints > 0);
    // A baseline, because how often showing the window paints the panel is not fixed.
    const int before = f.panel->paints;
    f.panel->Repaint();
    QCOMPARE(f.panel->paints, before + 1);
    f.panel->Invalidate();
    // No events are handled between Invalidate and this check, so a paint counted here would have
    // been immediate; the QTRY below runs the event loop that delivers it.
    QCOMPARE(f.panel->paints, before + 1);
    QTRY_COMPARE(f.panel->paints, before + 2);
}

// The desktop's size is the window's as it first becomes active: the panel is told once, at
// its size then, whatever was painted before and however often the window is active again.
void tst_ClassLib::shownAtSizeOnceFirstActive()
{
    // Fixture would show the window at once, and here the panel must be painted and resized before
    // that.
    QWidget parent;
    parent.resize(200, 100);
    auto* panel = new RecordingPanel(&parent);
    panel->SetParent(&parent);
    panel->SetBounds(10, 20, 100, 50);
    panel->SetAnchors({akLeft, akTop, akRight, akBottom});
    QImage image(panel->size(), QImage::Format_RGB32);
    // Paints the panel without a shown window, which must count as a paint but not as being shown.
    panel->render(&image);
    QCOMPARE(panel->paints, 1);
    QVERIFY(panel->shownAt.isEmpty());

    // The parent grows by 100 x 50 and the panel, anchored on all four sides, with it: 100 x 50
    // becomes the 200 x 100 expected below.
    parent.resize(300, 150);
    parent.show();
    parent.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&parent));
    QCOMPARE(panel->shownAt, QList<QSize>({QSize(200, 100)}));
    QVERIFY(panel->shownActive);

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    parent.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&parent));
    // Paints before returning, so a second notification set off by activation or by painting would
    // already be in the list.
    panel->Repaint();
    QCOMPARE(panel->shownAt.size(), 1);
}

// A paint the window system asks for of part of the panel, after its picture changed
// unannounced, draws the new picture there and has the rest repainted by itself: once the
// events are handled, the window shows the new picture over the whole panel.
void tst_ClassLib::partialPaintLeavesNothingStale()
{
    QWidget parent;
    parent.resize(200, 100);
    auto* panel = new PlainPanel(&parent);
    panel->SetParent(&parent);
    panel->SetBounds(10, 20, 100, 50);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    const auto showsAll = [&](QRgb colour) {
        // Needs a platform whose backing store paints into a QImage; the panel's geometry then
        // indexes its pixels directly at a device pixel ratio of 1.
        const auto* store = static_cast<const QImage*>(parent.backingStore()->paintDevice());
        // RGB32 pixels read back with full alpha, as qRgb makes them, so the two compare equal.
        const QImage shown = store->copy(panel->geometry()).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != colour)
                    return false;
        return true;
    };
    // The white picture must be complete before the colour changes; otherwise a late first paint
    // could supply the black and hide a missing repaint.
    QTRY_VERIFY(showsAll(qRgb(255, 255, 255)));
    panel->colour = clBlack;
    // Qt's own repaint, not the panel's Repaint: it asks for 100 of the panel's 5,000 pixels, and
    // the rest must follow from the event loop.
    panel->repaint(0, 0, 10, 10);
    QTRY_VERIFY(showsAll(qRgb(0, 0, 0)));
}

void tst_ClassLib::faceIsRaisedBevel_data()
{
    QTest::addColumn<bool>("parentBackground");
    QTest::addColumn<QRgb>("face");
    QTest::newRow("own colour") << false << qRgb(255, 0, 0);
    QTest::newRow("parent's colour") << true << qRgb(0, 0, 255);
}

void tst_ClassLib::faceIsRaisedBevel()
{
    QFETCH(bool, parentBackground);
    QFETCH(QRgb, face);
    Fixture f;
    QVERIFY(f.exposed);
    // Only the Window colour changes. Blue differs from the panel's own red, so each row shows
    // which of the two filled the face.
    QPalette blue = f.parent.palette();
    blue.setColor(QPalette::Window, Qt::blue);
    f.parent.setPalette(blue);
    // Read as red, green, blue from the high byte down: the "own colour" row expects qRgb(255, 0,
    // 0).
    f.panel->SetColor(0xFF0000);
    f.panel->SetParentBackground(parentBackground);
    const QImage image = f.panel->grab().toImage();
    const int w = 100, h = 50;
    const QRgb light = f.panel->palette().color(QPalette::Light).rgb(), shadow = f.panel->palette().color(QPalette::Dark).rgb();
    QCOMPARE(image.size(), QSize(w, h));
    // The bevel is one pixel wide, light along the top and left, shadow along the bottom and
    // right. Shadow owns the two shared corners, so light ends at x = 98 and y = 48, and (1, 1)
    // and (98, 48) are already face.
    QCOMPARE(image.pixel(0, 0), light);
    QCOMPARE(image.pixel(w - 2, 0), light);
    QCOMPARE(image.pixel(0, h - 2), light);
    QCOMPARE(image.pixel(w - 1, 0), shadow);
    QCOMPARE(image.pixel(0, h - 1), shadow);
    QCOMPARE(image.pixel(w - 1, h - 1), shadow);
    QCOMPARE(image.pixel(w / 2, h - 1), shadow);
    QCOMPARE(image.pixel(w - 1, h / 2), shadow);
    QCOMPARE(image.pixel(1, 1), face);
    QCOMPARE(image.pixel(w - 2, h - 2), face);
}

// The growth is 100 x 60. Opposite anchors stretch the panel (width 100 + 100, height 50 + 60);
// right and bottom alone move it, to (10 + 100, 20 + 60).
void tst_ClassLib::anchorsFollowParent_data()
{
    QTest::addColumn<TAnchors>("anchors");
    QTest::addColumn<QRect>("after");
    // The parent grows from 200 x 100 to 300 x 160; the panel starts at (10, 20), 100 x 50.
    QTest::newRow("all four") << TAnchors{akLeft, akTop, akRight, akBottom} << QRect(10, 20, 200, 110);
    QTest::newRow("left and top") << TAnchors{akLeft, akTop} << QRect(10, 20, 100, 50);
    QTest::newRow("right and bottom") << TAnchors{akRight, akBottom} << QRect(110, 80, 100, 50);
    QTest::newRow("left and right") << TAnchors{akLeft, akRight, akTop} << QRect(10, 20, 200, 50);
}

void tst_ClassLib::anchorsFollowParent()
{
    QFETCH(TAnchors, anchors);
    QFETCH(QRect, after);
    Fixture f;
    QVERIFY(f.exposed);
    f.panel->SetAnchors(anchors);
    f.parent.resize(300, 160);
    QCOMPARE(f.panel->geometry(), after);
    // Shrinking back must restore the starting rectangle exactly, so no error builds up over
    // resizes.
    f.parent.resize(200, 100);
    QCOMPARE(f.panel->geometry(), QRect(10, 20, 100, 50));
}

// The directory keeps its closing slash, and a name without a slash gives an empty one. Qt Test
// reads these literals as UTF-8.
void tst_ClassLib::extractFilePath_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("directory");
    QTest::newRow("absolute") << "/opt/app/Project1"
                              << "/opt/app/";
    QTest::newRow("root") << "/Project1"
                          << "/";
    QTest::newRow("bare name") << "Project1"
                               << "";
    QTest::newRow("non-ASCII") << "/home/ユーザー/Project1"
                               << "/home/ユーザー/";
}

void tst_ClassLib::extractFilePath()
{
    QFETCH(QString, file);
    QFETCH(QString, directory);
    QCOMPARE(QString::fromStdU16String(ExtractFilePath(file.toStdU16String())), directory);
}

// Widgets need the QApplication this macro creates. The moc output is included below because the
// Q_OBJECT class is defined in a .cpp, not a header.
QTEST_MAIN(tst_ClassLib)
#include "tst_classlib.moc"
