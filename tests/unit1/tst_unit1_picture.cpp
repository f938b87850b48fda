// The product's picture: the layout, the first paint and the warped ones, at every device
// pixel ratio and on any corners, as the window shows them.
#include "Unit1Support.h"

#include <QApplication>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTransform>
#include <QWindow>

#include <cmath>
#include <functional>

namespace {

// A main window whose panel has played `script` (see Play) and then painted once more.
struct Painted {
    std::unique_ptr<TForm1> form;
    TMyPanel* panel;
    QImage shot;
};

Painted PaintAfter(const QString& script)
{
    Painted painted{MakeForm(), nullptr, {}};
    painted.panel = PanelOf(*painted.form);
    Play(*painted.panel, script);
    painted.shot = Render(*painted.panel);
    return painted;
}

// The panel's pixels whose exact classification (inside the filled shape or not) is known,
// away from the outline lines, the handles and the bevel.
bool Unmarked(int x, int y, const std::array<TGPPointF, 4>& c, int w, int h)
{
    if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2)
        return false;
    const int lines[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    for (const auto& [a, b] : lines) {
        const QLineF line(c[a].X, c[a].Y, c[b].X, c[b].Y);
        const QPointF p(x + 0.5, y + 0.5);
        const QPointF d = line.p2() - line.p1();
        const double t = std::clamp(QPointF::dotProduct(p - line.p1(), d) / QPointF::dotProduct(d, d), 0.0, 1.0);
        if (QLineF(p, line.p1() + t * d).length() < 2.5)
            return false;
    }
    for (const TGPPointF& k : c)
        if (std::abs(x + 0.5 - k.X) < 6 && std::abs(y + 0.5 - k.Y) < 6)
            return false;
    return true;
}

struct FillCheck {
    int compared = 0;
    int mismatches = 0;
    int farMismatches = 0;
};

// Compares every unmarked pixel with the texture (inside) or white (outside), where
// `inside` is the exact shape; a mismatch counts as far when no pixel within one pixel of
// it is classified differently, that is, when it is not on the shape's boundary.
FillCheck CompareFill(const QImage& shot, const std::array<TGPPointF, 4>& corners,
                      const std::function<bool(double, double)>& inside, const QImage& texture)
{
    FillCheck check;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (!Unmarked(x, y, corners, shot.width(), shot.height()))
                continue;
            ++check.compared;
            const bool in = inside(x + 0.5, y + 0.5);
            const QRgb expected = in ? texture.pixel(x % texture.width(), y % texture.height()) : qRgb(255, 255, 255);
            if (shot.pixel(x, y) == expected)
                continue;
            ++check.mismatches;
            bool boundary = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    boundary |= inside(x + dx + 0.5, y + dy + 0.5) != in;
            check.farMismatches += !boundary;
        }
    return check;
}

std::function<bool(double, double)> WarpedEllipse(const std::array<TGPPointF, 4>& c)
{
    const QPolygonF to({{c[0].X, c[0].Y}, {c[1].X, c[1].Y}, {c[3].X, c[3].Y}, {c[2].X, c[2].Y}});
    const QPolygonF from({{214, 141}, {643, 141}, {643, 424}, {214, 424}});
    QTransform back;
    QTransform::quadToQuad(to, from, back);
    return [back](double x, double y) {
        const QPointF s = back.map(QPointF(x, y));
        const double ex = (s.x() - 428.5) / 214.5, ey = (s.y() - 282.5) / 141.5;
        return ex * ex + ey * ey < 1;
    };
}

void Verify(const FillCheck& check, const char* what)
{
    qInfo("%s: %d pixels compared, %d mismatching, %d of them farther than 1 px from the boundary", what, check.compared,
          check.mismatches, check.farMismatches);
    QVERIFY(check.compared > 100000);
    QCOMPARE(check.farMismatches, 0);
}

} // namespace

class tst_Unit1 : public Unit1Test {
    Q_OBJECT
private slots:
    void initialLayout_data();
    void initialLayout();
    void designedFirstPaint();
    void scaledPaint_data();
    void scaledPaint();
    void everyDevicePixelPainted_data();
    void everyDevicePixelPainted();
    void systemColoursFollowThePalette();
    void paintThroughSeveralRectangles();
    void warpedPaint();
    void crossingQuadrilateral();
    void windowShowsWhatThePanelPaints();
    void badGeometry_data();
    void badGeometry();
};

void tst_Unit1::initialLayout_data()
{
    QTest::addColumn<QSize>("panel");
    // TRect's Left, Top and Right, Bottom as the two QPoints of a QRect.
    QTest::addColumn<QRect>("layout");
    QTest::newRow("designed 859 x 567") << QSize(859, 567) << QRect(QPoint(214, 141), QPoint(643, 424));
    QTest::newRow("enlarged 959 x 667") << QSize(959, 667) << QRect(QPoint(239, 166), QPoint(718, 499));
    QTest::newRow("even 860 x 568") << QSize(860, 568) << QRect(QPoint(215, 142), QPoint(645, 426));
    QTest::newRow("0 x 0") << QSize(0, 0) << QRect(QPoint(0, 0), QPoint(0, 0));
    QTest::newRow("1 x 1") << QSize(1, 1) << QRect(QPoint(0, 0), QPoint(0, 0));
    QTest::newRow("2 x 2") << QSize(2, 2) << QRect(QPoint(0, 0), QPoint(1, 1));
    QTest::newRow("3 x 7") << QSize(3, 7) << QRect(QPoint(0, 1), QPoint(1, 4));
}

void tst_Unit1::initialLayout()
{
    QFETCH(QSize, panel);
    QFETCH(QRect, layout);
    const TRect r = TMyPanel::InitialLayout(panel.width(), panel.height());
    QCOMPARE(QPoint(r.Left, r.Top), layout.topLeft());
    QCOMPARE(QPoint(r.Right, r.Bottom), layout.bottomRight());
}

void tst_Unit1::designedFirstPaint()
{
    const auto [form, panel, shot] = PaintAfter("");
    QCOMPARE(shot.size(), QSize(859, 567));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(Corner(*panel, i), designedCorners[i]);

    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    QCOMPARE(shot.pixel(0, 0), System(QPalette::Light));
    QCOMPARE(shot.pixel(858, 300), System(QPalette::Dark));
    QCOMPARE(shot.pixel(400, 566), System(QPalette::Dark));
    QCOMPARE(shot.pixel(100, 100), white);

    // Each handle: the 2-pixel outline of the 6 x 6 square centred on its corner, which
    // covers x-4..x+3 and y-4..y+3 with the 4 x 4 inside left as it was.
    for (const QPoint& c : designedCorners)
        for (int y = c.y() - 4; y <= c.y() + 3; ++y)
            for (int x = c.x() - 4; x <= c.x() + 3; ++x) {
                const bool ring = x < c.x() - 2 || x > c.x() + 1 || y < c.y() - 2 || y > c.y() + 1;
                if (ring)
                    QVERIFY2(shot.pixel(x, y) == black, qPrintable(QString("handle pixel %1,%2").arg(x).arg(y)));
            }
    // The outline: the four sides of the layout rectangle, between the handles.
    for (int x = 219; x < 639; ++x) {
        QCOMPARE(shot.pixel(x, 141), black);
        QCOMPARE(shot.pixel(x, 424), black);
    }
    for (int y = 146; y < 420; ++y) {
        QCOMPARE(shot.pixel(214, y), black);
        QCOMPARE(shot.pixel(643, y), black);
    }
    Verify(CompareFill(shot, panel->Corners(), WarpedEllipse(panel->Corners()), Texture()), "designed first paint");
}

void tst_Unit1::scaledPaint_data()
{
    QTest::addColumn<double>("ratio");
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
    QTest::newRow("3") << 3.0;
}

// The same paint on a screen of `ratio` device pixels per pixel: the handles' rings at
// their places scaled, 2 x ratio device pixels wide, and the texture's texels ratio x ratio
// device pixels large, from the panel's origin.
void tst_Unit1::scaledPaint()
{
    QFETCH(double, ratio);
    const auto [form, panel, plain] = PaintAfter("");
    QImage shot(QSize(qCeil(859 * ratio), qCeil(567 * ratio)), QImage::Format_RGB32);
    shot.setDevicePixelRatio(ratio);
    panel->render(&shot);
    const int ring = qRound(2 * ratio);
    for (const QPoint& c : designedCorners) {
        // The ring's outer edge lies ratio x 4 device pixels from the corner; its inner one a ring's width in.
        const double outer = (c.x() - 4) * ratio, top = (c.y() - 4) * ratio;
        for (int i = 0; i < ring; ++i) {
            const int x = qCeil(outer - 0.5) + i, y = qCeil(top - 0.5) + i;
            const int middleX = qRound(c.x() * ratio), middleY = qRound(c.y() * ratio);
            QCOMPARE(shot.pixel(x, middleY), qRgb(0, 0, 0));
            QCOMPARE(shot.pixel(middleX, y), qRgb(0, 0, 0));
        }
        QCOMPARE(shot.pixel(qRound(c.x() * ratio), qRound(c.y() * ratio)), plain.pixel(c));
    }
    const QImage texture = Texture();
    for (int y = qRound(250 * ratio); y < qRound(300 * ratio); ++y)
        for (int x = qRound(350 * ratio); x < qRound(500 * ratio); ++x) {
            const int tx = int(std::floor((x + 0.5) / ratio)) % texture.width();
            const int ty = int(std::floor((y + 0.5) / ratio)) % texture.height();
            QCOMPARE(shot.pixel(x, y), texture.pixel(tx, ty));
        }
}

void tst_Unit1::everyDevicePixelPainted_data()
{
    QTest::addColumn<double>("ratio");
    for (double ratio : {1.0, 1.1, 1.25, 1.33, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0})
        QTest::addRow("%g", ratio) << ratio;
}

// The whole window painted on a screen of `ratio` device pixels per pixel: no device pixel is
// left as it was, and the panel's face covers the device pixels that Qt gives the panel, its
// edges rounded to the nearest device pixel boundary: a one-pixel bevel on its outermost
// pixels, white within.
void tst_Unit1::everyDevicePixelPainted()
{
    QFETCH(double, ratio);
    const auto form = MakeForm();
    QImage shot(qRound(869 * ratio), qRound(607 * ratio), QImage::Format_RGB32);
    shot.setDevicePixelRatio(ratio);
    // Qt paints at the ratio as a paint device reports it, in 16.16 fixed point.
    const double painted = QPainter(&shot).deviceTransform().m11();
    const auto device = [painted](int logical) { return qRound(logical * painted); };
    const QRgb unpainted = qRgb(255, 0, 255);
    shot.fill(unpainted);
    form->render(&shot);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == unpainted)
                QFAIL(qPrintable(QString("device pixel %1,%2 is not painted").arg(x).arg(y)));

    const int left = device(5), top = device(35), right = device(864), bottom = device(602);
    const int middleX = device(400), middleY = device(300);
    const QRgb light = System(QPalette::Light), shadow = System(QPalette::Dark), white = qRgb(255, 255, 255);
    const QRgb face = System(QPalette::Window);
    QCOMPARE(shot.pixel(middleX, top - 1), face);
    QCOMPARE(shot.pixel(middleX, top), light);
    QCOMPARE(shot.pixel(middleX, device(36)), white);
    QCOMPARE(shot.pixel(middleX, device(601) - 1), white);
    QCOMPARE(shot.pixel(middleX, device(601)), shadow);
    QCOMPARE(shot.pixel(middleX, bottom - 1), shadow);
    QCOMPARE(shot.pixel(middleX, bottom), face);
    QCOMPARE(shot.pixel(left - 1, middleY), face);
    QCOMPARE(shot.pixel(left, middleY), light);
    QCOMPARE(shot.pixel(device(6), middleY), white);
    QCOMPARE(shot.pixel(device(863) - 1, middleY), white);
    QCOMPARE(shot.pixel(device(863), middleY), shadow);
    QCOMPARE(shot.pixel(right - 1, middleY), shadow);
    QCOMPARE(shot.pixel(right, middleY), face);
}

// Under a dark theme the form's face and the panel's bevel take the palette's colours, and
// take them again when the palette changes; the panel stays white, as it is made.
void tst_Unit1::systemColoursFollowThePalette()
{
    const auto form = MakeForm();
    const QPalette light = QApplication::palette();
    auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x34));
    dark.setColor(QPalette::Light, QColor(0x5a, 0x5a, 0x60));
    dark.setColor(QPalette::Dark, QColor(0x10, 0x10, 0x12));
    for (const QPalette& palette : {dark, light}) {
        QApplication::setPalette(palette);
        // A new palette reaches the widgets as a posted event, as a theme's change does.
        QCoreApplication::processEvents();
        QImage shot(form->size(), QImage::Format_RGB32);
        form->render(&shot);
        QCOMPARE(shot.pixel(400, 20), palette.color(QPalette::Window).rgb());
        QCOMPARE(shot.pixel(866, 300), palette.color(QPalette::Window).rgb());
        QCOMPARE(shot.pixel(5, 300), palette.color(QPalette::Light).rgb());
        QCOMPARE(shot.pixel(863, 300), palette.color(QPalette::Dark).rgb());
        QCOMPARE(shot.pixel(400, 601), palette.color(QPalette::Dark).rgb());
        QCOMPARE(shot.pixel(100, 100), qRgb(255, 255, 255));
    }
}

// An expose of part of a covered window: only the exposed rectangles are painted, as a
// whole paint would paint them.
void tst_Unit1::paintThroughSeveralRectangles()
{
    const auto [form, panel, whole] = PaintAfter("paint; down L 643 424; move 800 520; up L 800 520");
    const QRegion exposed = QRegion(0, 0, 300, 200) + QRegion(500, 100, 200, 400) + QRegion(100, 450, 700, 60);
    const QRgb behind = qRgb(90, 90, 200);
    QImage part(whole.size(), QImage::Format_RGB32);
    part.fill(behind);
    panel->render(&part, {}, exposed);
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            QCOMPARE(part.pixel(x, y), exposed.contains(QPoint(x, y)) ? whole.pixel(x, y) : behind);
}

void tst_Unit1::warpedPaint()
{
    const auto [form, panel, shot] = PaintAfter("paint; down L 643 424; move 800 520; up L 800 520");
    QCOMPARE(Corner(*panel, 3), QPoint(800, 520));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Corner(*panel, i), designedCorners[i]);
    QCOMPARE(shot.pixel(800 - 4, 520), qRgb(0, 0, 0));
    Verify(CompareFill(shot, panel->Corners(), WarpedEllipse(panel->Corners()), Texture()), "corner 3 dragged to (800, 520)");
}

void tst_Unit1::crossingQuadrilateral()
{
    const auto [form, panel, shot] = PaintAfter("paint; down L 643 424; move 150 300; up L 150 300");
    QCOMPARE(GdiplusLiveObjects(), 1);
    // The right side, from (643, 141) to (150, 300), crosses the left one at x = 214.
    const auto sideY = [](double x) { return 141 + (643 - x) * (300 - 141) / (643 - 150); };
    for (int x : {170, 200, 230, 600}) {
        bool black = false;
        for (int dy = -1; dy <= 1; ++dy)
            black |= shot.pixel(x, int(sideY(x)) + dy) == qRgb(0, 0, 0);
        QVERIFY2(black, qPrintable(QString("no outline at x %1").arg(x)));
    }
}

void tst_Unit1::windowShowsWhatThePanelPaints()
{
    const auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    QWindow* window = form->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, panel->pos() + designedCorners[3]);
    QTest::mouseMove(window, panel->pos() + QPoint(790, 500));
    // The window's own pixels, painted into its backing store at the panel's place.
    const QImage shown = form->screen()->grabWindow(form->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QTest::mouseRelease(window, Qt::LeftButton, {}, panel->pos() + QPoint(790, 500));
    QCOMPARE(shown.copy(QRect(panel->pos(), panel->size())), Render(*panel));
}

void tst_Unit1::badGeometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("script");
    const QSize designed(859, 567);
    QTest::newRow("corners at the int range's ends") << designed
                                                     << "paint; down L 214 141; move -2147483648 -2147483648; up L 0 0;"
                                                        "down L 643 141; move 2147483647 -2147483648; up L 0 0;"
                                                        "down L 214 424; move -2147483648 2147483647; up L 0 0;"
                                                        "down L 643 424; move 2147483647 2147483647; up L 0 0; paint";
    QTest::newRow("corners at +-1e6")
        << designed
        << "paint; down L 214 141; move -1000000 -1000000; up L 0 0; down L 643 424; move 1000000 1000000; up L 0 0; paint";
    QTest::newRow("all four at one point")
        << designed
        << "paint; down L 214 141; move 400 300; up L 0 0; down L 643 141; move 400 300; up L 0 0;"
           "down L 214 424; move 400 300; up L 0 0; down L 643 424; move 400 300; up L 0 0; paint";
    QTest::newRow("three collinear")
        << designed << "paint; down L 643 141; move 428 141; up L 0 0; down L 643 424; move 643 141; up L 0 0; paint";
    QTest::newRow("concave") << designed << "paint; down L 643 424; move 330 230; up L 0 0; paint";
    QTest::newRow("crossing") << designed << "paint; down L 643 424; move 150 300; up L 0 0; paint";
    QTest::newRow("horizon through the ellipse") << designed << "paint; down L 643 424; move 230 160; up L 0 0; paint";
    QTest::newRow("0 x 0 before the layout") << QSize(0, 0) << "paint; down L 0 0; move 10 10; up L 0 0; paint";
    QTest::newRow("1 x 1 before the layout") << QSize(1, 1) << "paint; down L 0 0; move 10 10; up L 0 0; paint";
    QTest::newRow("1 x 5000 before the layout") << QSize(1, 5000) << "paint; down L 0 1250; move 0 2000; up L 0 0; paint";
    QTest::newRow("5000 x 1 before the layout") << QSize(5000, 1) << "paint; down L 1250 0; move 2000 0; up L 0 0; paint";
}

void tst_Unit1::badGeometry()
{
    QFETCH(QSize, size);
    QFETCH(QString, script);
    const long before = ResidentMiB();
    {
        TMyPanel panel(nullptr);
        panel.resize(size);
        Play(panel, script);
        if (!size.isEmpty()) {
            VerifyOutline(Render(panel), panel.Corners());
            QVERIFY(panel.IsLaidOut());
        }
        QCOMPARE(GdiplusLiveObjects(), panel.IsLaidOut() ? 1 : 0);
    }
    QVERIFY2(ResidentMiB() - before < 64, qPrintable(QString("%1 MiB more").arg(ResidentMiB() - before)));
}

QTEST_MAIN(tst_Unit1)
#include "tst_unit1_picture.moc"
