/*
 * Checks geometry code with Qt Test: ellipse paths, the perspective map from a rectangle to four
 * corners, the flattening warp, and the polygon and segment clippers. A slot with a _data partner
 * runs once per row of that partner's table and fetches the row's columns by name. Corner lists go
 * upper-left, upper-right, lower-left, lower-right, and the table rows depend on that order. The
 * warp is measured against points of the source curve sent through PerspectiveMap, the polygon
 * clipper against a point-in-polygon test written here.
 */
#include "geometry/Clip.h"
#include "geometry/Path.h"
#include "geometry/Perspective.h"
#include "geometry/Warp.h"

#include <QLineF>
#include <QTest>

#include <climits>
#include <cmath>
#include <limits>

using Corners = std::array<Point2f, 4>;
// Lets the test tables hold this type in a column. The macro takes one argument, and the comma in
// std::array<Point2f, 4> would split it, hence the alias.
Q_DECLARE_METATYPE(Corners)
Q_DECLARE_METATYPE(Rect2f)

namespace {

Path Ellipse(int x, int y, int w, int h)
{
    Path path;
    AddEllipse(path, x, y, w, h);
    return path;
}

// Leaves homogeneous coordinates by dividing by the weight, in double, and narrows to float last.
// The weight must not be zero.
Point2f Project(const Homogeneous& h)
{
    return {float(h.x / h.w), float(h.y / h.w)};
}

// Projects the point onto the line through a and b and clamps the foot to the segment. For (13, 4)
// and the segment (0, 0) to (10, 0), t = 1.3 becomes 1 and the distance is hypot(3, 4) = 5. A
// zero-length segment takes t = 0, which gives the distance to a.
double DistanceToSegment(double px, double py, Point2f a, Point2f b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Even-odd inside test of a closed polygon.
bool Inside(const std::vector<Point2f>& polygon, double x, double y)
{
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing side is tested too. With no
    // points size() - 1 wraps round, but the loop body does not run.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point2f a = polygon[i], b = polygon[j];
        // Counts crossings of the ray running right from (x, y). A vertex exactly at y counts as
        // not above it, so a ray through a vertex shared by two sides is not counted twice. A
        // level side fails the first test, which keeps the division from meeting b.y == a.y.
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

// Its far edges are x = 643 and y = 424, which is why those numbers make up the identity rows
// below.
const Rect2f designed{214, 141, 429, 283};

} // namespace

class tst_Geometry : public QObject {
    Q_OBJECT
private slots:
    void ellipseBounds_data();
    void ellipseBounds();
    void cornersLandOnPoints_data();
    void cornersLandOnPoints();
    void flatteningStaysWithinTolerance_data();
    void flatteningStaysWithinTolerance();
    void degenerateInput_data();
    void degenerateInput();
    void clipKeepsEvenOddInterior();
    void clipSegmentKeepsItsPartWithin_data();
    void clipSegmentKeepsItsPartWithin();
};

void tst_Geometry::ellipseBounds_data()
{
    QTest::addColumn<Rect2f>("rect");
    QTest::newRow("designed layout") << designed;
    // Odd sizes put the middles of the sides on halves (5.5 and 2.5), which floats hold exactly.
    QTest::newRow("odd sizes") << Rect2f{3, 7, 11, 5};
    QTest::newRow("empty") << Rect2f{10, 20, 0, 0};
    QTest::newRow("negative origin") << Rect2f{-50, -40, 30, 90};
}

void tst_Geometry::ellipseBounds()
{
    QFETCH(Rect2f, rect);
    const Path path = Ellipse(int(rect.x), int(rect.y), int(rect.width), int(rect.height));
    // One start point and three points for each of four cubic arcs: 1 + 4 * 3. A zero-sized
    // ellipse must have them as well.
    QCOMPARE(path.points.size(), std::size_t(13));
    QCOMPARE(path.types.front(), pathpoint::start);
    // The last point carries the closing flag along with its cubic type, so closing adds no point
    // of its own.
    QCOMPARE(path.types.back(), pathpoint::cubic | pathpoint::close);
    // Starts at the middle of the right side.
    QCOMPARE(path.points.front(), (Point2f{rect.x + rect.width, rect.y + rect.height / 2}));
    QCOMPARE(Bounds(path), rect);
}

void tst_Geometry::cornersLandOnPoints_data()
{
    QTest::addColumn<Rect2f>("source");
    QTest::addColumn<Corners>("corners");
    QTest::newRow("identity") << designed << Corners{{{214, 141}, {643, 141}, {214, 424}, {643, 424}}};
    QTest::newRow("corner 3 dragged") << designed << Corners{{{214, 141}, {643, 141}, {214, 424}, {800, 520}}};
    QTest::newRow("narrow top") << designed << Corners{{{400, 100}, {420, 100}, {0, 560}, {859, 560}}};
    // Left and right change places at the top and at the bottom alike, so the shape is turned over
    // but its sides do not cross.
    QTest::newRow("mirrored") << designed << Corners{{{643, 141}, {214, 141}, {643, 424}, {214, 424}}};
    // The two lower corners are swapped and the upper ones are not, so the left and right sides
    // cross.
    QTest::newRow("crossing") << designed << Corners{{{214, 141}, {643, 141}, {643, 424}, {214, 424}}};
    QTest::newRow("far away") << Rect2f{0, 0, 2, 1} << Corners{{{-1e6f, -1e6f}, {1e6f, -1e6f}, {-1e6f, 1e6f}, {2e6f, 1e6f}}};
}

void tst_Geometry::cornersLandOnPoints()
{
    QFETCH(Rect2f, source);
    QFETCH(Corners, corners);
    PerspectiveMap map;
    QVERIFY(PerspectiveMap::FromRectToQuad(source, corners, map));
    const double right = source.x + source.width, bottom = source.y + source.height;
    // Same order as `corners`, so index i names the same corner on both sides of the map.
    const double from[4][2] = {{source.x, source.y}, {right, source.y}, {source.x, bottom}, {right, bottom}};
    for (int i = 0; i < 4; ++i) {
        const Point2f p = Project(map.Map(from[i][0], from[i][1]));
        // Relative: double arithmetic on coordinates up to 2e6, stored in floats.
        const double slack = 1e-5 * std::max(1.0, double(std::abs(corners[i].x) + std::abs(corners[i].y)));
        // The slack grows with the corner: 0.00355 for (214, 141), whose coordinates add up to
        // 355, and 30 for (2e6, 1e6).
        QVERIFY2(std::abs(p.x - corners[i].x) <= slack && std::abs(p.y - corners[i].y) <= slack,
                 qPrintable(QStringLiteral("corner %1 went to (%2, %3)").arg(i).arg(p.x).arg(p.y)));
    }
    // The scale the map promises, on which the warp's threshold for a vanishing weight rests:
    // the corners' weights at most 1, one of them 1, the centre's not negative (0 where the
    // sides cross: the centre then goes to infinity).
    double largest = 0;
    // Magnitudes are compared because weights can differ in sign: in the crossing row the upper
    // corners weigh the same as the lower ones with the opposite sign.
    for (const auto& f : from)
        largest = std::max(largest, std::abs(map.Map(f[0], f[1]).w));
    QCOMPARE(largest, 1.0);
    QVERIFY(map.Map(source.x + source.width / 2, source.y + source.height / 2).w >= 0);
}

void tst_Geometry::flatteningStaysWithinTolerance_data()
{
    QTest::addColumn<Corners>("corners");
    QTest::newRow("identity") << Corners{{{214, 141}, {643, 141}, {214, 424}, {643, 424}}};
    QTest::newRow("corner 3 far out") << Corners{{{214, 141}, {643, 141}, {214, 424}, {1700, 1300}}};
    // The top is 21 wide and the bottom 859, so the scale changes about fortyfold down the shape.
    QTest::newRow("narrow top 1:40") << Corners{{{420, 100}, {441, 100}, {0, 560}, {859, 560}}};
    QTest::newRow("near-degenerate perspective") << Corners{{{0, 0}, {859, 0}, {429, 560}, {431, 561}}};
    QTest::newRow("twisted") << Corners{{{0, 0}, {859, 100}, {100, 567}, {700, 400}}};
    QTest::newRow("magnified 10x") << Corners{{{-3000, -2000}, {5000, -2500}, {-2500, 4000}, {6000, 5000}}};
}

// Walks the exact curve in small steps, maps each point and finds its distance to the nearest side
// of the warped polygon. The largest such distance has to stay within the tolerance given to
// WarpPath.
void tst_Geometry::flatteningStaysWithinTolerance()
{
    QFETCH(Corners, corners);
    const Path source = Ellipse(214, 141, 429, 283);
    // WarpPath rewrites its argument, so the source is kept apart for the comparison below.
    Path warped = source;
    QVERIFY(WarpPath(warped, corners, Bounds(source), 0.25));
    QVERIFY(warped.points.size() >= 8);
    PerspectiveMap map;
    // Built from the same rectangle and corners as the call above; with others the two would
    // describe different maps.
    QVERIFY(PerspectiveMap::FromRectToQuad(Bounds(source), corners, map));

    double worst = 0;
    const auto& p = source.points;
    for (int q = 0; q < 4; ++q) {
        // Neighbouring arcs share an end point: arc q uses points 3q to 3q + 3, so the last one
        // ends at p[12].
        const Point2f a = p[3 * q], b = p[3 * q + 1], c = p[3 * q + 2], d = p[3 * q + 3];
        for (int k = 0; k <= 2000; ++k) {
            const double t = k / 2000.0, s = 1 - t;
            // The cubic is evaluated before mapping. Under a perspective its image is a rational
            // curve, so mapping the four control points and evaluating afterwards would give a
            // different one.
            const double x = s * s * s * a.x + 3 * s * s * t * b.x + 3 * s * t * t * c.x + t * t * t * d.x;
            const double y = s * s * s * a.y + 3 * s * s * t * b.y + 3 * s * t * t * c.y + t * t * t * d.y;
            const Homogeneous h = map.Map(x, y);
            const double ex = h.x / h.w, ey = h.y / h.w;
            double nearest = std::numeric_limits<double>::max();
            // The index wraps at the end so that the side from the last point back to the first
            // counts as well.
            for (std::size_t i = 0; i < warped.points.size(); ++i)
                nearest =
                    std::min(nearest, DistanceToSegment(ex, ey, warped.points[i], warped.points[(i + 1) % warped.points.size()]));
            worst = std::max(worst, nearest);
        }
    }
    qInfo("largest flattening error %.4f px over %zu points", worst, warped.points.size());
    // The output is stored in 32-bit floats: 1e-3 px covers their rounding at these sizes.
    QVERIFY2(worst <= 0.25 + 1e-3, qPrintable(QString::number(worst)));
}

void tst_Geometry::degenerateInput_data()
{
    QTest::addColumn<Rect2f>("source");
    QTest::addColumn<Corners>("corners");
    QTest::addColumn<bool>("mapped");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A float cannot hold INT_MAX and rounds it up to 2147483648, just past the int range; INT_MIN
    // is a power of two and stays exact.
    const float big = float(INT_MAX), small = float(INT_MIN);
    QTest::newRow("zero-width source") << Rect2f{0, 141, 0, 283} << Corners{{{0, 141}, {0, 141}, {0, 424}, {0, 424}}} << false;
    QTest::newRow("zero-height source") << Rect2f{214, 0, 429, 0} << Corners{{{214, 0}, {643, 0}, {214, 0}, {643, 0}}} << false;
    QTest::newRow("all at one point") << designed << Corners{{{300, 300}, {300, 300}, {300, 300}, {300, 300}}} << false;
    // Corners 0, 1 and 3 all lie on y = 0. Any three corners on one line leave no invertible map,
    // even if the fourth is elsewhere.
    QTest::newRow("three collinear") << designed << Corners{{{0, 0}, {100, 0}, {0, 100}, {200, 0}}} << false;
    QTest::newRow("two coincident") << designed << Corners{{{0, 0}, {0, 0}, {0, 100}, {100, 100}}} << false;
    QTest::newRow("NaN corner") << designed << Corners{{{nan, 0}, {100, 0}, {0, 100}, {100, 100}}} << false;
    QTest::newRow("infinite corner") << designed << Corners{{{0, 0}, {inf, 0}, {0, 100}, {100, 100}}} << false;
    // Corner 3 lies inside the triangle of the other three. The map still exists, but its horizon
    // cuts through the source rectangle, so the warp has to deal with weights of both signs.
    QTest::newRow("concave") << designed << Corners{{{0, 0}, {400, 0}, {0, 400}, {100, 100}}} << true;
    QTest::newRow("concave, deep") << designed << Corners{{{0, 0}, {400, 0}, {0, 400}, {10, 12}}} << true;
    QTest::newRow("crossing") << designed << Corners{{{0, 0}, {400, 0}, {400, 400}, {0, 400}}} << true;
    // Upper-right and lower-left change places, which transposes the square and reverses the
    // direction of its outline.
    QTest::newRow("crossing sides") << designed << Corners{{{0, 0}, {0, 400}, {400, 0}, {400, 400}}} << true;
    QTest::newRow("at +-1e6") << designed << Corners{{{-1e6f, -1e6f}, {1e6f, -1e6f}, {-1e6f, 1e6f}, {1e6f, 1e6f}}} << true;
    QTest::newRow("at the int range's ends")
        << designed << Corners{{{small, small}, {big, small}, {small, big}, {big, big}}} << true;
    QTest::newRow("one corner at the int range's end")
        << designed << Corners{{{214, 141}, {643, 141}, {214, 424}, {big, big}}} << true;
}

void tst_Geometry::degenerateInput()
{
    QFETCH(Rect2f, source);
    QFETCH(Corners, corners);
    QFETCH(bool, mapped);
    Path path = Ellipse(int(source.x), int(source.y), int(source.width), int(source.height));
    // The return value tells whether there was a map. Without one the path must come back empty,
    // not in its unwarped form.
    QCOMPARE(WarpPath(path, corners, source, 0.25), mapped);
    if (!mapped)
        QVERIFY(path.points.empty());
    QCOMPARE(path.points.size(), path.types.size());
    for (const Point2f& p : path.points) {
        QVERIFY(std::isfinite(p.x) && std::isfinite(p.y));
        // Rows with corners at the ends of the int range pass this only if the output has been cut
        // to the limit.
        QVERIFY(std::abs(p.x) <= coordinateLimit && std::abs(p.y) <= coordinateLimit);
    }
    // Bounded work: the flattening never runs away, however the map magnifies.
    QVERIFY(path.points.size() < 20000);
}

void tst_Geometry::clipKeepsEvenOddInterior()
{
    // A self-crossing star, much larger than the box it is clipped to.
    std::vector<Homogeneous> star;
    // Steps of 144 degrees visit every second corner of a regular pentagon, which draws a
    // five-pointed star in two turns. Its middle is a hole under the even-odd rule, and clipping
    // has to keep that hole.
    for (int i = 0; i < 5; ++i) {
        const double angle = i * 4 * M_PI / 5;
        star.push_back({500 + 900 * std::cos(angle), 400 + 900 * std::sin(angle), 1});
    }
    // Taken before the clipping, which changes `star` in place.
    std::vector<Point2f> original;
    for (const Homogeneous& h : star)
        original.push_back(Project(h));
    // Each plane cuts what the previous ones left, so after the last the polygon lies within the
    // whole box.
    for (const HalfSpace& plane : BoxPlanes(100, 50, 800, 700))
        ClipPolygon(star, plane);
    std::vector<Point2f> clipped;
    for (const Homogeneous& h : star)
        clipped.push_back(Project(h));

    int differing = 0, insideCount = 0;
    // Samples start half a unit inside the box and stop short of its far sides, so both polygons
    // should agree at each of the 100 by 93 points.
    for (double y = 50.5; y < 700; y += 7)
        for (double x = 100.5; x < 800; x += 7) {
            insideCount += Inside(original, x, y);
            differing += Inside(original, x, y) != Inside(clipped, x, y);
        }
    // Two polygons that are empty over the box would agree everywhere; this makes sure that there
    // was an interior to compare.
    QVERIFY(insideCount > 100);
    QCOMPARE(differing, 0);
}

void tst_Geometry::clipSegmentKeepsItsPartWithin_data()
{
    const double L = coordinateLimit;
    QTest::addColumn<QLineF>("segment");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QLineF>("within"); // its part within the square, worked out by hand
    QTest::newRow("within: as it is") << QLineF(10, 20, 30.5, -40) << true << QLineF(10, 20, 30.5, -40);
    QTest::newRow("at the limit: as it is") << QLineF(-L, L, L, -L) << true << QLineF(-L, L, L, -L);
    QTest::newRow("to far away") << QLineF(10, 30, 1e30, 30) << true << QLineF(10, 30, L, 30);
    QTest::newRow("from far away") << QLineF(7, -1e30, 7, 5) << true << QLineF(7, -L, 7, 5);
    QTest::newRow("across, both ends beyond") << QLineF(-1e30, 5, 1e30, 5) << true << QLineF(-L, 5, L, 5);
    QTest::newRow("out through a corner") << QLineF(0, 0, 4 * L, 4 * L) << true << QLineF(0, 0, L, L);
    // Going from x = 10 to x = L at half a unit down per unit across adds (L - 10) / 2 to y.
    QTest::newRow("slanted, 1 in 2") << QLineF(10, 20, 10 + 4 * L, 20 + 2 * L) << true << QLineF(10, 20, L, 20 + (L - 10) / 2);
    // The fuzz target's: the nearer end far beyond too, at a hundred-millionth of the other's
    // distance.
    QTest::newRow("across, both ends beyond, one far nearer")
        << QLineF(-1.6981150303356668e38, 836, 258812296560640, 3.7616290062597213e-37) << true << QLineF(-L, 0, L, 0);
    // The line x + y = 2L meets the square at (L, L) alone. That counts as kept, with both ends at
    // the corner.
    QTest::newRow("touching a corner") << QLineF(2 * L, 0, 0, 2 * L) << true << QLineF(L, L, L, L);
    QTest::newRow("wholly beyond one side") << QLineF(2 * L, 0, 2 * L, 10) << false << QLineF();
    QTest::newRow("beyond, along a side") << QLineF(-3 * L, 2 * L, 3 * L, 2 * L) << false << QLineF();
    // On x + y = 3L, past the corner's 2L. The segment's bounding box overlaps the square, so a
    // test of the boxes would not reject it.
    QTest::newRow("beyond, past a corner") << QLineF(3 * L, 0, 0, 3 * L) << false << QLineF();
}

// A line is cut to its part within coordinateLimit; one within is left exactly as it was.
void tst_Geometry::clipSegmentKeepsItsPartWithin()
{
    QFETCH(QLineF, segment);
    QFETCH(bool, kept);
    QFETCH(QLineF, within);
    Point2 a{segment.x1(), segment.y1()}, b{segment.x2(), segment.y2()};
    QCOMPARE(ClipSegment(a, b), kept);
    // A rejected segment must keep both of its ends, not be left half cut.
    if (!kept) {
        QCOMPARE(a, (Point2{segment.x1(), segment.y1()}));
        QCOMPARE(b, (Point2{segment.x2(), segment.y2()}));
        return;
    }
    // Ends near 2^20 carry the rounding of doubles there, some 1e-10; a thousandth of a pixel
    // is far finer than any pixel rule.
    const double slack = std::abs(segment.x1()) <= coordinateLimit && std::abs(segment.x2()) <= coordinateLimit
            && std::abs(segment.y1()) <= coordinateLimit && std::abs(segment.y2()) <= coordinateLimit
        ? 0
        : 1e-3;
    // Pairs a with the first end and b with the second, so a clip that swapped the ends would
    // fail.
    for (const auto& [got, expected] : {std::pair{a, within.p1()}, std::pair{b, within.p2()}}) {
        QVERIFY2(std::abs(got.x - expected.x()) <= slack && std::abs(got.y - expected.y()) <= slack,
                 qPrintable(QString("(%1, %2), not (%3, %4)").arg(got.x).arg(got.y).arg(expected.x()).arg(expected.y())));
        // No slack here: a cut end may be slightly off along the line, but must not round to
        // beyond the limit.
        QVERIFY(std::abs(got.x) <= coordinateLimit && std::abs(got.y) <= coordinateLimit);
    }
}

// Runs without an application object. The moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_APPLESS_MAIN(tst_Geometry)
#include "tst_geometry.moc"
