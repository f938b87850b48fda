#include "Damage_p.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <numeric>

void PixelRuns::Row(int y, std::span<const Span> spans)
{
    for (const Span& s : spans)
        runs.push_back({y, s.x, s.x + s.width});
    normal = false;
}

void PixelRuns::Block(int x, int y, int width, int height)
{
    if (width <= 0)
        return;
    for (int r = y; r < y + height; ++r)
        runs.push_back({r, x, x + width});
    normal = false;
}

void PixelRuns::Add(std::span<const Run> more)
{
    runs.insert(runs.end(), more.begin(), more.end());
    normal = false;
}

const std::vector<Run>& PixelRuns::Normalized()
{
    if (normal)
        return runs;
    const auto before = [](const Run& l, const Run& r) { return l.y != r.y ? l.y < r.y : l.from < r.from; };
    if (!std::is_sorted(runs.begin(), runs.end(), before)) {
        // By row first, counting each row's runs: far more runs than rows, and few runs a row.
        const auto [low, high] =
            std::minmax_element(runs.begin(), runs.end(), [](const Run& l, const Run& r) { return l.y < r.y; });
        const int top = low->y;
        std::vector<std::size_t> start(std::size_t(high->y - top) + 2, 0);
        for (const Run& run : runs)
            ++start[std::size_t(run.y - top) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        std::vector<Run> sorted(runs.size());
        for (const Run& run : runs)
            sorted[start[std::size_t(run.y - top)]++] = run;
        runs.swap(sorted);
        // Each row's runs by column: a few, mostly in order.
        for (std::size_t i = 1; i < runs.size(); ++i)
            for (std::size_t j = i; j > 0 && before(runs[j], runs[j - 1]); --j)
                std::swap(runs[j], runs[j - 1]);
    }
    std::size_t kept = 0;
    for (const Run& run : runs) {
        if (kept > 0 && runs[kept - 1].y == run.y && run.from <= runs[kept - 1].to)
            runs[kept - 1].to = std::max(runs[kept - 1].to, run.to);
        else
            runs[kept++] = run;
    }
    runs.resize(kept);
    normal = true;
    return runs;
}

namespace {

// Appends the pixels of exactly one of two sorted, disjoint lists of runs of one row.
void AddUnshared(std::span<const Run> a, std::span<const Run> b, std::vector<Run>& out)
{
    const int y = !a.empty() ? a.front().y : !b.empty() ? b.front().y : 0;
    // Both rows' run ends in order: between two ends, a pixel lies in one row's runs, in both
    // or in neither.
    std::size_t i = 0, j = 0;
    bool inA = false, inB = false;
    int at = 0;
    auto end = [](const Run& r, bool inside) { return inside ? r.to : r.from; };
    while (i < a.size() || j < b.size()) {
        const int ea = i < a.size() ? end(a[i], inA) : INT_MAX;
        const int eb = j < b.size() ? end(b[j], inB) : INT_MAX;
        const int x = std::min(ea, eb);
        if (inA != inB && x > at) {
            if (!out.empty() && out.back().y == y && out.back().to == at)
                out.back().to = x;
            else
                out.push_back({y, at, x});
        }
        if (ea == x) {
            inA = !inA;
            i += !inA;
        }
        if (eb == x) {
            inB = !inB;
            j += !inB;
        }
        at = x;
    }
}

} // namespace

std::vector<Run> Unshared(std::span<const Run> a, std::span<const Run> b)
{
    std::vector<Run> out;
    auto rowOf = [](std::span<const Run> runs, std::size_t from, int y) {
        std::size_t to = from;
        while (to < runs.size() && runs[to].y == y)
            ++to;
        return to;
    };
    for (std::size_t i = 0, j = 0; i < a.size() || j < b.size();) {
        const int y = std::min(i < a.size() ? a[i].y : INT_MAX, j < b.size() ? b[j].y : INT_MAX);
        const std::size_t ia = rowOf(a, i, y), jb = rowOf(b, j, y);
        AddUnshared(a.subspan(i, ia - i), b.subspan(j, jb - j), out);
        i = ia;
        j = jb;
    }
    return out;
}

namespace {

struct Columns {
    int from, to;
};

// The union of sorted, disjoint columns and a row's runs, sorted and disjoint.
void Unite(const std::vector<Columns>& columns, std::span<const Run> row, std::vector<Columns>& out)
{
    out.clear();
    std::size_t i = 0, j = 0;
    while (i < columns.size() || j < row.size()) {
        const bool fromColumns = j == row.size() || (i < columns.size() && columns[i].from <= row[j].from);
        const Columns next = fromColumns ? columns[i++] : Columns{row[j].from, row[j++].to};
        if (!out.empty() && next.from <= out.back().to)
            out.back().to = std::max(out.back().to, next.to);
        else
            out.push_back(next);
    }
}

// Calls `group` with each group of a band's columns, `rows` rows tall, those less than
// `rectPixels` pixels of band apart grouped.
template <class Group>
void Groups(const std::vector<Columns>& columns, int rows, int rectPixels, Group group)
{
    for (std::size_t i = 0; i < columns.size();) {
        const int from = columns[i].from;
        int to = columns[i].to;
        for (++i; i < columns.size() && double(columns[i].from - to) * rows < rectPixels; ++i)
            to = columns[i].to;
        group(from, to);
    }
}

// The cost of the rectangles of Groups, in pixels: each gap between two columns costs its
// pixels where they are grouped, a rectangle where not.
double Cost(const std::vector<Columns>& columns, int rows, int rectPixels)
{
    if (columns.empty())
        return 0;
    double cost = rectPixels, width = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        width += columns[i].to - columns[i].from;
        if (i > 0)
            cost += std::min(double(rectPixels), double(columns[i].from - columns[i - 1].to) * rows);
    }
    return cost + width * rows;
}

} // namespace

namespace {

// Whether every run of the row lies within one of the columns.
bool Holds(const std::vector<Columns>& columns, std::span<const Run> row)
{
    std::size_t c = 0;
    for (const Run& run : row) {
        while (c < columns.size() && columns[c].to < run.to)
            ++c;
        if (c == columns.size() || columns[c].from > run.from)
            return false;
    }
    return true;
}

} // namespace

namespace {

// What QRegion::setRects requires of the rectangles it takes as they are, y-x banded: in
// bands of one top and one height, each band below the one before; within a band, left to
// right with a gap between each two.
[[maybe_unused]] bool Banded(std::span<const QRect> rects)
{
    for (std::size_t i = 1; i < rects.size(); ++i) {
        const QRect &before = rects[i - 1], &r = rects[i];
        const bool sameBand = r.top() == before.top() && r.bottom() == before.bottom() && r.left() > before.right() + 1;
        if (!sameBand && r.top() <= before.bottom())
            return false;
    }
    return std::all_of(rects.begin(), rects.end(), [](const QRect& r) { return !r.isEmpty(); });
}

} // namespace

QRegion DamageRegion(std::span<const Run> runs, int rectPixels)
{
    std::vector<QRect> rects;
    std::vector<Columns> columns, grown;
    std::vector<QRect> band;
    std::size_t bandStart = 0; // the first of the last band's rectangles
    for (std::size_t i = 0; i < runs.size();) {
        const int top = runs[i].y;
        columns.clear();
        int rows = 0, filled = 0; // rows, and rows that hold runs
        double cost = 0;          // of the band, once known
        bool known = true;
        while (i < runs.size()) {
            std::size_t rowEnd = i;
            while (rowEnd < runs.size() && runs[rowEnd].y == runs[i].y)
                ++rowEnd;
            const std::span<const Run> row = runs.subspan(i, rowEnd - i);
            const int grownRows = runs[i].y - top + 1;
            // The row right below, within the columns, lowers the cost a row of a band that
            // rectangles cost anything for: only their heights grow.
            if (rectPixels > 0 && filled > 0 && grownRows == rows + 1 && Holds(columns, row)) {
                known = false;
            } else {
                Unite(columns, row, grown);
                const double grownCost = Cost(grown, grownRows, rectPixels);
                if (!known)
                    cost = Cost(columns, rows, rectPixels);
                if (filled > 0 && grownCost * filled >= cost * (filled + 1))
                    break;
                columns.swap(grown);
                cost = grownCost;
                known = true;
            }
            rows = grownRows;
            ++filled;
            i = rowEnd;
        }
        // A band alike in columns to the one right above it continues it, as a region keeps
        // them.
        band.clear();
        Groups(columns, rows, rectPixels, [&](int from, int to) { band.emplace_back(from, top, to - from, rows); });
        const auto sameColumns = [](const QRect& l, const QRect& r) { return l.left() == r.left() && l.right() == r.right(); };
        const auto above = rects.begin() + std::ptrdiff_t(bandStart);
        const bool continues = bandStart < rects.size() && rects[bandStart].bottom() + 1 == top
            && std::equal(band.begin(), band.end(), above, rects.end(), sameColumns);
        if (continues) {
            for (auto r = above; r != rects.end(); ++r)
                r->setBottom(top + rows - 1);
        } else {
            bandStart = rects.size();
            rects.insert(rects.end(), band.begin(), band.end());
        }
    }
    assert(Banded(rects));
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}
