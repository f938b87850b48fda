#include "Unit1.h"

#include "FocusIndicator.h"

#include "classlib/Application.h"
#include "drawing/Gdiplus.h"

namespace {

// The warp's tolerance: the ellipse's curves become segments within a quarter of a logical
// pixel of it, less than a device pixel at every ratio up to 3.
constexpr float warpFlatness = 0.25f;

} // namespace

String TMyPanel::TextureFileName()
{
    return ExtractFilePath(Application->ExeName()) + u"502.gif";
}

void TMyPanel::Paint()
{
    TPanel::Paint();
    const TGPImage image(TextureFileName());

    if (!SrcPath) {
        const TRect r = InitialLayout(Width(), Height());
        PtsF = CornersOf(r);
        LayOut(r);
        for (int i = 0; i < 4; ++i)
            ShowCorner(i);
    }

    // The source ellipse stays unwarped: every paint warps a fresh copy onto the corners.
    const std::unique_ptr<TGPGraphicsPath> path = SrcPath->Clone();
    TGPRectF srcRect;
    path->GetBounds(&srcRect);
    path->Warp(PtsF.data(), 4, srcRect, WarpModePerspective, warpFlatness);

    TGPGraphics graphics(Canvas()->Handle());
    const TGPTextureBrush brush(&image, WrapModeTile);
    graphics.FillPath(&brush, path.get());

    TGPPen pen(0xFF000000, 1.0f, UnitWorld);
    graphics.DrawLine(&pen, PtsF[0].X, PtsF[0].Y, PtsF[1].X, PtsF[1].Y);
    graphics.DrawLine(&pen, PtsF[1].X, PtsF[1].Y, PtsF[3].X, PtsF[3].Y);
    graphics.DrawLine(&pen, PtsF[3].X, PtsF[3].Y, PtsF[2].X, PtsF[2].Y);
    graphics.DrawLine(&pen, PtsF[2].X, PtsF[2].Y, PtsF[0].X, PtsF[0].Y);

    pen.SetWidth(2.0f);
    for (const TGPPointF& corner : PtsF)
        graphics.DrawRectangle(&pen, corner.X - float(GrabSize), corner.Y - float(GrabSize), float(2 * GrabSize),
                               float(2 * GrabSize));

    if (Focused())
        PaintFocusIndicator(*Canvas(), {1, 1, Width() - 1, Height() - 1}, PtsF[std::size_t(SelectedNo)]);
}
