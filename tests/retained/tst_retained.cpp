// The retained recording on its own: a store image stands in for a window's backing store, its
// paint engine's system clip for the region Qt paints, and a full render of each scene
// into a fresh image for what the store must show.
#include "drawing/DeviceContext.h"
#include "drawing/RetainedRecording.h"
#include "raster/Queue.h"
#include "reference/TestImages.h"

#include <QPaintEngine>
#include <QRegularExpression>
#include <QTest>
#include <QTransform>

#include <random>

namespace {

// A picture of the panel's kind: a face, a quadrilateral tiled with a texture, its outline and
// a box on one corner.
struct Scene {
    std::array<Point2, 4> corners;
    const QImage* texture = nullptr;

    void Draw(DeviceContext& dc, QSize size) const
    {
        dc.FillSolidRect(0, 0, size.width(), size.height(), 0xFFFFFF);
        RasterQueue& queue = *dc.Queue();
        queue.FillShape({{corners[0], corners[1], corners[3], corners[2]}}, FillRule::EvenOdd, *texture);
        for (int i = 0; i < 4; ++i) {
            const Point2 a = corners[i], b = corners[(i + 1) % 4];
            queue.StrokeLine(a.x, a.y, b.x, b.y, queue.Map().Thickness(1), 0xFF000000);
        }
        queue.StrokeBorder(corners[0].x - 3, corners[0].y - 3, 6, 6, queue.Map().Thickness(2), 0xFF000000);
    }
};

QImage Store(QSize size, double ratio)
{
    QImage image(qCeil(size.width() * ratio), qCeil(size.height() * ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::gray);
    return image;
}

// What a full paint of the scene shows.
QImage Full(const Scene& scene, QSize size, double ratio)
{
    QImage image = Store(size, ratio);
    {
        DeviceContext dc(image);
        scene.Draw(dc, size);
    }
    return image;
}

// The device pixels Qt paints for a widget region of `logical` at `ratio`.
QRegion OnDevice(const QRegion& logical, double ratio)
{
    return QTransform::fromScale(ratio, ratio).map(logical);
}

// Records the scene for a repaint, as a panel does; the logical pixels to repaint.
QRegion Record(RetainedRecording& retained, const Scene& scene, QSize size, double ratio)
{
    scene.Draw(retained.BeginRecord(size, ratio, {}), size);
    return retained.EndRecord();
}

// Presents on the paint in progress on `device`, as a panel's paint does.
QRegion Present(RetainedRecording& retained, QPaintDevice& device, const QImage& store, const Scene& scene, QSize size)
{
    if (DeviceContext* dc = retained.BeginPresent(device, &store))
        scene.Draw(*dc, size);
    return retained.EndPresent();
}

// Presents on `store` as a paint of the device pixels `clip` would.
QRegion PresentWithin(RetainedRecording& retained, QImage& store, const QRegion& clip, const Scene& scene, QSize size)
{
    store.paintEngine()->setSystemClip(clip);
    const QRegion left = Present(retained, store, store, scene, size);
    store.paintEngine()->setSystemClip(QRegion());
    return left;
}

// One step of a window's life as the recording sees it: a call, or a change before the next.
enum class Step {
    BeginRecord,
    EndRecord,
    FinishRepaint,
    BeginPresent,   // a paint of the store, within all it was asked to update
    BeginGrab,      // a paint of another image of the store's size
    BeginOnNothing, // a paint of a device that cannot be painted on
    EndPresent,
    Move,     // a corner moves
    Rescale,  // the store is made anew at another device pixel ratio, to update whole
    Reformat, // the store is made anew in a format not the raster's, to update whole
};

// What a call hands back: a context or none, no pixels, part or the whole of the surface,
// or the refusal of a call out of order (a context into nothing, no context, no pixels).
enum class Handed { Context, NoContext, Nothing, Part, Whole, Refused };

struct Call {
    Step step;
    Handed handed = Handed::Nothing;
};
using Calls = QList<Call>;

// Whether `region` is what `handed` says of a surface `size` large.
bool Fits(const QRegion& region, Handed handed, QSize size)
{
    const bool whole = QRegion(QRect(QPoint(), size)).subtracted(region).isEmpty();
    switch (handed) {
    case Handed::Whole: return whole;
    case Handed::Part: return !region.isEmpty() && !whole;
    default: return region.isEmpty();
    }
}

// Takes a recording through `calls`, a scene's store being painted where they ask, and
// compares what each call hands back with what it should; at the end the store must show
// the scene, with nothing left to update.
void Play(const Calls& calls)
{
    const QSize size(300, 200);
    const double ratio = 1.5; // the recording's
    const QImage texture = Checker(13, 7);
    Scene scene{{Point2{75, 50}, {225, 50}, {75, 150}, {225, 150}}, &texture};
    QImage store = Store(size, ratio);
    QImage grab;
    QImage nothing;
    const QImage* presentedOn = nullptr;
    // A window shown is exposed whole.
    QRegion toUpdate(QRect(QPoint(), size));
    RetainedRecording retained;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const Call& call = calls[i];
        const bool refused = call.handed == Handed::Refused;
        QRegion handed;
        switch (call.step) {
        case Step::BeginRecord: {
            DeviceContext& dc = retained.BeginRecord(size, ratio, {});
            QCOMPARE(dc.Queue() == nullptr, refused);
            if (refused)
                dc.FillSolidRect(0, 0, size.width(), size.height(), 0x000000); // must land nowhere
            else
                scene.Draw(dc, size);
            continue;
        }
        case Step::BeginPresent:
        case Step::BeginGrab:
        case Step::BeginOnNothing: {
            QImage& device = call.step == Step::BeginPresent ? store : call.step == Step::BeginGrab ? grab : nothing;
            if (!refused && &device == &store) {
                store.paintEngine()->setSystemClip(OnDevice(toUpdate, store.devicePixelRatio()));
                toUpdate = QRegion();
            }
            if (!refused && &device == &grab)
                grab = Store(size, store.devicePixelRatio());
            if (!refused && &device == &nothing)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^QPainter::begin"));
            DeviceContext* dc = retained.BeginPresent(device, &store);
            QCOMPARE(dc != nullptr, call.handed == Handed::Context);
            if (dc)
                scene.Draw(*dc, size);
            if (!refused)
                presentedOn = &device;
            continue;
        }
        case Step::EndPresent:
            handed = retained.EndPresent();
            if (!refused && presentedOn == &store)
                store.paintEngine()->setSystemClip(QRegion());
            if (!refused && presentedOn == &grab)
                QCOMPARE(grab, Full(scene, size, grab.devicePixelRatio()));
            if (!refused)
                presentedOn = nullptr;
            break;
        case Step::EndRecord: handed = retained.EndRecord(); break;
        case Step::FinishRepaint: handed = retained.FinishRepaint(); break;
        case Step::Move: scene.corners[3] = {scene.corners[3].x + 5, scene.corners[3].y + 3}; continue;
        case Step::Rescale:
            store = Store(size, 2);
            toUpdate = QRect(QPoint(), size);
            continue;
        case Step::Reformat:
            store = Store(size, ratio).convertToFormat(QImage::Format_RGB16);
            toUpdate = QRect(QPoint(), size);
            continue;
        }
        QVERIFY2(Fits(handed, call.handed, size), qPrintable(QString("call %1 handed back something else").arg(i)));
        toUpdate += handed;
    }
    QCOMPARE(toUpdate, QRegion());
    QCOMPARE(store, Full(scene, size, store.devicePixelRatio()).convertToFormat(store.format()));
}

} // namespace

Q_DECLARE_METATYPE(Calls)

class tst_Retained : public QObject {
    Q_OBJECT
private slots:
    void repaintsEqualFullPaints_data();
    void repaintsEqualFullPaints();
    void exposeLeavesTheRestToUpdateOnce();
    void grabKeepsNoRecord();
    void storeOfAnotherFormatIsRepaintedWhole();
    void legalOrders_data();
    void legalOrders();
    void illegalOrdersAreRefused_data();
    void illegalOrdersAreRefused();
};

void tst_Retained::repaintsEqualFullPaints_data()
{
    QTest::addColumn<double>("ratio");
    for (const double ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
        QTest::addRow("%g", ratio) << ratio;
}

// A corner moved at random again and again, each move recorded and repainted on what Record
// asks for alone, shows what a full paint shows; an unchanged scene asks for nothing.
void tst_Retained::repaintsEqualFullPaints()
{
    QFETCH(double, ratio);
    const QSize size(300, 200);
    const QImage texture = Checker(13, 7);
    Scene scene{{Point2{75, 50}, {225, 50}, {75, 150}, {225, 150}}, &texture};
    QImage store = Store(size, ratio);
    RetainedRecording retained;
    std::mt19937 random(unsigned(ratio * 100));
    int repainted = 0, whole = 0;
    for (int step = 0; step < 60; ++step) {
        const QRegion asked = Record(retained, scene, size, ratio);
        const QRegion clip = OnDevice(asked, ratio);
        // The first recording asks for all of the surface (its cover reaches a hair beyond).
        if (step == 0)
            QVERIFY(QRegion(QRect(QPoint(), size)).subtracted(asked).isEmpty());
        for (const QRect& r : asked)
            repainted += r.width() * r.height();
        whole += size.width() * size.height();
        if (!asked.isEmpty())
            QCOMPARE(PresentWithin(retained, store, clip, scene, size), QRegion());
        QCOMPARE(retained.FinishRepaint(), QRegion());
        QCOMPARE(store, Full(scene, size, ratio));
        QCOMPARE(Record(retained, scene, size, ratio), QRegion());
        QCOMPARE(retained.FinishRepaint(), QRegion());
        Point2& corner = scene.corners[random() % 4];
        corner.x = std::clamp(corner.x + int(random() % 41) - 20, -30.0, 330.0);
        corner.y = std::clamp(corner.y + int(random() % 41) - 20, -30.0, 230.0);
    }
    // The moves' repaints together are far less than the whole surface each time.
    QVERIFY2(repainted < whole / 2, qPrintable(QString("%1 of %2").arg(repainted).arg(whole)));
}

// An expose of part of the surface after the texture changed paints the new picture there;
// the rest, which shows the old one, is handed back to update, once; its paint completes
// the picture.
void tst_Retained::exposeLeavesTheRestToUpdateOnce()
{
    const double ratio = 1.5;
    const QSize size(300, 200);
    const QImage before = Checker(13, 7), after = Translucent(9, 5);
    Scene scene{{Point2{60, 40}, {240, 50}, {70, 160}, {230, 150}}, &before};
    QImage store = Store(size, ratio);
    RetainedRecording retained;
    QCOMPARE(PresentWithin(retained, store, QRegion(), scene, size), QRegion());
    QCOMPARE(store, Full(scene, size, ratio));

    scene.texture = &after;
    const QRect exposed(0, 0, 150, 100);
    const QRegion left = PresentWithin(retained, store, OnDevice(exposed, ratio), scene, size);
    QVERIFY(!left.isEmpty());
    QVERIFY(!left.intersects(exposed.adjusted(1, 1, -1, -1)));
    QVERIFY(store != Full(scene, size, ratio));
    QCOMPARE(PresentWithin(retained, store, OnDevice(left, ratio), scene, size), QRegion());
    QCOMPARE(store, Full(scene, size, ratio));
}

// A paint into another device draws the whole picture there and leaves the store's record
// alone: the next repaint of the store asks for what changed since the store's last paint.
void tst_Retained::grabKeepsNoRecord()
{
    const double ratio = 2;
    const QSize size(300, 200);
    const QImage texture = Checker(13, 7);
    Scene scene{{Point2{75, 50}, {225, 50}, {75, 150}, {225, 150}}, &texture};
    QImage store = Store(size, ratio);
    RetainedRecording retained;
    QCOMPARE(PresentWithin(retained, store, QRegion(), scene, size), QRegion());

    scene.corners[3] = {230, 152};
    QImage grab = Store(size, ratio);
    QCOMPARE(Present(retained, grab, store, scene, size), QRegion());
    QCOMPARE(grab, Full(scene, size, ratio));

    const QRegion asked = Record(retained, scene, size, ratio);
    QVERIFY(!asked.isEmpty());
    QVERIFY(!asked.contains(QPoint(10, 10)));
    QCOMPARE(PresentWithin(retained, store, OnDevice(asked, ratio), scene, size), QRegion());
    QCOMPARE(store, Full(scene, size, ratio));
}

// A store made anew in another format than the raster's (a window taken to a screen of
// another depth) takes its paints through a scratch image: what it shows is no longer known,
// and the next repaint asks for all of it.
void tst_Retained::storeOfAnotherFormatIsRepaintedWhole()
{
    const double ratio = 1;
    const QSize size(300, 200);
    const QImage texture = Checker(13, 7);
    Scene scene{{Point2{75, 50}, {225, 50}, {75, 150}, {225, 150}}, &texture};
    QImage store = Store(size, ratio);
    RetainedRecording retained;
    QCOMPARE(PresentWithin(retained, store, QRegion(), scene, size), QRegion());

    store = QImage(size, QImage::Format_RGB16);
    store.fill(Qt::gray);
    QCOMPARE(PresentWithin(retained, store, QRegion(), scene, size), QRegion());
    QCOMPARE(store, Full(scene, size, ratio).convertToFormat(QImage::Format_RGB16));
    scene.corners[3] = {230, 152};
    QCOMPARE(QRegion(QRect(QPoint(), size)).subtracted(Record(retained, scene, size, ratio)), QRegion());
}

namespace {

using enum Step;
using enum Handed;

// The first paint of a window shown, nothing recorded: Idle after.
const Calls shownFirst{{BeginPresent, Context}, {EndPresent, Nothing}};
// A move recorded: Recorded after.
const Calls moveRecorded = shownFirst + Calls{{Move}, {BeginRecord, Context}, {EndRecord, Part}};

} // namespace

void tst_Retained::legalOrders_data()
{
    QTest::addColumn<Calls>("calls");
    QTest::addRow("a paint with nothing recorded") << shownFirst + Calls{{FinishRepaint, Nothing}};
    QTest::addRow("the first repaint") << Calls{{BeginRecord, Context},
                                                {EndRecord, Whole},
                                                {BeginPresent, NoContext},
                                                {EndPresent, Nothing},
                                                {FinishRepaint, Nothing}};
    QTest::addRow("a repaint of nothing changed")
        << shownFirst + Calls{{BeginRecord, Context}, {EndRecord, Nothing}, {FinishRepaint, Nothing}};
    QTest::addRow("a move repainted") << moveRecorded
            + Calls{{BeginPresent, NoContext}, {EndPresent, Nothing}, {FinishRepaint, Nothing}};
    QTest::addRow("a repaint no paint presented, then a paint")
        << moveRecorded + Calls{{FinishRepaint, Part}, {BeginPresent, Context}, {EndPresent, Nothing}};
    QTest::addRow("two recordings before their paint") << moveRecorded
            + Calls{{Move}, {BeginRecord, Context}, {EndRecord, Part}, {BeginPresent, NoContext}, {EndPresent, Nothing}};
    QTest::addRow("a paint at another ratio than recorded")
        << moveRecorded + Calls{{Rescale}, {BeginPresent, Context}, {EndPresent, Nothing}, {FinishRepaint, Nothing}};
    // A grab drops the recording that waits for its paint, which then records its own.
    QTest::addRow("a grab before the paint of a recording")
        << moveRecorded + Calls{{BeginGrab, Context}, {EndPresent, Nothing}, {BeginPresent, Context}, {EndPresent, Nothing}};
    // A grab leaves what the store shows as it was: nothing to repaint after.
    QTest::addRow("a grab between repaints")
        << shownFirst + Calls{{BeginGrab, Context}, {EndPresent, Nothing}, {BeginRecord, Context}, {EndRecord, Nothing}};
    QTest::addRow("a paint of a device that cannot be painted on") << moveRecorded
            + Calls{{BeginOnNothing, NoContext}, {EndPresent, Nothing}, {BeginPresent, Context}, {EndPresent, Nothing}};
    // Through a scratch image: what the store shows is no longer known.
    QTest::addRow("a store of another format")
        << shownFirst + Calls{{Reformat},         {BeginPresent, Context}, {EndPresent, Nothing}, {BeginRecord, Context},
                              {EndRecord, Whole}, {BeginPresent, Context}, {EndPresent, Nothing}};
}

// Each legal order of calls hands back what the recording's states say, and the store it
// paints shows the scene.
void tst_Retained::legalOrders()
{
    QFETCH(Calls, calls);
    Play(calls);
}

void tst_Retained::illegalOrdersAreRefused_data()
{
    QTest::addColumn<Calls>("calls");
    const Calls record{{BeginRecord, Context}, {EndRecord, Nothing}, {FinishRepaint, Nothing}};
    QTest::addRow("EndRecord when idle") << shownFirst + Calls{{EndRecord, Refused}} + record;
    QTest::addRow("EndPresent when idle") << shownFirst + Calls{{EndPresent, Refused}} + record;

    const Calls moving = shownFirst + Calls{{Move}, {BeginRecord, Context}};
    const Calls recorded{{EndRecord, Part}, {BeginPresent, NoContext}, {EndPresent, Nothing}, {FinishRepaint, Nothing}};
    QTest::addRow("BeginRecord when recording") << moving + Calls{{BeginRecord, Refused}} + recorded;
    QTest::addRow("FinishRepaint when recording") << moving + Calls{{FinishRepaint, Refused}} + recorded;
    QTest::addRow("BeginPresent when recording") << moving + Calls{{BeginPresent, Refused}, {EndPresent, Refused}} + recorded;
    QTest::addRow("EndPresent when recording") << moving + Calls{{EndPresent, Refused}} + recorded;

    const Calls presented{{BeginPresent, NoContext}, {EndPresent, Nothing}, {FinishRepaint, Nothing}};
    QTest::addRow("EndRecord when recorded") << moveRecorded + Calls{{EndRecord, Refused}} + presented;
    QTest::addRow("EndPresent when recorded") << moveRecorded + Calls{{EndPresent, Refused}} + presented;

    const Calls presenting = moveRecorded + Calls{{BeginPresent, NoContext}};
    const Calls forPaint = shownFirst + Calls{{Move}, {BeginPresent, Context}};
    const Calls ended{{EndPresent, Nothing}, {FinishRepaint, Nothing}};
    for (const auto& [state, prefix] : {std::pair{"presenting", presenting}, std::pair{"recording for a paint", forPaint}}) {
        QTest::addRow("BeginRecord when %s", state) << prefix + Calls{{BeginRecord, Refused}} + ended + record;
        QTest::addRow("EndRecord when %s", state) << prefix + Calls{{EndRecord, Refused}} + ended + record;
        QTest::addRow("FinishRepaint when %s", state) << prefix + Calls{{FinishRepaint, Refused}} + ended + record;
        QTest::addRow("BeginPresent when %s", state) << prefix + Calls{{BeginPresent, Refused}} + ended + record;
    }
}

// A call out of order does nothing, and says so: the calls after it hand back what they
// would have without it, and the store shows the scene.
void tst_Retained::illegalOrdersAreRefused()
{
#if !defined(QT_NO_DEBUG) || defined(QT_FORCE_ASSERTS)
    QSKIP("A build with assertions stops at a call out of order, naming the call and the state");
#endif
    QFETCH(Calls, calls);
    Play(calls);
}

QTEST_GUILESS_MAIN(tst_Retained)
#include "tst_retained.moc"
