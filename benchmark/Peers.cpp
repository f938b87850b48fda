/*
 * Draws one scene through AGG, Cairo and QPainter so that their pictures and times can be
 * compared. Each Draw keeps the same order, white frame, textured ellipse, lines, handles, so that
 * later shapes cover earlier ones. Image size and texture are fixed when a peer is built, while
 * corners and layout are read from the scene on every Draw. AGG and Cairo work through raw
 * pointers into the base class's image and their own texture, so neither may be reassigned or
 * reallocated while the peer lives.
 */
#include "Peers.h"

#include <QPainter>

// GCC, inlining AGG's templates here, cannot see that a path's vertex() sets the point it
// returns; the warning is about AGG's code, not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <agg_basics.h>
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_gamma_functions.h>
#include <agg_image_accessors.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_bin.h>
#include <agg_span_allocator.h>
#include <agg_span_pattern_rgba.h>
#include <agg_trans_perspective.h>
#pragma GCC diagnostic pop

#include <cairo.h>

#include <cmath>

namespace {

// The pen widths of the picture, in device pixels, as the panel rounds them.
int Thickness(double width, double ratio)
{
    // Rounds to whole pixels, and never to nothing: a width of 2 at ratio 1.25 is 2.5 and becomes
    // 3.
    return std::max(1, int(std::lround(width * ratio)));
}

// An odd-width line is centred half a pixel off the corner, so that it covers the pixels
// whose top left corners it runs through, as the panel's do.
double LineOffset(int thickness)
{
    // A line of width 1 along x = 10 is moved to 10.5 and covers 10 to 11, one whole column; a
    // line of width 2 stays at 10 and covers 9 to 11.
    return thickness % 2 ? 0.5 : 0;
}

// QImage's 32-bit pixels lie in memory as B, G, R, A.
using AggPixels = agg::pixfmt_bgra32;
using AggTexture = agg::image_accessor_wrap<AggPixels, agg::wrap_mode_repeat, agg::wrap_mode_repeat>;

class AggPeer : public Peer {
public:
    explicit AggPeer(const Scene& scene)
        : Peer(scene.Device())
        , texture(DeviceTexture(scene))
        , buffer(image.bits(), unsigned(image.width()), unsigned(image.height()), int(image.bytesPerLine()))
        , textureBuffer(texture.bits(), unsigned(texture.width()), unsigned(texture.height()), int(texture.bytesPerLine()))
        , pixels(buffer)
        , texturePixels(textureBuffer)
        , base(pixels)
    {
        // The bin renderers paint every pixel a scanline holds in full colour, whatever its
        // coverage. The threshold turns coverage under one half into zero, which drops the pixel;
        // without it, pixels that an edge barely touches would be painted too.
        rasterizer.gamma(agg::gamma_threshold(0.5));
    }
    const char* Name() const override { return "agg"; }

    void Draw(const Scene& scene) override
    {
        base.clear(agg::rgba8(255, 255, 255));
        const double r = scene.ratio;
        const std::array<QPointF, 4>& c = scene.corners;
        // trans_perspective expects the corners in order around the rectangle, so bottom right (3)
        // comes before bottom left (2).
        const double quad[8] = {c[0].x() * r, c[0].y() * r, c[1].x() * r, c[1].y() * r,
                                c[3].x() * r, c[3].y() * r, c[2].x() * r, c[2].y() * r};
        const QRectF& l = scene.layout;
        agg::trans_perspective warp(l.left(), l.top(), l.right(), l.bottom(), quad);
        if (warp.is_valid()) {
            // The curves are flattened within 0.5 / scale before the warp: for 0.25 device
            // pixels on screen, twice the warp's largest stretch, which a perspective map
            // has at a corner of its rectangle.
            double stretch = 0;
            for (const QPointF p : {l.topLeft(), l.topRight(), l.bottomLeft(), l.bottomRight()})
                for (const QPointF d : {QPointF(1, 0), QPointF(0, 1)}) {
                    double x0 = p.x(), y0 = p.y(), x1 = p.x() + d.x(), y1 = p.y() + d.y();
                    warp.transform(&x0, &y0);
                    warp.transform(&x1, &y1);
                    stretch = std::max(stretch, std::hypot(x1 - x0, y1 - y0));
                }
            agg::path_storage ellipse;
            for (const auto& b : EllipseCurves(l)) {
                if (ellipse.total_vertices() == 0)
                    ellipse.move_to(b[0].x(), b[0].y());
                ellipse.curve4(b[1].x(), b[1].y(), b[2].x(), b[2].y(), b[3].x(), b[3].y());
            }
            ellipse.close_polygon();
            agg::conv_curve<agg::path_storage> flat(ellipse);
            // With a stretch of 2 the scale is 4: the curves are flattened within 0.125 layout
            // units, which the warp enlarges to about 0.25 device pixels.
            flat.approximation_scale(2 * stretch);
            // The points are warped after flattening because a perspective map does not turn a
            // cubic curve into the cubic curve of its mapped control points.
            agg::conv_transform<agg::conv_curve<agg::path_storage>, agg::trans_perspective> warped(flat, warp);
            rasterizer.reset();
            rasterizer.filling_rule(agg::fill_even_odd);
            rasterizer.add_path(warped);
            AggTexture source(texturePixels);
            // The pattern is looked up by device pixel with no offset, so its tiles start at the
            // image's top left and stay upright whatever the warp.
            agg::span_pattern_rgba<AggTexture> pattern(source, 0, 0);
            agg::render_scanlines_bin(rasterizer, scanline, base, spans, pattern);
        }
        // Where strokes cross, as when corners are dragged past each other, the even-odd rule
        // would leave holes; the non-zero rule keeps the overlap black.
        rasterizer.filling_rule(agg::fill_non_zero);
        const int line = Thickness(1, r);
        const double o = LineOffset(line);
        agg::path_storage lines;
        for (const auto& [i, j] : outline) {
            lines.move_to(c[i].x() * r + o, c[i].y() * r + o);
            lines.line_to(c[j].x() * r + o, c[j].y() * r + o);
        }
        Stroke(lines, line);
        agg::path_storage handles;
        for (const QPointF& p : c) {
            const double x = (p.x() - 3) * r, y = (p.y() - 3) * r, s = 6 * r;
            handles.move_to(x, y);
            handles.line_to(x + s, y);
            handles.line_to(x + s, y + s);
            handles.line_to(x, y + s);
            handles.close_polygon();
        }
        Stroke(handles, Thickness(2, r));
    }

private:
    // Uses the filling rule already set. The reset drops the previous shape's cells, which would
    // otherwise be painted again with this path.
    void Stroke(agg::path_storage& path, int width)
    {
        agg::conv_stroke<agg::path_storage> stroke(path);
        stroke.width(width);
        rasterizer.reset();
        rasterizer.add_path(stroke);
        agg::render_scanlines_bin_solid(rasterizer, scanline, base, agg::rgba8(0, 0, 0));
    }

    // Members are built in this order: the buffers take the texture's pixels, the pixel formats
    // refer to the buffers, and base refers to pixels.
    QImage texture;
    agg::rendering_buffer buffer, textureBuffer;
    AggPixels pixels, texturePixels;
    agg::renderer_base<AggPixels> base;
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_bin scanline;
    agg::span_allocator<agg::rgba8> spans;
};

class CairoPeer : public Peer {
public:
    explicit CairoPeer(const Scene& scene)
        : Peer(scene.Device())
        , texture(DeviceTexture(scene))
        , surface(cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_RGB24, image.width(), image.height(),
                                                      int(image.bytesPerLine())))
        , textureSurface(cairo_image_surface_create_for_data(texture.bits(), CAIRO_FORMAT_RGB24, texture.width(),
                                                             texture.height(), int(texture.bytesPerLine())))
        , cr(cairo_create(surface))
        , pattern(cairo_pattern_create_for_surface(textureSurface))
    {
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    ~CairoPeer() override
    {
        // Cairo does not own the pixels of surfaces made for data. This body runs before the
        // images are destroyed, so the surfaces are released before their memory is.
        cairo_pattern_destroy(pattern);
        cairo_destroy(cr);
        cairo_surface_destroy(textureSurface);
        cairo_surface_destroy(surface);
    }
    const char* Name() const override { return "cairo"; }

    void Draw(const Scene& scene) override
    {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        // The polygon is in device pixels already and Cairo's matrix is left as it is, so the
        // texture stays unwarped. Without a warp the polygon is empty and the fill paints nothing.
        const QPolygonF ellipse = WarpedEllipse(scene, 0.25);
        cairo_new_path(cr);
        for (const QPointF& p : ellipse)
            cairo_line_to(cr, p.x(), p.y());
        cairo_close_path(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_source(cr, pattern);
        cairo_fill(cr);

        const double r = scene.ratio;
        const std::array<QPointF, 4>& c = scene.corners;
        cairo_set_source_rgb(cr, 0, 0, 0);
        const int line = Thickness(1, r);
        const double o = LineOffset(line);
        for (const auto& [i, j] : outline) {
            cairo_move_to(cr, c[i].x() * r + o, c[i].y() * r + o);
            cairo_line_to(cr, c[j].x() * r + o, c[j].y() * r + o);
        }
        cairo_set_line_width(cr, line);
        cairo_stroke(cr);
        for (const QPointF& p : c)
            cairo_rectangle(cr, (p.x() - 3) * r, (p.y() - 3) * r, 6 * r, 6 * r);
        cairo_set_line_width(cr, Thickness(2, r));
        cairo_stroke(cr);
        // Makes sure pending drawing has reached the pixels before Image() is read.
        cairo_surface_flush(surface);
    }

private:
    QImage texture;
    cairo_surface_t* surface;
    cairo_surface_t* textureSurface;
    cairo_t* cr;
    cairo_pattern_t* pattern;
};

class QtPeer : public Peer {
public:
    explicit QtPeer(const Scene& scene)
        : Peer(scene.Device())
        , brush(scene.texture)
    {
    }
    const char* Name() const override { return "qt"; }

    void Draw(const Scene& scene) override
    {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        const double r = scene.ratio;
        QTransform warp;
        if (scene.Warp(warp)) {
            // The brush is drawn through the world transform; undone, with texels ratio
            // device pixels wide, the texture lies upright on the device.
            brush.setTransform(QTransform::fromScale(r, r) * warp.inverted());
            // Qt applies the left factor first, so brush and world transform together leave only
            // the scale: at ratio 2, texel 5 covers device pixels 10 and 11.
            p.setTransform(warp);
            p.setPen(Qt::NoPen);
            p.setBrush(brush);
            p.drawEllipse(scene.layout);
            p.resetTransform();
        }
        const std::array<QPointF, 4>& c = scene.corners;
        const int line = Thickness(1, r);
        const double o = LineOffset(line);
        // Flat caps are asked for because a pen's default square caps would lengthen each line by
        // half its width at both ends, unlike the AGG and Cairo defaults.
        p.setPen(QPen(Qt::black, line, Qt::SolidLine, Qt::FlatCap));
        for (const auto& [i, j] : outline)
            p.drawLine(c[i] * r + QPointF(o, o), c[j] * r + QPointF(o, o));
        p.setPen(QPen(Qt::black, Thickness(2, r), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        for (const QPointF& q : c)
            p.drawRect(QRectF((q.x() - 3) * r, (q.y() - 3) * r, 6 * r, 6 * r));
    }

private:
    QBrush brush;
};

} // namespace

QImage DeviceTexture(const Scene& scene)
{
    const QImage& t = scene.texture;
    // copy() gives the caller pixels of its own to point into. At other ratios the
    // nearest-neighbour scaling adds no new colours: at ratio 2 a side of 64 texels becomes 128,
    // each texel 2 x 2 pixels.
    if (scene.ratio == 1)
        return t.copy();
    return t.scaled(t.size() * scene.ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

std::unique_ptr<Peer> MakeAggPeer(const Scene& scene)
{
    return std::make_unique<AggPeer>(scene);
}

std::unique_ptr<Peer> MakeCairoPeer(const Scene& scene)
{
    return std::make_unique<CairoPeer>(scene);
}

std::unique_ptr<Peer> MakeQtPeer(const Scene& scene)
{
    return std::make_unique<QtPeer>(scene);
}
