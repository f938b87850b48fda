// The retained recording on its own: a store image stands in for a window's backing store, its
// paint engine's system clip for the region Qt paints, and a full render of each scene
// into a fresh image for what the store must show.
#include "drawing/DeviceContext.h"
#include "drawing/RetainedRecording.h"
#include "raster/Queue.h"
#include "reference/TestImages.h"

#include <QPaintEngine>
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

} // namespace

class tst_Retained : public QObject {
    Q_OBJECT
private slots:
    void repaintsEqualFullPaints_data();
    void repaintsEqualFullPaints();
    void exposeLeavesTheRestToUpdateOnce();
    void grabKeepsNoRecord();
    void storeOfAnotherFormatIsRepaintedWhole();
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

QTEST_GUILESS_MAIN(tst_Retained)
#include "tst_retained.moc"
