#include "raster/Queue.h"

#include "Context_p.h"
#include "Damage_p.h"
#include "Queue_p.h"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace {

// Whether two calls write alike every pixel that both write: calls of one kind in one colour,
// or fills of one texture, which shows the same texel at a pixel whichever shape covers it.
bool WriteAlike(const queued::RectFill& a, const queued::RectFill& b)
{
    return a.color == b.color;
}
bool WriteAlike(const queued::ShapeFill& a, const queued::ShapeFill& b)
{
    return a.texture == b.texture;
}
bool WriteAlike(const queued::LineStroke& a, const queued::LineStroke& b)
{
    return a.color == b.color;
}
bool WriteAlike(const queued::BorderStroke& a, const queued::BorderStroke& b)
{
    return a.color == b.color;
}

} // namespace

QRect RasterQueue::ShapeRows(const ScanShape& shape) const
{
    return shape.edges.empty() ? QRect()
                               : QRect(area.left(), shape.top, area.width(), shape.bottom - shape.top).intersected(area);
}

const std::vector<Run>& RasterQueue::PixelsOf(const Call& call) const
{
    if (call.pixelsIn == area)
        return call.pixels;
    PixelRuns runs;
    if (const auto* r = std::get_if<queued::RectFill>(&call.operation)) {
        runs.Add(r->device.intersected(area));
    } else if (const auto* s = std::get_if<queued::ShapeFill>(&call.operation)) {
        Scan(s->shape, map, ShapeRows(s->shape), context.scan, runs);
    } else if (const auto* l = std::get_if<queued::LineStroke>(&call.operation)) {
        WalkLine(l->x1, l->y1, l->x2, l->y2, l->thickness, map, area, runs);
    } else if (const auto* f = std::get_if<queued::BorderStroke>(&call.operation)) {
        for (int i = 0; i < f->border.count; ++i)
            runs.Add(f->border.parts[i].intersected(area));
    }
    call.pixels = runs.Normalized();
    call.pixelsIn = area;
    return call.pixels;
}

void RasterQueue::AddDifference(const Call& next, const Call& last, PixelRuns& runs) const
{
    const bool alike = next.operation.index() == last.operation.index()
        && std::visit([&](const auto& a) { return WriteAlike(a, std::get<std::decay_t<decltype(a)>>(last.operation)); },
                      next.operation);
    if (alike) {
        runs.Add(Unshared(PixelsOf(next), PixelsOf(last)));
    } else {
        runs.Add(PixelsOf(next));
        runs.Add(PixelsOf(last));
    }
}

namespace {

// A call of each of two queues, or of one of them, the other `none`.
struct Slot {
    std::size_t next, last;
};
constexpr std::size_t none = std::size_t(-1);

// The calls of two queues, `n` and `m` of them, in one order that keeps each queue's: the
// most calls alike in both, in order (`equal`), matched with their likes and left out; of the
// others, those between the same two matched calls paired in turn, and those left over alone.
template <class Equal>
std::vector<Slot> Unmatched(std::size_t n, std::size_t m, Equal equal)
{
    // common[i][j]: the most calls matched from next's i-th and last's j-th on.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j] = equal(i, j) ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<Slot> paired;
    std::vector<std::size_t> nexts, lasts;
    auto pairUp = [&] {
        for (std::size_t k = 0; k < std::max(nexts.size(), lasts.size()); ++k)
            paired.push_back({k < nexts.size() ? nexts[k] : none, k < lasts.size() ? lasts[k] : none});
        nexts.clear();
        lasts.clear();
    };
    for (std::size_t i = 0, j = 0; i < n || j < m;) {
        if (i < n && j < m && equal(i, j) && common[i][j] == common[i + 1][j + 1] + 1) {
            pairUp();
            ++i;
            ++j;
        } else if (j == m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
            nexts.push_back(i++);
        } else {
            lasts.push_back(j++);
        }
    }
    pairUp();
    return paired;
}

} // namespace

QRegion RasterQueue::Damage(const RasterQueue& last) const
{
    if (map != last.map)
        return QRegion(area);
    PixelRuns runs;
    // Pixels of this area that the other does not have show nothing of its picture.
    for (const QRect& r : QRegion(area).subtracted(last.area))
        runs.Add(r);
    // Calls alike at both ends need no comparing to the rest.
    const auto same = [](const Call& a, const Call& b) { return a.operation == b.operation; };
    const std::size_t head =
        std::size_t(std::mismatch(calls.begin(), calls.end(), last.calls.begin(), last.calls.end(), same).first - calls.begin());
    std::size_t tail = 0;
    while (head + tail < calls.size() && head + tail < last.calls.size()
           && same(calls[calls.size() - 1 - tail], last.calls[last.calls.size() - 1 - tail]))
        ++tail;
    const std::size_t n = calls.size() - head - tail, m = last.calls.size() - head - tail;
    const auto equal = [&](std::size_t i, std::size_t j) { return same(calls[head + i], last.calls[head + j]); };
    // Both lie on one map: this queue's scratch serves for the other's calls, and pixels of
    // the other's calls outside this area are no damage of it.
    for (const Slot& s : Unmatched(n, m, equal)) {
        if (s.next != none && s.last != none)
            AddDifference(calls[head + s.next], last.calls[head + s.last], runs);
        else
            runs.Add(PixelsOf(s.next != none ? calls[head + s.next] : last.calls[head + s.last]));
    }
    return DamageRegion(runs.Normalized(), context.tuning.damageRectPixels);
}
