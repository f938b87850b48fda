#include "Raster.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

struct Crossing {
    double x;
    int direction;
    bool operator<(const Crossing& other) const { return x < other.x; }
};

// A run of one 32-bit value: wmemset is the C library's vectorised 32-bit fill, faster
// here than QPainter's and than a plain loop, and wchar_t is 32 bits on this platform; but
// for the few pixels of a column or a frame's side its call costs more than the stores.
static_assert(sizeof(wchar_t) == sizeof(quint32));
void Fill(quint32* dest, int count, quint32 value)
{
    if (count <= 8) {
        for (int i = 0; i < count; ++i)
            dest[i] = value;
        return;
    }
    std::wmemset(reinterpret_cast<wchar_t*>(dest), wchar_t(value), size_t(count));
}

int Wrap(int v, int n)
{
    const int m = v % n;
    return m < 0 ? m + n : m;
}

// The first pixel whose centre is at or past v, within [low, high]. Without a library
// call for the ceiling: this runs for every span of every row.
int PixelAt(double v, double low, double high)
{
    const double c = std::clamp(v - 0.5, low, high);
    const int t = int(c);
    return t + (c > t);
}

void CopyRow(quint32* dest, const quint32* texture, int width, int from, int to)
{
    int tx = Wrap(from, width);
    for (int x = from; x < to;) {
        const int run = std::min(width - tx, to - x);
        std::memcpy(dest + x, texture + tx, size_t(run) * sizeof(quint32));
        x += run;
        tx = 0;
    }
}

// The texture repeated side by side at least `width` pixels wide, so that a span is one
// copy rather than one per repeat: with a narrow texture the copies' own cost dominates.
// Kept from paint to paint; none when it would take more than a few megabytes.
const QImage* WideTexture(const QImage& texture, int width)
{
    constexpr qsizetype limit = 4 << 20;
    static QImage wide;
    static qint64 key = 0;
    const int repeats = (width + texture.width() - 1) / texture.width() + 1;
    if (qsizetype(repeats) * texture.width() * texture.height() * 4 > limit)
        return nullptr;
    if (wide.isNull() || key != texture.cacheKey() || wide.width() < repeats * texture.width()) {
        wide = QImage(repeats * texture.width(), texture.height(), texture.format());
        if (wide.isNull())
            return nullptr;
        for (int y = 0; y < texture.height(); ++y)
            CopyRow(reinterpret_cast<quint32*>(wide.scanLine(y)), reinterpret_cast<const quint32*>(texture.constScanLine(y)),
                    texture.width(), 0, wide.width());
        key = texture.cacheKey();
    }
    return &wide;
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

} // namespace

bool CanFillTiled(const QImage& image, const QImage& texture)
{
    const QImage::Format t = texture.format(), d = image.format();
    const bool opaque = t == QImage::Format_RGB32;
    if (!opaque && t != QImage::Format_ARGB32_Premultiplied)
        return false;
    return d == QImage::Format_RGB32 || d == QImage::Format_ARGB32_Premultiplied
        || (d == QImage::Format_ARGB32 && opaque);
}

bool PlainImageTarget(QPainter& painter, SpanTarget& target)
{
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || painter.hasClipping() || painter.opacity() != 1
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform t = painter.deviceTransform();
    if (image->devicePixelRatio() != 1 || t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx())
        || t.dy() != std::floor(t.dy()))
        return false;
    const QRegion system = engine->systemClip();
    if (system.rectCount() > 1)
        return false;
    target = {image, QPoint(int(t.dx()), int(t.dy())), system.isEmpty() ? image->rect() : system.boundingRect()};
    return true;
}

void FillRect(const SpanTarget& target, const QRect& rect, quint32 color)
{
    QImage& image = *target.image;
    const QRect area = rect.translated(target.offset).intersected(target.clip).intersected(image.rect());
    if (area.isEmpty())
        return;
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = area.top(); y <= area.bottom(); ++y)
        Fill(reinterpret_cast<quint32*>(bits + y * stride) + area.left(), area.width(), color);
}

ScanEdges MakeScanEdges(const SpanTarget& target, const Path& path)
{
    ScanEdges shape;
    shape.rule = path.fillRule;
    const QRect area = target.image ? target.clip.intersected(target.image->rect()).translated(-target.offset) : QRect();
    if (area.isEmpty())
        return shape;
    shape.edges.reserve(path.points.size());
    for (const Figure& figure : Figures(path))
        for (std::size_t i = figure.first; i <= figure.last; ++i) {
            const TGPPointF& p = path.points[i];
            const TGPPointF& q = path.points[i == figure.last ? figure.first : i + 1];
            const int direction = p.Y < q.Y ? 1 : -1;
            const TGPPointF& a = direction > 0 ? p : q;
            const TGPPointF& b = direction > 0 ? q : p;
            const int first = PixelAt(a.Y, area.top(), area.bottom() + 1);
            const int last = PixelAt(b.Y, area.top(), area.bottom() + 1);
            if (first < last)
                shape.edges.push_back({a.X, a.Y, (double(b.X) - a.X) / (double(b.Y) - a.Y), first, last, direction});
        }
    std::sort(shape.edges.begin(), shape.edges.end(),
              [](const ScanEdges::Edge& l, const ScanEdges::Edge& r) { return l.first < r.first; });
    return shape;
}

bool FillTiled(const SpanTarget& target, const ScanEdges& shape, const QImage& texture, const SolidFill* beneath)
{
    if (!target.image || texture.isNull() || !CanFillTiled(*target.image, texture))
        return false;
    const bool opaque = texture.format() == QImage::Format_RGB32;
    // What is blended needs its background whole first.
    if (beneath && !opaque) {
        FillRect(target, beneath->rect, beneath->color);
        beneath = nullptr;
    }
    QImage& image = *target.image;
    // The writable rows and columns, in logical coordinates.
    const QRect area = target.clip.intersected(image.rect()).translated(-target.offset);
    const QRect face = beneath ? beneath->rect.intersected(area) : QRect();
    const std::vector<ScanEdges::Edge>& edges = shape.edges;
    if (area.isEmpty() || (edges.empty() && face.isEmpty()))
        return true;

    // Scratch space kept from paint to paint.
    static std::vector<Crossing> crossings;
    static std::vector<std::size_t> active;
    const int top = std::max(area.top(), std::min(edges.empty() ? INT_MAX : edges.front().first,
                                                  face.isEmpty() ? INT_MAX : face.top()));
    std::size_t next = 0;
    active.clear();
    for (; next < edges.size() && edges[next].first <= top; ++next)
        if (edges[next].last > top)
            active.push_back(next);

    const int tw = texture.width(), th = texture.height();
    const QImage* wide = opaque && tw < 256 ? WideTexture(texture, area.width()) : nullptr;
    const double left = area.left(), right = area.right() + 1;
    // QImage::scanLine() checks for sharing at every call; take the pixels once.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const uchar* const textureBits = texture.constBits();
    const uchar* const wideBits = wide ? wide->constBits() : nullptr;
    const qsizetype textureStride = texture.bytesPerLine(), wideStride = wide ? wide->bytesPerLine() : 0;
    // ty follows y modulo the texture's height, without a division per row.
    for (int y = top, ty = Wrap(y, th); y <= area.bottom(); ++y, ty = ty + 1 == th ? 0 : ty + 1) {
        while (next < edges.size() && edges[next].first == y)
            active.push_back(next++);
        std::size_t kept = 0;
        for (std::size_t e : active)
            if (edges[e].last > y)
                active[kept++] = e;
        active.resize(kept);
        if (active.empty() && next == edges.size() && y > face.bottom())
            break;
        crossings.clear();
        for (std::size_t e : active) {
            const ScanEdges::Edge& edge = edges[e];
            crossings.push_back({edge.x0 + (y + 0.5 - edge.y0) * edge.slope, edge.direction});
        }
        // Few crossings per row, mostly in order from the row before: insertion sort.
        for (std::size_t i = 1; i < crossings.size(); ++i)
            for (std::size_t j = i; j > 0 && crossings[j] < crossings[j - 1]; --j)
                std::swap(crossings[j], crossings[j - 1]);

        auto* dest = reinterpret_cast<quint32*>(bits + (y + target.offset.y()) * stride) + target.offset.x();
        const auto* row = reinterpret_cast<const quint32*>(textureBits + ty * textureStride);
        const auto* wideRow = wide ? reinterpret_cast<const quint32*>(wideBits + ty * wideStride) : nullptr;
        // The face of this row, written up to each span and resumed after it.
        const bool onFace = y >= face.top() && y <= face.bottom();
        int faceFrom = face.left();
        auto faceUpTo = [&](int x) {
            const int end = std::min(x, face.right() + 1);
            if (onFace && end > faceFrom)
                Fill(dest + faceFrom, end - faceFrom, beneath->color);
        };
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding = shape.rule == FillRule::EvenOdd ? (winding ^ 1) : winding + crossings[i].direction;
            if (winding == 0)
                continue;
            const int from = PixelAt(crossings[i].x, left, right);
            const int to = PixelAt(crossings[i + 1].x, left, right);
            if (from >= to)
                continue;
            faceUpTo(from);
            faceFrom = std::max(faceFrom, to);
            if (wideRow)
                std::memcpy(dest + from, wideRow + Wrap(from, tw), size_t(to - from) * sizeof(quint32));
            else
                (opaque ? CopyRow : BlendRow)(dest, row, tw, from, to);
        }
        faceUpTo(face.right() + 1);
    }
    return true;
}

void DrawThinLine(const SpanTarget& target, double x1, double y1, double x2, double y2, quint32 color)
{
    QImage& image = *target.image;
    const QRect area = target.clip.intersected(image.rect()).translated(-target.offset);
    if (area.isEmpty())
        return;
    const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
    // Walk the major axis as u, with v across it.
    double u1 = steep ? y1 : x1, u2 = steep ? y2 : x2, v1 = steep ? x1 : y1, v2 = steep ? x2 : y2;
    if (u1 > u2) {
        std::swap(u1, u2);
        std::swap(v1, v2);
    }
    const double uLow = steep ? area.top() : area.left(), uHigh = (steep ? area.bottom() : area.right()) + 1;
    const double vLow = steep ? area.left() : area.top(), vHigh = (steep ? area.right() : area.bottom()) + 1;
    int first = PixelAt(u1, uLow, uHigh);
    int last = PixelAt(u2, uLow, uHigh);
    const double slope = u2 > u1 ? (v2 - v1) / (u2 - u1) : 0;
    // Where the line is within the clip across its axis, give or take two pixels: a band
    // of rows leaves a flat line few columns. Only for ends within 2^24, where this is
    // exact to far less than a pixel.
    constexpr double near = 1 << 24;
    if (slope == 0) {
        if (v1 < vLow || v1 >= vHigh)
            return;
    } else if (std::max({std::abs(u1), std::abs(u2), std::abs(v1), std::abs(v2)}) <= near) {
        const double a = u1 + (vLow - v1) / slope, b = u1 + (vHigh - v1) / slope;
        first = std::max(first, int(std::clamp(std::min(a, b) - 2, double(first), double(last))));
        last = std::min(last, int(std::clamp(std::max(a, b) + 2, double(first), double(last))));
    }
    // QImage::scanLine() checks for sharing at every call; take the pixels once.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    if (slope == 0 && first < last) {
        // Upright, as every outline is at first: v1 itself is the row or column throughout.
        const int across = int(std::floor(v1));
        if (!steep) {
            Fill(reinterpret_cast<quint32*>(bits + (across + target.offset.y()) * stride) + first + target.offset.x(),
                 last - first, color);
        } else {
            for (int u = first; u < last; ++u)
                reinterpret_cast<quint32*>(bits + (u + target.offset.y()) * stride)[across + target.offset.x()] = color;
        }
        return;
    }
    for (int u = first; u < last; ++u) {
        const double v = v1 + (u + 0.5 - u1) * slope;
        if (v < vLow || v >= vHigh)
            continue;
        // Floor without a library call; v is within the image here.
        const int across = int(v) - (v < int(v));
        const int x = steep ? across : u, y = steep ? u : across;
        reinterpret_cast<quint32*>(bits + (y + target.offset.y()) * stride)[x + target.offset.x()] = color;
    }
}
