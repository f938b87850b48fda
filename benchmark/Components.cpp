/*
 * Times the raster's drawing and copying with settings forced one at a time, and prints a table
 * for each group. Picture supplies one fixed scene; TimeTunings draws it with each RasterTuning it
 * is given and returns the times in that same order, which the callers' columns rely on. Copies
 * leaves the scene aside and times bare row copies, while Stores, Sources and Bands each alter a
 * single field in copies of this machine's tuning. MeasureRepaintRectangles is separate from
 * MeasureComponents: it renders a queue recorded once on different regions, and returns costs
 * besides printing them.
 */
#include "Components.h"

#include "Squares.h"
#include "Timing.h"

#include "Pixels_p.h"
#include "Sinks_p.h"
#include "geometry/Flatten.h"
#include "raster/Queue.h"

#include <QImage>

#include <cstdio>
#include <limits>
#include <vector>

namespace {

constexpr int rounds = 21;

// Within a row the first 256 columns all differ in red, since 67 is odd, and blue changes in
// blocks of 8 by 6 pixels. Pixel (8, 6), for example, has red 536 % 256 = 24 and blue (1 ^ 1) * 29
// = 0.
QImage Texture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 67) % 256, (y * 151 + 40) % 256, ((x / 8) ^ (y / 6)) * 29 % 256));
    return image;
}

// The panel's first paint, a picture of `size` logical pixels: its face, the ellipse laid
// out at half its size, the outline and the handles.
struct Picture {
    QSize size;
    double ratio;
    Polygons ellipse;
    QRectF layout;
    QImage texture;

    Picture(QSize size, double ratio, QImage texture)
        : size(size)
        , ratio(ratio)
        , texture(std::move(texture))
    {
        // Integer halving drops fractions twice: 859x567 gives hw 429 and hh 283, so the layout is
        // 429x283 at (214, 141).
        const int hw = size.width() / 2, hh = size.height() / 2;
        layout = QRectF(hw / 2, hh / 2, hw, hh);
        Path path;
        AddEllipse(path, hw / 2, hh / 2, hw, hh);
        // Flattened once here, so the timed draws leave this work out.
        ellipse = FlattenPath(path, 0.25);
    }

    void Draw(QImage& surface, RasterContext& context) const
    {
        // The queue is new on each call, so a timed draw covers recording as well as rendering.
        // The context is the caller's and carries over from one draw to the next.
        RasterQueue queue(MakeDeviceMap(ratio, {}), surface.rect(), context);
        Record(queue);
        queue.Render(surface, surface.rect());
    }
    void Record(RasterQueue& queue) const
    {
        // The opaque face comes first and spans the whole picture: surfaces start uninitialised
        // and are drawn on again in later rounds.
        queue.FillRect(0, 0, size.width(), size.height(), 0xFFFFFFFF);
        queue.FillShape(ellipse, FillRule::EvenOdd, texture);
        const QPointF c[4] = {layout.topLeft(), layout.topRight(), layout.bottomRight(), layout.bottomLeft()};
        // Side i runs from corner i to the next one clockwise; % 4 leads the last side from the
        // bottom left back to the top left. Taking 3 off both coordinates centres the 6x6 handle
        // on its corner.
        for (int i = 0; i < 4; ++i) {
            queue.StrokeLine(c[i].x(), c[i].y(), c[(i + 1) % 4].x(), c[(i + 1) % 4].y(), queue.Map().Thickness(1), 0xFF000000);
            queue.StrokeBorder(c[i].x() - 3, c[i].y() - 3, 6, 6, queue.Map().Thickness(2), 0xFF000000);
        }
    }
};

// Times the picture drawn with each tuning in turn, each onto a surface of its own.
std::vector<double> TimeTunings(const Picture& picture, const std::vector<RasterTuning>& tunings)
{
    // Both vectors are filled before a run is timed, and must live until Interleave returns,
    // because the runs reach into them by reference and index.
    std::vector<QImage> surfaces;
    std::vector<RasterContext> contexts;
    for (const RasterTuning& tuning : tunings) {
        surfaces.emplace_back(picture.size * picture.ratio, QImage::Format_RGB32);
        contexts.emplace_back(tuning);
    }
    Runs runs;
    for (std::size_t i = 0; i < tunings.size(); ++i)
        runs.push_back({std::to_string(i), [&, i] { picture.Draw(surfaces[i], contexts[i]); }});
    const auto medians = Interleave(rounds, runs);
    std::vector<double> ms;
    // Looked up by name, the index as text, so that the result follows the order of the tunings.
    for (std::size_t i = 0; i < tunings.size(); ++i)
        ms.push_back(medians.at(std::to_string(i)));
    return ms;
}

const char* YesNo(bool b)
{
    return b ? "yes" : "no";
}

void Copies(const RasterTuning& machine)
{
    // A row is 15360 bytes, so the 64 source rows come to 983040, exactly 240 times 4096. Going
    // back to the first source row therefore keeps the distance modulo 4 KiB too; another width or
    // row count must preserve this.
    const int width = 3840, height = 2160, sourceRows = 64;
    std::printf("\ncopies of %d-pixel rows into a picture of %d, from a %d-row source, by how far each row lies past its\n"
                "source modulo 4 KiB; ms a picture (this machine guards such copies: %s)\n",
                width, height, sourceRows, YesNo(machine.copyGuard));
    std::printf("%8s %8s %8s %10s %9s %15s\n", "apart", "memcpy", "guarded", "plain C++", "streamed", "guarded/memcpy");
    // The 1024 spare pixels, 4096 bytes, leave room for dest to start up to 1023 pixels into the
    // surface.
    std::vector<quint32> surface(std::size_t(width) * height + 1024), source(std::size_t(width) * sourceRows + 1024);
    for (int apart : {0, 4, 8, 16, 28, 32, 60, 64, 128, 2048}) {
        // Rows of the same length keep the distance of the first from row to row.
        const auto from = quintptr(source.data()), to = quintptr(surface.data());
        // Unsigned arithmetic wraps, and 4096 divides its range, so the remainder is right even
        // where `to` is the larger. With from at 16 and to at 4080 modulo 4096, apart 28 gives 60
        // bytes, or 15 pixels; dest then lies at 4140, which is 44 modulo 4096, 28 past the
        // source.
        quint32* const dest = surface.data() + ((from + quintptr(apart) - to) % 4096) / 4;
        // The fence is inside the timed work, once a picture, and runs for all four variants
        // alike.
        const auto copyAll = [&](const pixels::Stores& stores) {
            for (int y = 0; y < height; ++y)
                stores.Copy(dest + std::size_t(y) * width, source.data() + std::size_t(y % sourceRows) * width, width);
            pixels::FenceStreams();
        };
        // Each variant differs from "guarded" in one flag: "memcpy" in the third, "plain" in the
        // second, "streamed" in the first.
        const auto m = Interleave(rounds,
                                  {{"memcpy", [&] { copyAll({false, true, false}); }},
                                   {"guarded", [&] { copyAll({false, true, true}); }},
                                   {"plain", [&] { copyAll({false, false, true}); }},
                                   {"streamed", [&] { copyAll({true, true, true}); }}});
        // A last column below 1 means that the guard pays at this distance, above 1 that it costs.
        std::printf("%8d %8.2f %8.2f %10.2f %9.2f %15.2f\n", apart, m.at("memcpy"), m.at("guarded"), m.at("plain"),
                    m.at("streamed"), m.at("guarded") / m.at("memcpy"));
    }
}

void Stores(const RasterTuning& machine)
{
    std::printf("\nthe first paint cached and streamed, by picture size; ms a picture (this machine streams from %lld MiB)\n",
                static_cast<long long>(machine.streamBytes >> 20));
    std::printf("%-12s %8s %9s %17s %8s\n", "picture", "cached", "streamed", "streamed/cached", "chosen");
    for (const QSize size : {QSize(859, 567), QSize(1920, 1080), QSize(3840, 2160), QSize(7680, 4320)}) {
        RasterTuning cached = machine, streamed = machine;
        // The two extremes of the threshold force the choice: by the comparison below, no picture
        // here reaches the largest value and every one reaches 0.
        cached.streamBytes = std::numeric_limits<qsizetype>::max();
        streamed.streamBytes = 0;
        const auto ms = TimeTunings(Picture(size, 1, Texture(64, 64)), {cached, streamed});
        // Worked out here from 4 bytes a pixel, not asked of the raster. With a threshold of 16
        // MiB, 1920x1080 (8294400 bytes) would be cached and 3840x2160 (33177600 bytes) streamed.
        const bool streams = qsizetype(size.width()) * size.height() * 4 >= machine.streamBytes;
        std::printf("%-12s %8.3f %9.3f %17.2f %8s\n", qPrintable(QString("%1x%2").arg(size.width()).arg(size.height())), ms[0],
                    ms[1], ms[1] / ms[0], streams ? "streamed" : "cached");
    }
}

void Sources(const RasterTuning& machine)
{
    std::printf("\neach texel source by texture width (64 rows), on pictures of 859x567 and 1920x1080 device pixels at\n"
                "ratios 1, 1.5 and 2 (repeat: one repeat placed on the device); ms a picture\n");
    std::printf("%-12s %6s %9s %8s %8s %8s %9s\n", "picture", "width", "own rows", "repeat", "placed", "gather", "chosen");
    // Indexed by the value of a TexelSource, so the order here must follow that of its
    // enumerators.
    const char* names[] = {"automatic", "own rows", "repeat", "placed", "gather"};
    for (const QSize device : {QSize(859, 567), QSize(1920, 1080)})
        for (double ratio : {1.0, 1.5, 2.0})
            for (int width : {4, 8, 16, 56, 256, 1024}) {
                // The logical size is rounded to whole pixels, so the surface may be a pixel
                // larger than `device`: 859x567 at ratio 1.5 becomes 573x378, whose surface is
                // 860x567.
                const Picture picture((QSizeF(device) / ratio).toSize(), ratio, Texture(width, 64));
                std::vector<RasterTuning> tunings;
                // This order fixes the columns: ms[0] is own rows, ms[1] repeat, ms[2] placed and
                // ms[3] gather.
                for (TexelSource source :
                     {TexelSource::OwnRows, TexelSource::Period, TexelSource::Placement, TexelSource::Gather}) {
                    RasterTuning forced = machine;
                    forced.texels = source;
                    tunings.push_back(forced);
                }
                const auto ms = TimeTunings(picture, tunings);
                QImage probe(picture.size * ratio, QImage::Format_RGB32);
                RasterContext context(machine);
                // Asks a sink which source it picks under the machine's own tuning, with the same
                // device map as the timed draws. The target is given the address of the context's
                // tuning, so the context has to outlive it.
                const RasterTarget target{TargetPixels::Of(probe), MakeDeviceMap(ratio, {}), probe.rect(), &context.Tuning()};
                const TexelSource chosen = TextureSink(target, picture.texture, RasterContextPrivate::Of(context)).Source();
                // Own rows serve only at ratio 1; elsewhere a fill forced to them gathers.
                const QString name = QString("%1x%2@%3").arg(device.width()).arg(device.height()).arg(ratio);
                std::printf("%-12s %6d %9s %8.3f %8.3f %8.3f %9s\n", qPrintable(name), width,
                            ratio == 1 ? qPrintable(QString::number(ms[0], 'f', 3)) : "-", ms[1], ms[2], ms[3],
                            names[int(chosen)]);
            }
}

void Bands(const RasterTuning& machine)
{
    std::printf("\nbands by size, the first paint; ms a picture (this machine's bands: %d KiB)\n", machine.bandBytes >> 10);
    std::printf("%-12s", "picture");
    // In bytes, from 128 KiB to 8 MiB; the header and the rows both follow this order. The
    // largest, 8388608, exceeds a whole 1920x1080 picture at 4 bytes a pixel, 8294400.
    const int sizes[] = {128 << 10, 256 << 10, 512 << 10, 1 << 20, 2 << 20, 8 << 20};
    for (int bytes : sizes)
        std::printf(" %7d K", bytes >> 10);
    std::printf("\n");
    for (const QSize size : {QSize(859, 567), QSize(1920, 1080), QSize(3840, 2160)}) {
        std::vector<RasterTuning> tunings;
        for (int bytes : sizes) {
            RasterTuning banded = machine;
            banded.bandBytes = bytes;
            tunings.push_back(banded);
        }
        const auto ms = TimeTunings(Picture(size, 1, Texture(64, 64)), tunings);
        std::printf("%-12s", qPrintable(QString("%1x%2").arg(size.width()).arg(size.height())));
        for (double m : ms)
            std::printf(" %9.3f", m);
        std::printf("\n");
    }
}

} // namespace

RectangleCost MeasureRepaintRectangles()
{
    const Picture picture(QSize(1920, 1080), 1, Texture(64, 64));
    QImage surface(picture.size, QImage::Format_RGB32);
    RasterContext context;
    RasterQueue queue(MakeDeviceMap(1, {}), surface.rect(), context);
    // Recorded once, outside the timing, so that the runs below measure Render alone.
    picture.Record(queue);
    // Over the upper left of the shape, its edge and the face beside it.
    const QPoint corner(int(picture.layout.left()) - 64, int(picture.layout.top()));
    const int rows[][2] = {{1, 8}, {256, 8}, {1, 1024}};
    Runs runs;
    // Each region is built in the lambda's capture, before timing starts. The names made here,
    // such as "256x8", are the keys looked up below and must match them.
    for (const auto& [count, side] : rows)
        runs.push_back({std::to_string(count) + "x" + std::to_string(side),
                        [&, count, side, region = Squares(count, side, corner)] { queue.Render(surface, region); }});
    const auto m = Interleave(rounds, runs);
    std::printf("\nthe repaint's rectangles: the first paint at 1920x1080 rendered on squares (a side apart), by count\n"
                "and side; ms a render\n");
    std::printf("%6s %6s %9s\n", "count", "side", "ms");
    for (const auto& [count, side] : rows)
        std::printf("%6d %6d %9.4f\n", count, side, m.at(std::to_string(count) + "x" + std::to_string(side)));
    // One 8x8 square stands for the cost a render has anyway; subtracting it leaves what the
    // additional rectangles or pixels add.
    const double none = m.at("1x8");
    // The first figure spreads the difference over the 255 additional squares and turns ms into
    // µs: 0.255 ms more would give 1 µs. It includes painting each square's own 64 pixels. The
    // factor 1e6 turns ms into ns.
    return {(m.at("256x8") - none) / 255 * 1000, (m.at("1x1024") - none) / (1024.0 * 1024 - 64) * 1e6};
}

void MeasureComponents()
{
    // Read once and shared, so that all four tables describe the same tuning.
    const RasterTuning machine = RasterTuning::ForThisMachine();
    Copies(machine);
    Stores(machine);
    Sources(machine);
    Bands(machine);
}
