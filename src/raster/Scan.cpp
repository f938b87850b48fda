#include "Scan_p.h"

#include <algorithm>
#include <cassert>

void SpanSink::Block(int x, int y, int width, int height)
{
    const Span span{x, width};
    for (int r = y; r < y + height; ++r)
        Row(r, {&span, 1});
}

ScanShape MakeScanShape(const Polygons& polygons, FillRule rule, const DeviceMap& map)
{
    ScanShape shape;
    shape.rule = rule;
    std::size_t points = 0;
    for (const Polygon& polygon : polygons)
        points += polygon.size();
    shape.edges.reserve(points);
    for (const Polygon& polygon : polygons)
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const Point2 p{map.X(polygon[i].x), map.Y(polygon[i].y)};
            const Point2& next = polygon[i + 1 == polygon.size() ? 0 : i + 1];
            const Point2 q{map.X(next.x), map.Y(next.y)};
            const int direction = p.y < q.y ? 1 : -1;
            const Point2& a = direction > 0 ? p : q;
            const Point2& b = direction > 0 ? q : p;
            const int first = PixelAt(a.y, -deviceLimit, deviceLimit), last = PixelAt(b.y, -deviceLimit, deviceLimit);
            if (first < last)
                shape.edges.push_back({a.x, a.y, (b.x - a.x) / (b.y - a.y), first, last, direction});
        }
    // The order of edges that start on one row changes no span: where they cross that row
    // they are sorted anew, and crossings at one place leave nothing between them.
    std::sort(shape.edges.begin(), shape.edges.end(), [](const ScanEdge& l, const ScanEdge& r) { return l.first < r.first; });
    if (!shape.edges.empty()) {
        shape.top = shape.bottom = shape.edges.front().first + map.origin.y();
        for (const ScanEdge& e : shape.edges) {
            shape.bottom = std::max(shape.bottom, e.last + map.origin.y());
            shape.tallest = std::max(shape.tallest, e.last - e.first);
        }
    }
    return shape;
}

void Scan(const ScanShape& shape, const DeviceMap& map, const QRect& area, ScanScratch& scratch, SpanSink& sink)
{
    if (area.isEmpty())
        return;
    const std::vector<ScanEdge>& edges = shape.edges;
    const int dx = map.origin.x(), dy = map.origin.y();
    // Rows and columns relative to the origin, as the edges are.
    const int top = area.top() - dy, bottom = area.bottom() + 1 - dy;
    const double left = area.left() - dx, right = area.right() + 1 - dx;
    std::vector<std::size_t>& active = scratch.active;
    std::vector<ScanScratch::Crossing>& crossings = scratch.crossings;
    std::vector<Span>& spans = scratch.spans;
    active.clear();
    // An edge that starts more than the tallest edge's rows above ends above the first row.
    std::size_t next = std::size_t(
        std::partition_point(edges.begin(), edges.end(), [&](const ScanEdge& e) { return e.first <= top - shape.tallest; })
        - edges.begin());
    for (; next < edges.size() && edges[next].first <= top; ++next)
        if (edges[next].last > top)
            active.push_back(next);

    for (int y = top; y < bottom; ++y) {
        while (next < edges.size() && edges[next].first == y) {
            assert(next == 0 || edges[next - 1].first <= y);
            active.push_back(next++);
        }
        // Drop the edges that end above this row and find where the others cross it, in one pass.
        crossings.clear();
        std::size_t kept = 0;
        for (std::size_t e : active) {
            const ScanEdge& edge = edges[e];
            if (edge.last <= y)
                continue;
            crossings.push_back({edge.x0 + (y + 0.5 - edge.y0) * edge.slope, edge.direction});
            active[kept++] = e;
        }
        active.resize(kept);
        // Closed polygons cross every row an even number of times.
        assert(crossings.size() % 2 == 0);
        // Few crossings per row, mostly in order from the row before: insertion sort.
        for (std::size_t i = 1; i < crossings.size(); ++i)
            for (std::size_t j = i; j > 0 && crossings[j].x < crossings[j - 1].x; --j)
                std::swap(crossings[j], crossings[j - 1]);

        spans.clear();
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding = shape.rule == FillRule::EvenOdd ? (winding ^ 1) : winding + crossings[i].direction;
            if (winding == 0)
                continue;
            const int from = PixelAt(crossings[i].x, left, right);
            const int to = PixelAt(crossings[i + 1].x, left, right);
            if (from >= to)
                continue;
            // Spans of one winding region that touch are one span.
            if (!spans.empty() && spans.back().x + spans.back().width == from + dx)
                spans.back().width += to - from;
            else
                spans.push_back({from + dx, to - from});
        }
        assert(std::all_of(spans.begin(), spans.end(), [&](const Span& s) {
            return s.width > 0 && s.x >= area.left() && s.x + s.width <= area.right() + 1;
        }));
        sink.Row(y + dy, spans);
    }
}
