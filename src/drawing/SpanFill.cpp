/*
 * Fills polygons with a repeated texture, straight into the pixels of a 32-bit image. FillTiled
 * turns the polygons' sides into edges sorted by first scanline, then walks down the rows with a
 * list of the edges active there, sorts their crossings and fills the spans that the fill rule
 * puts inside. Geometry stays in logical coordinates; the target's offset is added only on
 * reaching the image's pixels.
 */
#include "SpanFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct Edge {
    double x0, y0, slope;
    // Half-open, so a side ending at a vertex and one going on down from it never both cross a
    // row.
    int first, last;  // scanlines first <= y < last
    int direction;
};

struct Crossing {
    double x;
    int direction;
    bool operator<(const Crossing& other) const { return x < other.x; }
};

// The remainder takes the sign of v; moving it up keeps the tiling unbroken across zero: Wrap(-3,
// 8) is 5.
int Wrap(int v, int n)
{
    const int m = v % n;
    return m < 0 ? m + n : m;
}

// The first scanline whose centre is at or below y, within [low, high].
int ScanlineAt(double y, int low, int high)
{
    return int(std::clamp(std::ceil(y - 0.5), double(low), double(high)));
}

void CopyRow(quint32* dest, const quint32* texture, int width, int from, int to)
{
    int tx = Wrap(from, width);
    for (int x = from; x < to;) {
        // With width 8, from 6 to 20 is copied as runs of 2, 8 and 4.
        const int run = std::min(width - tx, to - x);
        std::memcpy(dest + x, texture + tx, size_t(run) * sizeof(quint32));
        x += run;
        tx = 0;
    }
}

void BlendRow(quint32* dest, const quint32* texture, int width, int from, int to)
{
    int tx = Wrap(from, width);
    for (int x = from; x < to; ++x) {
        const quint32 s = texture[tx];
        const quint32 alpha = s >> 24;
        if (alpha == 255) {
            dest[x] = s;
        } else if (alpha != 0) {
            // Premultiplied "over": each channel times (255 - alpha) / 255, rounded as QPainter does.
            const quint32 d = dest[x], keep = 255 - alpha;
            // Two channels per word, each with 8 spare bits above it to hold its product.
            quint32 rb = (d & 0xFF00FF) * keep;
            rb = ((rb + ((rb >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
            quint32 ag = ((d >> 8) & 0xFF00FF) * keep;
            ag = (ag + ((ag >> 8) & 0xFF00FF) + 0x800080) & 0xFF00FF00;
            dest[x] = s + rb + ag;
        }
        if (++tx == width)
            tx = 0;
    }
}

bool Supported(const QImage& image, const QImage& texture)
{
    const QImage::Format t = texture.format(), d = image.format();
    const bool opaque = t == QImage::Format_RGB32;
    if (!opaque && t != QImage::Format_ARGB32_Premultiplied)
        return false;
    return d == QImage::Format_RGB32 || d == QImage::Format_ARGB32_Premultiplied
        || (d == QImage::Format_ARGB32 && opaque);
}

} // namespace

bool FillTiled(const SpanTarget& target, const std::vector<std::vector<QPointF>>& polygons, FillRule rule,
               const QImage& texture)
{
    // False means nothing was drawn; an empty area or shape still returns true.
    if (!target.image || texture.isNull() || !Supported(*target.image, texture))
        return false;
    QImage& image = *target.image;
    // The writable rows and columns, in logical coordinates.
    const QRect area = target.clip.intersected(image.rect()).translated(-target.offset);
    if (area.isEmpty())
        return true;

    // Scratch space kept from paint to paint.
    static std::vector<Edge> edges;
    // Static, so calls must not overlap.
    static std::vector<Crossing> crossings;
    edges.clear();
    for (const std::vector<QPointF>& polygon : polygons)
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            QPointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            const int direction = a.y() < b.y() ? 1 : -1;
            if (direction < 0)
                std::swap(a, b);
            const int first = ScanlineAt(a.y(), area.top(), area.bottom() + 1);
            const int last = ScanlineAt(b.y(), area.top(), area.bottom() + 1);
            // Drops level sides and those between two row centres, so the slope never divides by
            // zero.
            if (first < last)
                edges.push_back({a.x(), a.y(), (b.x() - a.x()) / (b.y() - a.y()), first, last, direction});
        }
    if (edges.empty())
        return true;
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.first < r.first; });

    const bool opaque = texture.format() == QImage::Format_RGB32;
    const int tw = texture.width(), th = texture.height();
    const double left = area.left(), right = area.right() + 1;
    std::size_t next = 0;
    std::vector<std::size_t> active;
    active.reserve(16);
    for (int y = edges.front().first; y <= area.bottom(); ++y) {
        while (next < edges.size() && edges[next].first == y)
            active.push_back(next++);
        std::erase_if(active, [&](std::size_t e) { return edges[e].last <= y; });
        if (active.empty()) {
            if (next == edges.size())
                break;
            continue;
        }
        crossings.clear();
        for (std::size_t e : active) {
            const Edge& edge = edges[e];
            // Taken from the edge's unclipped start, so no error builds up row by row: from (0, 0)
            // with slope 2, row 3 is crossed at 7.
            crossings.push_back({edge.x0 + (y + 0.5 - edge.y0) * edge.slope, edge.direction});
        }
        std::sort(crossings.begin(), crossings.end());

        auto* dest = reinterpret_cast<quint32*>(image.scanLine(y + target.offset.y())) + target.offset.x();
        const auto* row = reinterpret_cast<const quint32*>(texture.constScanLine(Wrap(y, th)));
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            // Directions 1, 1, -1, -1 give windings 1, 2, 1 and fill all three spans; even-odd
            // gives 1, 0, 1 and leaves the middle one.
            winding = rule == FillRule::EvenOdd ? (winding ^ 1) : winding + crossings[i].direction;
            if (winding == 0)
                continue;
            // Both ends round alike, so neighbouring spans neither overlap nor leave a gap.
            const int from = int(std::clamp(std::ceil(crossings[i].x - 0.5), left, right));
            const int to = int(std::clamp(std::ceil(crossings[i + 1].x - 0.5), left, right));
            if (from < to)
                (opaque ? CopyRow : BlendRow)(dest, row, tw, from, to);
        }
    }
    return true;
}
