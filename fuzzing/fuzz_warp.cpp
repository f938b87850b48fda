// Any panel size and any four corners: as pointer positions through the panel, or as any
// floats, not-a-number and infinities included, straight to the warp and the drawing.
#include "FuzzSupport.h"
#include "WindowSupport.h"

#include "drawing/Gdiplus.h"
#include "geometry/Warp.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// At least one pixel each way, because a QImage of zero width or height is null and cannot be
// painted on.
QImage Surface(int width, int height)
{
    // A window of the panel is enough to paint every coordinate into; the whole of a
    // 4096-pixel panel would only slow each run.
    QImage image(std::clamp(width, 1, 640), std::clamp(height, 1, 480), QImage::Format_RGB32);
    image.fill(Qt::gray);
    return image;
}

std::u16string TileFile()
{
    return (QCoreApplication::applicationDirPath() + "/tile.png").toStdU16String();
}

// The inner scope destroys the panel before the last count, which must then be zero.
void ThroughThePanel(Bytes& in, int width, int height)
{
    {
        TMyPanel panel(nullptr);
        panel.resize(width, height);
        QImage image = Surface(width, height);
        // The first paint lays out the corners; until then the panel ignores presses.
        panel.render(&image);
        for (int i = 0; i < 4; ++i) {
            // A double holds every 32-bit integer exactly, so no position is rounded before it
            // reaches the panel.
            const double x = in.Next<std::int32_t>(), y = in.Next<std::int32_t>();
            // Where corners coincide, the panel takes the lowest index: with corner 0 dropped on
            // corner 1, a press there moves 0 again.
            Send(panel, QEvent::MouseButtonPress, Corner(panel, i), Qt::LeftButton);
            Send(panel, QEvent::MouseMove, QPointF(x, y), Qt::LeftButton);
            Send(panel, QEvent::MouseButtonRelease, QPointF(x, y), Qt::NoButton);
            panel.render(&image);
        }
        Require(GdiplusLiveObjects() == (panel.IsLaidOut() ? 1 : 0), "only the source ellipse outlives a paint");
    }
    Require(GdiplusLiveObjects() == 0, "the panel releases its source ellipse");
}

void StraightToTheWarp(Bytes& in, int width, int height)
{
    {
        // Sizes of 0 and 1 halve to nothing, so the ellipse may be empty here.
        const TRect r = TMyPanel::InitialLayout(width, height);
        TGPGraphicsPath path;
        path.AddEllipse(r.Left, r.Top, r.Width(), r.Height());
        TGPPointF corners[4];
        // Braces evaluate left to right, so x takes its bytes before y and an input replays the
        // same way.
        for (TGPPointF& c : corners)
            c = {in.Next<float>(), in.Next<float>()};
        TGPRectF bounds;
        // The bounds are the source rectangle that the corners stretch, so they are taken before
        // Warp changes the path in place.
        path.GetBounds(&bounds);
        path.Warp(corners, 4, bounds);
        for (const Point2f& p : path.Data().points)
            Require(std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= coordinateLimit
                        && std::abs(p.y) <= coordinateLimit,
                    "the warp gives finite, bounded points");

        QImage image = Surface(width, height);
        DeviceContext dc(image);
        TGPGraphics graphics(&dc);
        const TGPImage tile(TileFile());
        const TGPTextureBrush brush(&tile);
        graphics.FillPath(&brush, &path);
        // The pen gets the corners as they were read, not-a-number and infinities included; only
        // the path's points were checked above.
        TGPPen pen(0xFF000000);
        for (int i : {0, 1, 3, 2})
            graphics.DrawLine(&pen, corners[i].X, corners[i].Y, corners[(i + 1) % 4].X, corners[(i + 1) % 4].Y);
        pen.SetWidth(2);
        for (const TGPPointF& c : corners)
            graphics.DrawRectangle(&pen, c.X - 3, c.Y - 3, 6, 6);
    }
    Require(GdiplusLiveObjects() == 0, "every drawing object is released");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // TileFile needs the application's directory, so this comes before the tile is saved.
    StartProgramLayers("fuzz_warp");
    QImage tile(7, 5, QImage::Format_RGB32);
    tile.fill(Qt::red);
    tile.save(QString::fromStdU16String(TileFile()), "PNG");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    // The remainder runs from 0 to 4096, both included: 4096 stays, 4097 becomes 0.
    const int width = in.Next<std::uint16_t>() % 4097, height = in.Next<std::uint16_t>() % 4097;
    if (in.Next<std::uint8_t>() % 2 == 0)
        ThroughThePanel(in, width, height);
    else
        StraightToTheWarp(in, width, height);
    return 0;
}
