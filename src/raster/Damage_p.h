// Where two queues' pictures may differ, their damage, as runs of device pixels row by row:
// the pixels each call writes, the pixels that only one of two calls writing alike writes,
// and the rectangles a repaint takes them in.
#pragma once

#include "Scan_p.h"

#include <QRegion>

#include <span>
#include <vector>

// Columns from <= c < to of row y.
struct Run {
    int y = 0, from = 0, to = 0;
    bool operator==(const Run&) const = default;
};

// Runs of device pixels as they are handed, in any order and overlapping; Normalized() sorts
// them by row, then column, and merges those that overlap or touch.
class PixelRuns final : public SpanSink {
public:
    void Row(int y, std::span<const Span> spans) override;
    void Block(int x, int y, int width, int height) override;
    void Add(const QRect& rect) { Block(rect.left(), rect.top(), rect.width(), rect.height()); }
    void Add(std::span<const Run> more);
    const std::vector<Run>& Normalized();

private:
    std::vector<Run> runs;
    bool normal = true;
};

// The pixels of exactly one of two normalized lists of runs, normalized.
std::vector<Run> Unshared(std::span<const Run> a, std::span<const Run> b);

// Rectangles that hold the normalized runs, as few as the pixels they add are worth: each
// costs a repaint, and its flush to the screen, as much as `rectPixels` pixels do
// (RasterTuning::damageRectPixels). They lie in bands of rows, as a region holds them, each
// band a rectangle for each group of its runs' columns, those less than `rectPixels` pixels
// of band apart grouped. A band grows by the next row that holds runs while that lowers its
// cost for each row that holds runs; so a steep edge makes a tall band, a slanting one bands
// about as tall as their rectangles are wide, and rows far apart bands of their own. With
// `rectPixels` 0, exactly the runs' pixels.
QRegion DamageRegion(std::span<const Run> runs, int rectPixels);
