// The focus indicator: the ring about the selected corner's handle, and the arrow inside the
// panel's edge that points to a corner outside it.
#include "Unit1Support.h"
#include "reference/DifferingPixels.h"

#include <QDebug>
#include <QTest>

#include <algorithm>
#include <cmath>

class tst_Unit1 : public Unit1Test {
    Q_OBJECT
private slots:
    void focusShowsTheSelectedCorner();
    void focusIndicator_data();
    void focusIndicator();
    void offPanelArrow_data();
    void offPanelArrow();
};

// While the panel has the keyboard, a ring about the selected corner's handle shows which
// corner the arrow keys move; nothing else changes, and it goes with the keyboard.
void tst_Unit1::focusShowsTheSelectedCorner()
{
    auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    const QImage unfocused = Render(*panel);
    PressKeys("Tab Tab");
    QCOMPARE(panel->SelectedCorner(), 1);
    const QImage focused = Render(*panel);
    const QRect square = QRect(designedCorners[1] - QPoint(8, 8), QSize(16, 16));
    const QRegion changed = DifferingPixels(focused, unfocused);
    QVERIFY2(changed.subtracted(square).isEmpty(), qPrintable(QDebug::toString(changed.subtracted(square)) + " changed"));
    int dots = 0;
    for (const QRect& run : changed)
        dots += run.width() * run.height();
    QVERIFY2(dots >= 12, qPrintable(QString::number(dots)));
    // Another window made active takes the square away; this one made active again gives it
    // back, on the corner that was selected.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!panel->Focused());
    QCOMPARE(Render(*panel), unfocused);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QVERIFY(panel->Focused());
    QCOMPARE(panel->SelectedCorner(), 1);
    QCOMPARE(Render(*panel), focused);
    PressKeys("Tab Tab Tab");
    QVERIFY(form->Button1->hasFocus());
    QCOMPARE(Render(*panel), unfocused);
}

// WCAG's relative luminance and contrast ratio, from the sRGB channels.
// The panel as it paints itself into an image of its size at `ratio`.
QImage Shot(TMyPanel& panel, double ratio)
{
    QImage shot(QSize(qCeil(panel.width() * ratio), qCeil(panel.height() * ratio)), QImage::Format_RGB32);
    shot.setDevicePixelRatio(ratio);
    panel.render(&shot);
    return shot;
}

double Luminance(QRgb c)
{
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void tst_Unit1::focusIndicator_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("keys"); // from the button
    QTest::addColumn<QPoint>("corner");
    const QString left25 = QString("Shift+Left ").repeated(25), up15 = QString("Shift+Up ").repeated(15);
    for (const double ratio : {1.0, 2.0}) {
        const QString at = QString(" at %1").arg(ratio);
        QTest::newRow(qPrintable("inside, where the layout put it" + at)) << ratio << "Tab" << QPoint(214, 141);
        QTest::newRow(qPrintable("inside, moved by the keys" + at)) << ratio
                                                                    << "Tab Tab Shift+Left Shift+Left Shift+Left Shift+Left "
                                                                       "Shift+Down Shift+Down Shift+Down Shift+Down"
                                                                    << QPoint(603, 181);
        QTest::newRow(qPrintable("left of the panel" + at)) << ratio << "Tab " + left25 << QPoint(-36, 141);
        QTest::newRow(qPrintable("above and right of it" + at))
            << ratio << "Tab Tab " + up15 + QString("Shift+Right ").repeated(25) << QPoint(893, -9);
        QTest::newRow(qPrintable("above it, by its left edge" + at))
            << ratio << "Tab " + up15 + QString("Shift+Left ").repeated(21) << QPoint(4, -9);
        QTest::newRow(qPrintable("below it" + at))
            << ratio << "Shift+Tab " + QString("Shift+Down ").repeated(16) << QPoint(643, 584);
    }
}

// Where the selected corner is, with the keyboard in the panel, at ratios 1 and 2: the
// indicator is black at least 2 device pixels thick at ratio 1 (two pixels at any ratio),
// and everything about it stands out from it at least 3:1; inside the panel it is about the
// handle, and for a corner outside it lies inside the panel's edge, nearest the corner.
// Nothing else changes.
void tst_Unit1::focusIndicator()
{
    QFETCH(double, ratio);
    QFETCH(QString, keys);
    QFETCH(QPoint, corner);
    auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    PressKeys(keys);
    QVERIFY(panel->Focused());
    QCOMPARE(Corner(*panel, panel->SelectedCorner()), corner);
    const QImage focused = Shot(*panel, ratio);
    form->Button1->setFocus();
    QVERIFY(!panel->Focused());
    const QImage plain = Shot(*panel, ratio);

    // Where the indicator may lie, in panel pixels: about the handle, or inside the bevel
    // within reach of the panel's point nearest the corner, moved in whole where that point
    // lies near a side.
    const QPoint nearest(std::clamp(corner.x(), 1, 857), std::clamp(corner.y(), 1, 565));
    const bool inside = nearest == corner;
    const QRect allowed = inside
        ? QRect(corner - QPoint(8, 8), QSize(16, 16))
        : QRect(QPoint(std::clamp(nearest.x() - 18, 1, 858 - 36), std::clamp(nearest.y() - 18, 1, 566 - 36)), QSize(36, 36));
    const QRect device(QPoint(qFloor(allowed.left() * ratio), qFloor(allowed.top() * ratio)),
                       QPoint(qCeil((allowed.right() + 1) * ratio) - 1, qCeil((allowed.bottom() + 1) * ratio) - 1));
    const int thick = qRound(2 * ratio);
    const QRgb black = qRgb(0, 0, 0);
    const QRegion changed = DifferingPixels(focused, plain);
    QVERIFY2(changed.subtracted(device).isEmpty(),
             qPrintable(QString("%1 changed, outside %2,%3 %4x%5")
                            .arg(QDebug::toString(changed.subtracted(device)))
                            .arg(device.x())
                            .arg(device.y())
                            .arg(device.width())
                            .arg(device.height())));
    int dark = 0;
    for (const QRect& run : changed)
        for (int y = run.top(); y <= run.bottom(); ++y)
            for (int x = run.left(); x <= run.right(); ++x) {
                if (focused.pixel(x, y) != black)
                    continue;
                ++dark;
                // Thick: the pixel lies in a square of `thick` black pixels.
                bool inSquare = false;
                for (int oy = 0; oy < thick && !inSquare; ++oy)
                    for (int ox = 0; ox < thick && !inSquare; ++ox) {
                        bool all = true;
                        for (int sy = 0; sy < thick && all; ++sy)
                            for (int sx = 0; sx < thick && all; ++sx) {
                                const QPoint p(x - ox + sx, y - oy + sy);
                                all = focused.rect().contains(p) && focused.pixel(p) == black;
                            }
                        inSquare = all;
                    }
                QVERIFY2(inSquare, qPrintable(QString("%1,%2: thinner than %3").arg(x).arg(y).arg(thick)));
                // Distinct: what touches it is black too, or stands out from it 3:1.
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n = QPoint(x, y) + d;
                    if (!focused.rect().contains(n) || focused.pixel(n) == black)
                        continue;
                    QVERIFY2(Contrast(focused.pixel(n), black) >= 3.0,
                             qPrintable(QString("%1,%2 next to the indicator: %3:1")
                                            .arg(n.x())
                                            .arg(n.y())
                                            .arg(Contrast(focused.pixel(n), black))));
                }
            }
    // At least as large as a 2-pixel ring about the 6 x 6 handle: 4 x 6 x 2 pixels.
    QVERIFY2(dark >= qRound(48 * ratio * ratio), qPrintable(QString("%1 black pixels").arg(dark)));
    if (!inside)
        return;
    // About a handle, exactly: a black square ring 2 pixels thick, its sides from 7 pixels left
    // of and above the corner to 7 right of and below it, with a pixel of white either side
    // (the handle's own ring reaches 4 left and above, 3 right and below). Whole ratios map
    // each panel pixel onto whole device pixels.
    const auto within = [&](QPoint p, int from, int to) {
        return p.x() >= corner.x() + from && p.x() < corner.x() + to && p.y() >= corner.y() + from && p.y() < corner.y() + to;
    };
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x) {
            const QPoint p(qFloor(x / ratio), qFloor(y / ratio));
            const bool ring = within(p, -7, 7) && !within(p, -5, 5);
            const bool halo = (within(p, -8, 8) && !within(p, -7, 7)) || (within(p, -5, 5) && !within(p, -4, 4));
            if (ring || halo)
                QVERIFY2(focused.pixel(x, y) == (ring ? black : qRgb(255, 255, 255)),
                         qPrintable(QString("%1,%2 should be %3").arg(x).arg(y).arg(ring ? "black" : "white")));
        }
}

void tst_Unit1::offPanelArrow_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("keys"); // from the button
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<QPoint>("direction"); // where the corner lies from the panel: -1, 0 or 1 along x and y
    const auto times = [](const char* key, int n) { return QString(" Shift+%1").arg(key).repeated(n); };
    struct Row {
        const char* name;
        QString keys;
        QPoint corner, direction;
    };
    const Row rows[] = {
        {"left", "Tab" + times("Left", 25), {-36, 141}, {-1, 0}},
        {"right", "Tab Tab" + times("Right", 25), {893, 141}, {1, 0}},
        {"above", "Tab" + times("Up", 15), {214, -9}, {0, -1}},
        {"below", "Shift+Tab" + times("Down", 16), {643, 584}, {0, 1}},
        {"above left", "Tab" + times("Up", 15) + times("Left", 25), {-36, -9}, {-1, -1}},
        {"above right", "Tab Tab" + times("Up", 15) + times("Right", 25), {893, -9}, {1, -1}},
        {"below left", "Shift+Tab" + times("Down", 16) + times("Left", 65), {-7, 584}, {-1, 1}},
        {"below right", "Shift+Tab" + times("Down", 16) + times("Right", 25), {893, 584}, {1, 1}},
        // Beside the panel by an end of its edge: the arrow's head is kept inside the bevel.
        {"left, by the bottom", "Shift+Tab Shift+Tab" + times("Left", 25) + times("Down", 14), {-36, 564}, {-1, 0}},
        {"right, by the top", "Tab Tab" + times("Right", 25) + times("Up", 14), {893, 1}, {1, 0}},
    };
    for (const double ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
        for (const Row& row : rows)
            QTest::newRow(qPrintable(QString("%1 at %2").arg(row.name).arg(ratio)))
                << ratio << row.keys << row.corner << row.direction;
}

// A corner outside the panel, in any of the eight directions, is shown by an arrow inside
// the panel's bevel, by the edges it lies beyond, pointing at it: a shaft from its tip
// straight back, and a head at the tip wider than the shaft.
void tst_Unit1::offPanelArrow()
{
    QFETCH(double, ratio);
    QFETCH(QString, keys);
    QFETCH(QPoint, corner);
    QFETCH(QPoint, direction);
    auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    PressKeys(keys);
    QVERIFY(panel->Focused());
    QCOMPARE(Corner(*panel, panel->SelectedCorner()), corner);
    const QImage focused = Shot(*panel, ratio);
    form->Button1->setFocus();
    const QImage plain = Shot(*panel, ratio);
    const QRgb black = qRgb(0, 0, 0);

    // In logical pixels, from each device pixel's centre: along the direction and across it.
    const double norm = std::hypot(direction.x(), direction.y());
    const QPointF along(direction.x() / norm, direction.y() / norm), across(-along.y(), along.x());
    // The device pixels inside the bevel: each edge on its nearest device pixel boundary, halves up.
    const auto device = [ratio](int logical) { return qFloor(logical * ratio + 0.5); };
    const QRect bevel(QPoint(device(1), device(1)), QPoint(device(panel->width() - 1) - 1, device(panel->height() - 1) - 1));
    QList<QPointF> arrow; // (along, across) of each of the arrow's pixels
    QRectF box;           // the logical pixels they fall in
    const QRegion changed = DifferingPixels(focused, plain);
    QVERIFY2(changed.subtracted(bevel).isEmpty(),
             qPrintable(QDebug::toString(changed.subtracted(bevel)) + " changed, outside the bevel"));
    for (const QRect& run : changed)
        for (int y = run.top(); y <= run.bottom(); ++y)
            for (int x = run.left(); x <= run.right(); ++x) {
                if (focused.pixel(x, y) != black)
                    continue;
                const QPointF c((x + 0.5) / ratio, (y + 0.5) / ratio);
                arrow.append({QPointF::dotProduct(c, along), QPointF::dotProduct(c, across)});
                box |= QRectF(qFloor(x / ratio), qFloor(y / ratio), 1, 1);
            }
    QVERIFY(!arrow.isEmpty());

    // By the edges the corner lies beyond, and over its place along the others, or as near
    // it as the bevel and the arrow's white let.
    const auto near = [](double low, double high, int corner, int sign, int size) {
        return sign < 0 ? low <= 6 : sign > 0 ? high >= size - 6 : low - 2 <= corner && corner <= high + 2;
    };
    QVERIFY2(near(box.left(), box.right(), corner.x(), direction.x(), panel->width()),
             qPrintable(QString("across %1 to %2").arg(box.left()).arg(box.right())));
    QVERIFY2(near(box.top(), box.bottom(), corner.y(), direction.y(), panel->height()),
             qPrintable(QString("down %1 to %2").arg(box.top()).arg(box.bottom())));

    double tip = -1e9, back = 1e9;
    for (const QPointF& p : arrow) {
        tip = std::max(tip, p.x());
        back = std::min(back, p.x());
    }
    const double length = tip - back;
    const auto width = [&](double from, double to, double* middle) {
        double low = 1e9, high = -1e9;
        for (const QPointF& p : arrow)
            if (p.x() >= from && p.x() <= to) {
                low = std::min(low, p.y());
                high = std::max(high, p.y());
            }
        if (middle)
            *middle = (low + high) / 2;
        return high - low;
    };
    double axis = 0;
    const double tail = width(back, back + length / 4, &axis), head = width(tip - length / 2, tip, nullptr);
    QVERIFY2(length >= 16, qPrintable(QString("%1 pixels long").arg(length)));
    QVERIFY2(head >= 3 * tail, qPrintable(QString("head %1 wide, tail %2").arg(head).arg(tail)));
    // The shaft: unbroken along the tail's middle from the tip back to the tail (black, where
    // the picture may be black already).
    for (double t = tip - 2; t > back + 1; t -= 0.5) {
        const QPointF p = t * along + axis * across;
        QVERIFY2(focused.pixel(qFloor(p.x() * ratio), qFloor(p.y() * ratio)) == black,
                 qPrintable(QString("no shaft at %1,%2, %3 back from the tip").arg(p.x()).arg(p.y()).arg(tip - t)));
    }
}

QTEST_MAIN(tst_Unit1)
#include "tst_unit1_focus.moc"
