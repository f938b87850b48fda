#include "Damage_p.h"

#include <algorithm>
#include <climits>
#include <cmath>

DamageBands::DamageBands(const QRect& area, int bandRows, int gap)
    : area(area)
    , bandRows(bandRows)
    , gap(gap)
    , bands(area.isEmpty() ? 0 : std::size_t((area.height() + bandRows - 1) / bandRows))
{
}

std::vector<DamageBands::Run>& DamageBands::BandOf(int y)
{
    return bands[std::size_t((y - area.top()) / bandRows)];
}

int DamageBands::BandEnd(int y) const
{
    return area.top() + ((y - area.top()) / bandRows + 1) * bandRows;
}

void DamageBands::Add(int y, int x, int width)
{
    const int from = std::max(x, area.left()), to = std::min(x + width, area.right() + 1);
    if (y < area.top() || y > area.bottom() || from >= to)
        return;
    BandOf(y).push_back({from, to, y, y + 1});
}

void DamageBands::Add(const QRect& rect)
{
    const QRect r = rect.intersected(area);
    if (r.isEmpty())
        return;
    // One run to each band the rectangle crosses.
    for (int y = r.top(); y <= r.bottom();) {
        const int next = std::min(BandEnd(y), r.bottom() + 1);
        BandOf(y).push_back({r.left(), r.right() + 1, y, next});
        y = next;
    }
}

void DamageBands::AddNear(double x1, double y1, double x2, double y2, double reach)
{
    const double top = std::max(std::min(y1, y2) - reach, double(area.top()));
    const double bottom = std::min(std::max(y1, y2) + reach, double(area.bottom() + 1));
    if (top >= bottom)
        return;
    const double left = area.left(), right = area.right() + 1;
    for (int y = int(std::floor(top)); y < bottom;) {
        const int next = std::min(BandEnd(y), int(std::ceil(bottom)));
        // Where the segment comes within reach of rows y <= r < next.
        double from = 0, to = 1;
        if (y2 != y1) {
            from = std::clamp((y - reach - y1) / (y2 - y1), 0.0, 1.0);
            to = std::clamp((next + reach - y1) / (y2 - y1), 0.0, 1.0);
        }
        const double a = x1 + (x2 - x1) * from, b = x1 + (x2 - x1) * to;
        const int l = int(std::floor(std::clamp(std::min(a, b) - reach, left, right)));
        const int r = int(std::ceil(std::clamp(std::max(a, b) + reach, left, right)));
        if (l < r)
            BandOf(y).push_back({l, r, y, next});
        y = next;
    }
}

QRegion DamageBands::Region() const
{
    std::vector<QRect> rects;
    std::vector<Run> runs;
    for (const std::vector<Run>& band : bands) {
        if (band.empty())
            continue;
        runs = band;
        std::sort(runs.begin(), runs.end(), [](const Run& l, const Run& r) { return l.from < r.from; });
        // The rows of all the band's runs, for each of its rectangles: a region keeps the
        // rectangles of one band whole only when they span the same rows.
        int top = runs.front().top, bottom = runs.front().bottom;
        for (const Run& run : runs) {
            top = std::min(top, run.top);
            bottom = std::max(bottom, run.bottom);
        }
        int from = runs.front().from, to = runs.front().to;
        for (const Run& run : runs) {
            if (run.from > to + gap) {
                rects.emplace_back(from, top, to - from, bottom - top);
                from = run.from;
            }
            to = std::max(to, run.to);
        }
        rects.emplace_back(from, top, to - from, bottom - top);
    }
    // Bands in order, apart, each of rectangles apart and in order, alike in rows: what a
    // region holds.
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

void DamageSink::Row(int y, std::span<const Span> spans)
{
    for (const Span& s : spans)
        bands.Add(y, s.x, s.width);
}

void DamageSink::Block(int x, int y, int width, int height)
{
    bands.Add(QRect(x, y, width, height));
}

void RowSpans::Row(int y, std::span<const Span> row)
{
    Q_ASSERT(y == top + int(rowStart.size()));
    rowStart.push_back(spans.size());
    spans.insert(spans.end(), row.begin(), row.end());
}

std::span<const Span> RowSpans::At(int y) const
{
    const std::size_t i = std::size_t(y - top);
    if (y < top || i >= rowStart.size())
        return {};
    const std::size_t end = i + 1 < rowStart.size() ? rowStart[i + 1] : spans.size();
    return {spans.data() + rowStart[i], end - rowStart[i]};
}

void UnsharedSpansSink::Row(int y, std::span<const Span> spans)
{
    // Both rows' span ends in order: between two ends, a pixel lies in one row's spans, in
    // both or in neither.
    const std::span<const Span> kept = other.At(y);
    std::size_t i = 0, j = 0;
    bool inKept = false, inHanded = false;
    int at = 0;
    auto end = [](const Span& s, bool inside) { return inside ? s.x + s.width : s.x; };
    while (i < kept.size() || j < spans.size()) {
        const int a = i < kept.size() ? end(kept[i], inKept) : INT_MAX;
        const int b = j < spans.size() ? end(spans[j], inHanded) : INT_MAX;
        const int x = std::min(a, b);
        if (inKept != inHanded && x > at)
            bands.Add(y, at, x - at);
        if (a == x) {
            inKept = !inKept;
            i += !inKept;
        }
        if (b == x) {
            inHanded = !inHanded;
            j += !inHanded;
        }
        at = x;
    }
}
