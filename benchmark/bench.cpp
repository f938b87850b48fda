// Times the warp panel's picture of a drag against the floors of that picture and against
// other 2-D libraries drawing the same picture, all in one run, on the offscreen platform, then
// the drag end to end in a real window. Prints medians of interleaved rounds and ratios.
#include "Components.h"
#include "EndToEnd.h"
#include "GifWriter.h"
#include "Peers.h"
#include "QtPanel.h"
#include "Scene.h"
#include "Squares.h"
#include "Timing.h"
#include "Unit1.h"

#include "classlib/Application.h"
#include "drawing/Gdiplus.h"
#include "raster/Context.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

QString TexturePath()
{
    return QCoreApplication::applicationDirPath() + "/502.gif";
}

// A colourful, asymmetric palette image of side n, moderately compressible like a picture.
QImage MakeTexture(int n)
{
    QImage image(n, n, QImage::Format_Indexed8);
    QList<QRgb> colors;
    for (int i = 0; i < 256; ++i)
        colors << qRgb((i * 67) % 256, (i * 151 + 40) % 256, (i * 29 + 90) % 256);
    image.setColorTable(colors);
    for (int y = 0; y < n; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < n; ++x)
            row[x] = uchar(((x / 8) ^ (y / 6)) * 7 + (x * y / 97) % 5 + (x > y ? 128 : 0));
    }
    return image;
}

void Press(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButtons held)
{
    QMouseEvent e(type, at, w.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

// Drags corner i of the panel from `from` to `to` (one move: one paint).
void Drag(TMyPanel& panel, QPoint from, QPoint to)
{
    Press(panel, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Press(panel, QEvent::MouseMove, to, Qt::LeftButton);
    Press(panel, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

std::array<QPoint, 4> StrongWarp(QSize s)
{
    const int w = s.width(), h = s.height();
    return {QPoint(w * 45 / 100, h * 5 / 100), QPoint(w * 56 / 100, h * 9 / 100), QPoint(w * 2 / 100, h * 95 / 100),
            QPoint(w * 98 / 100, h * 88 / 100)};
}

std::array<QPoint, 4> CornersOf(const TMyPanel& p)
{
    std::array<QPoint, 4> c;
    for (int i = 0; i < 4; ++i)
        c[i] = QPoint(int(p.Corners()[i].X), int(p.Corners()[i].Y));
    return c;
}

long ResidentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Worst {
    double floor = 0;   // the paint over the floor of its picture
    double peer = 0;    // the paint over the fastest peer
    double qtPanel = 0; // the paint over the QPainter panel's
};

// A window alone on the offscreen screen of `ratio` device pixels per pixel, at its corner.
// Its screen is set before it is shown, so that its backing store is made at that ratio.
void ShowOnScreen(QWidget& window, QSize size, double ratio)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio) {
            window.setScreen(screen);
            window.move(screen->geometry().topLeft());
        }
    window.resize(size);
    window.show();
    QCoreApplication::processEvents();
    const auto* store = static_cast<const QImage*>(window.backingStore()->paintDevice());
    if (window.devicePixelRatioF() != ratio || store->devicePixelRatio() != ratio || store->size() != size * ratio) {
        std::fprintf(stderr, "bench: no backing store of %dx%d at ratio %g\n", size.width(), size.height(), ratio);
        std::exit(1);
    }
}

// What a window's backing store shows, in 32-bit device pixels.
QImage Shown(QWidget& window)
{
    const auto* store = static_cast<const QImage*>(window.backingStore()->paintDevice());
    QImage image = store->copy(QRect(QPoint(), window.size() * window.devicePixelRatioF())).convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

// What Qt does to repaint a widget, without the paint: an opaque widget that paints nothing.
class EmptyPanel : public QWidget {
public:
    EmptyPanel() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override { }
};

// The panel's paint and its parts: Qt's repaint around it (`repaint`, an empty widget's on the
// same screen), the texture file's check, a queue's set-up on the surface with nothing drawn,
// the face, the geometry, the fill and the strokes; each drawing part into `surface` through a
// set-up of its own, with the session's raster context, kept from round to round as it is
// for the panel.
Runs PartRuns(TMyPanel& panel, EmptyPanel& empty, bool warped, const std::function<void()>& paint, const Scene& scene,
              const std::array<TGPPointF, 4>& pts, QImage& surface)
{
    struct Parts {
        TGPGraphicsPath source;
        TGPImage image{TexturePath().toStdU16String()};
        TGPTextureBrush brush{&image};
        std::unique_ptr<TGPGraphicsPath> warped;
    };
    auto parts = std::make_shared<Parts>();
    const QRectF& r = scene.layout;
    parts->source.AddEllipse(int(r.x()), int(r.y()), int(r.width()), int(r.height()));
    parts->warped = parts->source.Clone();
    TGPRectF bounds;
    parts->warped->GetBounds(&bounds);
    parts->warped->Warp(pts.data(), 4, bounds);
    return {
        {"paint",
         [&panel, warped, paint] {
             if (!warped)
                 panel.ResetWarp();
             paint();
         }},
        {"repaint", [&empty] { empty.repaint(); }},
        {"check", [] { const TGPImage again(TexturePath().toStdU16String()); }},
        {"setup", [&surface] { const DeviceContext dc(surface); }},
        {"face",
         [&surface, size = scene.size] {
             DeviceContext dc(surface);
             dc.FillSolidRect(1, 1, size.width() - 1, size.height() - 1, 0xFFFFFF);
         }},
        {"geometry",
         [parts, pts] {
             const auto path = parts->source.Clone();
             TGPRectF b;
             path->GetBounds(&b);
             path->Warp(pts.data(), 4, b);
         }},
        {"fill",
         [parts, &surface] {
             DeviceContext dc(surface);
             TGPGraphics g(&dc);
             g.FillPath(&parts->brush, parts->warped.get());
         }},
        {"strokes",
         [pts, &surface] {
             DeviceContext dc(surface);
             TGPGraphics g(&dc);
             TGPPen pen(0xFF000000);
             for (const auto& [i, j] : outline)
                 g.DrawLine(&pen, pts[i].X, pts[i].Y, pts[j].X, pts[j].Y);
             pen.SetWidth(2);
             for (const TGPPointF& c : pts)
                 g.DrawRectangle(&pen, c.X - 3, c.Y - 3, 6, 6);
         }},
    };
}

// The floors of the picture, each into images of its own, which, like the panel's backing
// store, nothing else touches between its rounds: a solid fill, a copy, and `floor`, the
// fill and a copy of as many texture bytes as the shape covers, a share on every row, from
// the texture's rows in turn repeated side by side (made once), as a fill that tiles it
// reads them. Its rows are a cache line longer than the picture's, as the raster's texel
// placement's are, so that no copy crawls for the distance between its ends.
Runs FloorRuns(const Scene& scene)
{
    struct Floors {
        QImage fill, copySource, copy, shape, tiled;
        qsizetype shareBytes;
    };
    const QSize device = scene.Device();
    auto f = std::make_shared<Floors>();
    for (QImage* image : {&f->fill, &f->copySource, &f->copy, &f->shape})
        *image = QImage(device, QImage::Format_RGB32);
    f->copySource.fill(Qt::white);
    f->shareBytes = qsizetype(Area(WarpedEllipse(scene, 0.25))) * 4 / device.height();
    const QImage& texels = scene.texture;
    f->tiled = QImage(device.width() + 16, texels.height(), QImage::Format_RGB32);
    for (int y = 0; y < f->tiled.height(); ++y)
        for (int x = 0; x < f->tiled.width(); ++x)
            f->tiled.setPixel(x, y, texels.pixel(x % texels.width(), y));
    return {
        {"floor fill", [f] { f->fill.fill(Qt::white); }},
        {"floor copy", [f] { std::memcpy(f->copy.bits(), f->copySource.constBits(), size_t(f->copy.sizeInBytes())); }},
        {"floor",
         [f] {
             f->shape.fill(Qt::white);
             uchar* const to = f->shape.bits();
             const uchar* const from = f->tiled.constBits();
             for (int y = 0; y < f->shape.height(); ++y)
                 std::memcpy(to + y * f->shape.bytesPerLine(), from + (y % f->tiled.height()) * f->tiled.bytesPerLine(),
                             size_t(f->shareBytes));
         }},
    };
}

// The peers must draw this picture: they may differ from it only at edges, where each
// library's rules for which pixels a shape or a line covers decide. Their counts of
// differing pixels, and what differs off the edges.
std::pair<QString, QString> CheckPeers(const QImage& ours, const Scene& scene, const std::unique_ptr<Peer> (&peers)[3])
{
    const QImage edges = EdgeMask(scene, 2);
    QString differing, strays;
    for (const std::unique_ptr<Peer>& peer : peers) {
        const Differences d = Compare(ours, peer->Image(), edges);
        differing += QString(" %1").arg(d.total, 6);
        if (d.offEdge)
            strays += QString("  %1 differs off the edges at %2 pixels: another picture").arg(peer->Name()).arg(d.offEdge);
    }
    return {differing, strays};
}

// One row: the panel at `size` on a screen of `ratio` with a texture of side `side`, as laid
// out or strongly warped. The panel and the QPainter panel paint into their backing stores
// at that ratio; the peers and the floors into images of as many device pixels.
void MeasureRow(TMyPanel& panel, EmptyPanel& empty, QtPanel& qtPanel, QSize size, double ratio, int side, bool warped,
                Worst& worst)
{
    panel.ResetWarp();
    panel.Repaint();
    if (warped) {
        const std::array<QPoint, 4> from = CornersOf(panel), to = StrongWarp(size);
        for (int i = 0; i < 4; ++i)
            Drag(panel, from[i], to[i]);
    }
    const std::array<QPoint, 4> corners = CornersOf(panel);
    const TRect r = TMyPanel::InitialLayout(size.width(), size.height());
    const QImage texels = QImage(TexturePath()).convertToFormat(QImage::Format_RGB32);
    const Scene scene{size,
                      ratio,
                      QRectF(r.Left, r.Top, r.Width(), r.Height()),
                      {corners[0], corners[1], corners[2], corners[3]},
                      texels};
    const std::unique_ptr<Peer> peers[] = {MakeAggPeer(scene), MakeCairoPeer(scene), MakeQtPeer(scene)};
    std::array<TGPPointF, 4> pts;
    for (int i = 0; i < 4; ++i)
        pts[i] = {float(corners[i].x()), float(corners[i].y())};

    qtPanel.SetCorners(scene.corners);

    QImage surface(scene.Device(), QImage::Format_RGB32);
    surface.setDevicePixelRatio(ratio);
    // A full paint, as an expose asks for: a move's repaint paints only what it changes.
    const auto paint = [&] { panel.repaint(); };
    Runs runs = PartRuns(panel, empty, warped, paint, scene, pts, surface);
    for (auto& run : FloorRuns(scene))
        runs.push_back(std::move(run));
    for (const std::unique_ptr<Peer>& peer : peers)
        runs.push_back({peer->Name(), [&] { peer->Draw(scene); }});
    runs.push_back({"qtpanel", [&] { qtPanel.repaint(); }});
    const auto m = Interleave(warped || scene.Device().width() < 3000 ? 41 : 21, runs);

    double fastest = 1e300;
    for (const std::unique_ptr<Peer>& peer : peers)
        fastest = std::min(fastest, m.at(peer->Name()));
    const double toFloor = m.at("paint") / m.at("floor"), toPeer = m.at("paint") / fastest,
                 toQtPanel = m.at("paint") / m.at("qtpanel");
    worst.floor = std::max(worst.floor, toFloor);
    worst.peer = std::max(worst.peer, toPeer);
    worst.qtPanel = std::max(worst.qtPanel, toQtPanel);

    const QImage picture = Shown(panel);
    auto [differing, strays] = CheckPeers(picture, scene, peers);
    const Differences d = Compare(picture, Shown(qtPanel), EdgeMask(scene, 2));
    differing += QString(" %1").arg(d.total, 7);
    if (d.offEdge)
        strays += QString("  qtpanel differs off the edges at %1 pixels: another picture").arg(d.offEdge);
    const QString name =
        QString("%1x%2%3").arg(size.width()).arg(size.height()).arg(ratio == 1 ? "" : "@" + QString::number(ratio));
    std::printf("%-12s %5d²  %-5s %7.3f %7.3f %6.3f %6.3f %6.3f %6.3f %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f "
                "%6.2f %6.2f %6.2f%s%s\n",
                qPrintable(name), side, warped ? "warp" : "first", m.at("paint"), m.at("repaint"), m.at("check"), m.at("setup"),
                m.at("face"), m.at("geometry"), m.at("fill"), m.at("strokes"), m.at("floor fill"), m.at("floor copy"),
                m.at("floor"), m.at("agg"), m.at("cairo"), m.at("qt"), m.at("qtpanel"), toFloor, toPeer, toQtPanel,
                qPrintable(differing), qPrintable(strays));
}

void Measure(QSize size, double ratio, int side, Worst& worst)
{
    TMyPanel panel(nullptr);
    panel.SetColor(clWhite); // as the form makes it
    // Alone on its screen the panel would take the keyboard, and show its focus square; in
    // the window the keyboard starts on the button.
    panel.SetTabStop(false);
    ShowOnScreen(panel, size, ratio);
    EmptyPanel empty;
    ShowOnScreen(empty, size, ratio);
    QtPanel qtPanel(TexturePath());
    ShowOnScreen(qtPanel, size, ratio);
    for (const bool warped : {false, true})
        MeasureRow(panel, empty, qtPanel, size, ratio, side, warped, worst);
}

// Of the panel's device pixels, the share whose colour a move of the end-to-end drag on a
// screen of `screen` at `scale` changes: the program's window on an offscreen screen of that
// ratio, painted in full after each of the same moves, each picture against the one before.
double ChangedShare(QSize screen, double scale)
{
    TForm1 form(nullptr);
    form.AfterConstruction();
    const QRect place = ProgramPanel(screen, scale);
    // Shown once first, where a form centres itself on the primary screen.
    form.show();
    ShowOnScreen(form, place.size() + QSize(10, 40), scale);
    TMyPanel* panel = nullptr;
    for (QWidget* child : form.findChildren<QWidget*>())
        panel = panel ? panel : dynamic_cast<TMyPanel*>(child);
    panel->repaint();
    const DragPath path = DragOf(place, scale);
    // Where a device pixel of the screen lies on the panel, in logical pixels, as Qt hands it.
    const auto at = [&](QPoint device) { return QPointF(device) / scale - QPointF(place.topLeft()); };
    Press(*panel, QEvent::MouseButtonPress, at(path.press), Qt::LeftButton);
    QImage before = Shown(form);
    qint64 changed = 0;
    for (const QPoint to : path.moves) {
        Press(*panel, QEvent::MouseMove, at(to), Qt::LeftButton);
        panel->repaint();
        const QImage after = Shown(form);
        for (int y = 0; y < after.height(); ++y) {
            const auto* a = reinterpret_cast<const quint32*>(after.constScanLine(y));
            const auto* b = reinterpret_cast<const quint32*>(before.constScanLine(y));
            if (std::memcmp(a, b, size_t(after.width()) * 4) != 0)
                changed += std::inner_product(a, a + after.width(), b, qint64(0), std::plus<>(), std::not_equal_to<>());
        }
        before = after;
    }
    Press(*panel, QEvent::MouseButtonRelease, at(path.moves.back()), Qt::NoButton);
    return double(changed) / double(path.moves.size()) / (double(place.width()) * place.height() * scale * scale);
}

// Of the program's window at each step of the live resize to fill a screen of `screen`, the
// share whose pixels the step changed, those it adds included: the window on the offscreen
// screen of ratio 1, painted in full at each size, each picture against the one before.
double ResizeChangedShare(QSize screen)
{
    TForm1 form(nullptr);
    form.AfterConstruction();
    form.show();
    ShowOnScreen(form, designedSize, 1);
    QImage before = Shown(form);
    double changed = 0, pixels = 0;
    for (const QSize size : ResizeSteps(screen)) {
        form.resize(size);
        QCoreApplication::processEvents();
        form.repaint();
        const QImage after = Shown(form);
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                changed += x >= before.width() || y >= before.height() || after.pixel(x, y) != before.pixel(x, y);
        pixels += double(size.width()) * size.height();
        before = after;
    }
    return changed / pixels;
}

void Soak(bool degenerate, int paints)
{
    TMyPanel panel(nullptr);
    panel.SetColor(clWhite);
    panel.SetTabStop(false);
    ShowOnScreen(panel, QSize(859, 567), 1);
    panel.Repaint();
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> x(-100, 960), y(-100, 670);
    const long before = ResidentKiB();
    auto worst = Clock::duration::zero();
    for (int i = 0; i < paints; ++i) {
        const std::array<QPoint, 4> c = CornersOf(panel);
        const int k = i % 4;
        QPoint to(x(random), y(random));
        if (degenerate && i % 7 == 0)
            to = c[(k + 1) % 4]; // onto another corner
        if (degenerate && i % 11 == 0)
            to = QPoint(i % 2 ? INT_MAX / 2 : INT_MIN / 2, i % 3 ? 2000000000 : -2000000000);
        const auto start = Clock::now();
        Drag(panel, c[k], to);
        worst = std::max(worst, Clock::now() - start);
    }
    const long after = ResidentKiB();
    std::printf("soak (%s): %d paints at 859x567, resident %ld KiB -> %ld KiB (%+ld KiB), slowest paint %.2f ms, "
                "drawing objects alive: %d (the source ellipse)\n",
                degenerate ? "random corners, degenerate ones included" : "moving corners", paints, before, after, after - before,
                std::chrono::duration<double, std::milli>(worst).count(), GdiplusLiveObjects());
}

// What a rectangle of a repaint and a pixel cost Qt and the X server, from drags of windows
// that repaint squares, and with the repaint's own (`repaint`), as many pixels as a rectangle
// costs; false when the X server or a window could not be run.
bool MeasureRectangleCosts(const RectangleCost& repaint)
{
    std::vector<RectanglesCost> rows{{1, 8, {}}, {256, 8, {}}, {1, 1024, {}}};
    QString error;
    if (!MeasureRectangles({1920, 1080}, RECTS_WINDOW, rows, error)) {
        std::printf("rectangles end to end: %s\n", qPrintable(error));
        return false;
    }
    std::printf("a drag of a window at 1920x1080 that repaints, each move, squares a side apart, by count and side; per\n"
                "paint, CPU ms of the window and of the X server, and the rectangles that reached the screen a move\n");
    std::printf("%6s %6s %7s %7s %7s\n", "count", "side", "window", "server", "rects");
    for (const RectanglesCost& row : rows)
        std::printf("%6d %6d %7.3f %7.3f %7.1f\n", row.count, row.side, row.cost.programMs, row.cost.serverMs,
                    row.cost.screenRects);
    const double none = rows[0].cost.PerPaint();
    const RectangleCost qtAndServer{(rows[1].cost.PerPaint() - none) / 255 * 1000,
                                    (rows[2].cost.PerPaint() - none) / (1024.0 * 1024 - 64) * 1e6};
    const RectangleCost both{qtAndServer.rectUs + repaint.rectUs, qtAndServer.pixelNs + repaint.pixelNs};
    std::printf("a rectangle costs Qt and the X server %.2f us and a pixel %.3f ns, the repaint %.2f us and %.3f ns: a\n"
                "rectangle as much as %.0f pixels (the tuning's damageRectPixels: %d)\n\n",
                qtAndServer.rectUs, qtAndServer.pixelNs, repaint.rectUs, repaint.pixelNs, both.Pixels(),
                RasterTuning::ForThisMachine().damageRectPixels);
    return true;
}

// The live resize rows; false when the X server or a window could not be run.
bool MeasureResizes(const DraggedWindows& windows)
{
    std::printf("live resize from %dx%d to fill the screen, %zu steps at 60 a second; per step, CPU ms of the window and\n"
                "of the X server, the share of the window that reached the screen and the share whose pixels changed, and\n"
                "the bytes that reached the screen\n",
                designedSize.width(), designedSize.height(), ResizeSteps({1920, 1080}).size());
    std::printf("%-17s %-8s %6s %7s %7s %7s %8s %10s\n", "row", "window", "paints", "window", "server", "share", "changed",
                "bytes");
    for (const QSize screen : {QSize(1920, 1080), QSize(3840, 2160)}) {
        const QString name = QString("resize %1x%2").arg(screen.width()).arg(screen.height());
        LiveResize r;
        QString error;
        if (!MeasureResize(screen, windows, r, error)) {
            std::printf("%s: %s\n", qPrintable(name), qPrintable(error));
            return false;
        }
        r.changedShare = ResizeChangedShare(screen);
        for (const auto& [window, c] :
             {std::pair<const char*, const ResizeCost&>{"program", r.program}, {"floor", r.floor}, {"qt", r.qt}}) {
            const QString changed = &c == &r.program ? QString::number(r.changedShare, 'f', 4) : QString("-");
            std::printf("%-17s %-8s %6d %7.2f %7.2f %7.4f %8s %10.0f\n", qPrintable(name), window, c.paints, c.programMs,
                        c.serverMs, c.sentShare, qPrintable(changed), c.screenBytes);
        }
        std::printf("%-17s program/floor %.2f  program/qt %.2f  window program/qt %.2f  sent/changed %.1f\n", qPrintable(name),
                    r.program.PerStep() / r.floor.PerStep(), r.program.PerStep() / r.qt.PerStep(),
                    r.program.programMs / r.qt.programMs, r.program.sentShare / r.changedShare);
    }
    return true;
}

} // namespace

int main(int, char* argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Offscreen screens of ratios 1 and 2, as Qt scales them.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SCREENS_FILE);
    qputenv("QT_SCREEN_SCALE_FACTORS", "x1=1;x2=2;x1.25=1.25");
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    GdiplusStartup(&token, &input, nullptr);
    Worst worst;
    double endToEnd = 0, endToEndQt = 0, server = 0, sentChanged = 0, slowest = 0;
    {
        TApplication application(argv[0]);
        Application->Initialize();

        std::printf("times in ms per picture, medians of interleaved rounds. The paint's parts: repaint, Qt's around it;\n"
                    "check, the texture file's; setup, a queue's; face, geom, fill, strokes. floorF: a solid fill of the\n"
                    "picture; floorC: a copy of it; floor: the fill and a copy of the shape's area from the texture.\n"
                    "qtpanel: the panel drawn with QPainter in a widget. Differing: pixels of each peer's picture unlike\n"
                    "the panel's, all at edges unless said\n");
        std::printf("%-12s %6s  %-5s %7s %7s %6s %6s %6s %6s %7s %7s %7s %7s %7s %7s %7s %7s %7s %6s %6s %6s  differing: "
                    "agg cairo qt qtpanel\n",
                    "panel", "tex", "scene", "paint", "repaint", "check", "setup", "face", "geom", "fill", "strokes", "floorF",
                    "floorC", "floor", "agg", "cairo", "qt", "qtpanel", "p/flr", "p/peer", "p/qtp");
        for (const int side : {64, 256, 1024}) {
            const QImage texture = MakeTexture(side);
            QFile out(TexturePath());
            if (!out.open(QIODevice::WriteOnly) || out.write(EncodeGif(texture)) < 0)
                return 1;
            out.close();
            // A texture file is as old as a user's: the first second after a change, each
            // paint compares the file's bytes, later its unchanged times vouch for them.
            QThread::sleep(2);
            for (const QSize size : {QSize(859, 567), QSize(1920, 1080), QSize(3840, 2160), QSize(7680, 4320)})
                Measure(size, 1, side, worst);
            for (const QSize size : {QSize(859, 567), QSize(1920, 1080)})
                Measure(size, 2, side, worst);
        }
        MeasureComponents();
        const RectangleCost repaintRectangles = MeasureRepaintRectangles();
        std::printf("\n");
        Soak(false, 100000);
        Soak(true, 100000);
        QFile::remove(TexturePath());

        if (!MeasureRectangleCosts(repaintRectangles))
            return 1;
        std::printf("end to end, a drag of %s; per paint, CPU ms of the window and of the X server; per move, the\n"
                    "share of the panel that reached the screen, the share whose pixels changed, the rectangles and\n"
                    "bytes that reached the screen; from a move to the screen, ms\n",
                    "600 moves at 60 a second within 200 pixels of the corner's place");
        std::printf("%-15s %-8s %6s %7s %7s %7s %8s %7s %10s %7s %7s\n", "screen", "window", "paints", "window", "server",
                    "share", "changed", "rects", "bytes", "median", "p99");
        const DraggedWindows windows{PROJECT1, FLOOR_WINDOW, QT_WINDOW, QFileInfo(PROJECT1).dir().filePath("502.gif")};
        // The full paints of ChangedShare read the program's texture, as the program does.
        QFile::copy(windows.texture, TexturePath());
        const std::pair<QSize, double> screens[] = {{{859, 567}, 1},   {{1920, 1080}, 1}, {{1920, 1080}, 1.25},
                                                    {{1920, 1080}, 2}, {{3840, 2160}, 1}, {{3840, 2160}, 1.25},
                                                    {{3840, 2160}, 2}};
        for (const auto& [screen, scale] : screens) {
            const QString name = QString("%1x%2@%3").arg(screen.width()).arg(screen.height()).arg(scale);
            EndToEnd e;
            QString error;
            if (!MeasureEndToEnd(screen, scale, windows, e, error)) {
                std::printf("end to end at %s: %s\n", qPrintable(name), qPrintable(error));
                return 1;
            }
            e.changedShare = ChangedShare(screen, scale);
            for (const auto& [window, c] :
                 {std::pair<const char*, const DragCost&>{"program", e.program}, {"floor", e.floor}, {"qt", e.qt}}) {
                const QString changed = &c == &e.program ? QString::number(e.changedShare, 'f', 4) : QString("-");
                std::printf("%-15s %-8s %6d %7.2f %7.2f %7.4f %8s %7.1f %10.0f %7.2f %7.2f\n", qPrintable(name), window, c.paints,
                            c.programMs, c.serverMs, c.damagedShare, qPrintable(changed), c.screenRects, c.screenBytes,
                            c.latencyMedian, c.latencyP99);
            }
            std::printf("%-15s program/floor %.2f  program/qt %.2f  server/floor %.2f  sent/changed %.1f\n", qPrintable(name),
                        e.Ratio(), e.QtRatio(), e.ServerRatio(), e.SentRatio());
            endToEnd = std::max(endToEnd, e.Ratio());
            endToEndQt = std::max(endToEndQt, e.QtRatio());
            server = std::max(server, e.ServerRatio());
            sentChanged = std::max(sentChanged, e.SentRatio());
            slowest = std::max(slowest, e.program.latencyP99);
        }
        QFile::remove(TexturePath());
        if (!MeasureResizes(windows))
            return 1;
    }
    std::printf("drawing objects alive at shutdown: %d, shutdown status %d\n", GdiplusLiveObjects(), int(GdiplusShutdown(token)));
    std::printf("the program's slowest 99th percentile from a move to the screen: %.2f ms; its worst X server/floor: %.2f; "
                "its worst sent/changed: %.1f\n",
                slowest, server, sentChanged);
    std::printf("worst paint/floor: %.2f  worst paint/peer: %.2f  end-to-end/floor-window: %.2f  worst paint/qt-panel: %.2f  "
                "end-to-end/qt-window: %.2f\n",
                worst.floor, worst.peer, endToEnd, worst.qtPanel, endToEndQt);
    return 0;
}
