// Where two queues' pictures may differ (their damage), gathered as runs of device pixels row by row
// and handed back as a few rectangles to a band of rows, each over the rows of all the
// band's runs: runs on one band that lie close merge into the rectangle around them, so
// that a repaint and its flush to the screen go in few pieces.
#pragma once

#include "Scan_p.h"

#include <QRegion>

#include <vector>

class DamageBands {
public:
    // Runs within `area`, device pixels; bands of `bandRows` rows, runs on one merged where
    // fewer than `gap` pixels lie between them (RasterTuning::damageRows, damageGap).
    DamageBands(const QRect& area, int bandRows, int gap);

    // Columns x <= c < x + width of row y, held to the area.
    void Add(int y, int x, int width);
    // Every pixel of `rect`, held to the area.
    void Add(const QRect& rect);
    // Every pixel within `reach` of the segment from (x1, y1) to (x2, y2), device pixels,
    // held to the area: on each band, the box of the segment's part that comes so near.
    void AddNear(double x1, double y1, double x2, double y2, double reach);
    QRegion Region() const;

private:
    struct Run {
        int from, to;    // columns from <= c < to
        int top, bottom; // rows top <= r < bottom
    };
    // The runs of the band that holds row y, within the area, and the row past that band.
    std::vector<Run>& BandOf(int y);
    int BandEnd(int y) const;

    QRect area;
    int bandRows, gap;
    std::vector<std::vector<Run>> bands; // from the area's top
};

// Adds every span and block it is handed.
class DamageSink final : public SpanSink {
public:
    explicit DamageSink(DamageBands& bands)
        : bands(bands)
    {
    }
    void Row(int y, std::span<const Span> spans) override;
    void Block(int x, int y, int width, int height) override;

private:
    DamageBands& bands;
};

// The spans of each row a scan hands it, kept for another scan of the same rows to compare
// with (UnsharedSpansSink).
class RowSpans final : public SpanSink {
public:
    explicit RowSpans(int top)
        : top(top)
    {
    }
    void Row(int y, std::span<const Span> row) override;
    std::span<const Span> At(int y) const;

private:
    int top;
    std::vector<Span> spans;
    std::vector<std::size_t> rowStart; // into spans, one per row from `top`, and one past the last
};

// Adds the pixels that lie in the spans it is handed or in those `other` kept for the row,
// not both: where two shapes filled alike differ. It must be handed the rows `other` was.
class UnsharedSpansSink final : public SpanSink {
public:
    UnsharedSpansSink(const RowSpans& other, DamageBands& bands)
        : other(other)
        , bands(bands)
    {
    }
    void Row(int y, std::span<const Span> spans) override;

private:
    const RowSpans& other;
    DamageBands& bands;
};
