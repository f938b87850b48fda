// Times a drag frame of the warp panel against the floors of its frame (a solid fill and
// one copy of it) and against the way a Qt programmer would draw it by default, all in one
// run, on the offscreen platform. Prints medians of interleaved rounds and their ratios.
#include "GifWriter.h"
#include "Unit1.h"

#include "classlib/Application.h"
#include "drawing/Gdiplus.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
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

void Press(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, Qt::NoModifier);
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

// The same frame as a Qt programmer would draw it by default: the texture decoded once,
// the ellipse under a projective world transform.
class PeerWidget : public QWidget {
public:
    QImage texture;
    std::array<QPoint, 4> corners;
    QRect layout;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        QTransform t;
        QTransform::quadToQuad(QPolygonF(QRectF(layout)).mid(0, 4),
                               QPolygonF({corners[0], corners[1], corners[3], corners[2]}), t);
        p.setTransform(t);
        p.setPen(Qt::NoPen);
        p.setBrush(QBrush(texture));
        p.drawEllipse(layout);
        p.resetTransform();
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(corners[0], corners[1]);
        p.drawLine(corners[1], corners[3]);
        p.drawLine(corners[3], corners[2]);
        p.drawLine(corners[2], corners[0]);
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::NoBrush);
        for (const QPoint& c : corners)
            p.drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
    }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs every measurement once per round, interleaved, and keeps the medians in ms.
std::map<std::string, double> Interleave(int rounds, const std::vector<std::pair<std::string, std::function<void()>>>& runs)
{
    std::map<std::string, std::vector<double>> samples;
    for (int r = 0; r < rounds; ++r)
        for (const auto& [name, run] : runs) {
            const auto start = Clock::now();
            run();
            samples[name].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    std::map<std::string, double> medians;
    for (auto& [name, s] : samples)
        medians[name] = Median(s);
    return medians;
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
    double floor = 0;
    double peer = 0;
};

// At `ratio` 1 the panel paints into its backing store, as on a screen of 96 dpi; at
// another ratio it paints into an image of that many device pixels per pixel, as on a
// scaled screen, and so do the peer and the floors.
void Measure(QSize size, double ratio, int side, const QImage& texture, Worst& worst)
{
    TMyPanel panel(nullptr);
    panel.resize(size);
    panel.show();
    PeerWidget peer;
    peer.resize(size);
    peer.texture = texture.convertToFormat(QImage::Format_RGB32);
    peer.show();
    QCoreApplication::processEvents();

    // The parts draw into `frame`; each floor has images of its own, which, like the
    // panel's backing store, nothing else touches between its rounds.
    const QSize device = size * ratio;
    QImage frame(device, QImage::Format_RGB32), floorFrame(device, QImage::Format_RGB32);
    QImage copySource(device, QImage::Format_RGB32), copy(device, QImage::Format_RGB32);
    QImage scaled(device, QImage::Format_RGB32), peerScaled(device, QImage::Format_RGB32);
    for (QImage* image : {&frame, &scaled, &peerScaled})
        image->setDevicePixelRatio(ratio);
    copySource.fill(Qt::white);
    auto paint = [&] {
        if (ratio == 1)
            panel.Repaint();
        else
            panel.render(&scaled);
    };
    const std::u16string file = TexturePath().toStdU16String();

    for (const bool warped : {false, true}) {
        panel.ResetWarp();
        panel.Repaint();
        if (warped) {
            const std::array<QPoint, 4> from = CornersOf(panel), to = StrongWarp(size);
            for (int i = 0; i < 4; ++i)
                Drag(panel, from[i], to[i]);
        }
        const std::array<QPoint, 4> corners = CornersOf(panel);
        peer.corners = corners;
        const TRect r = TMyPanel::InitialLayout(size.width(), size.height());
        peer.layout = QRect(r.Left, r.Top, r.Width(), r.Height());
        std::array<TGPPointF, 4> pts;
        for (int i = 0; i < 4; ++i)
            pts[i] = {float(corners[i].x()), float(corners[i].y())};
        TGPGraphicsPath source;
        source.AddEllipse(r.Left, r.Top, r.Width(), r.Height());
        const TGPImage image(file);
        const TGPTextureBrush brush(&image);
        const auto warpedPath = source.Clone();
        TGPRectF bounds;
        warpedPath->GetBounds(&bounds);
        warpedPath->Warp(pts.data(), 4, bounds);

        const auto m = Interleave(warped || device.width() < 3000 ? 41 : 21, {
            {"paint", [&] { if (!warped) panel.ResetWarp(); paint(); }},
            {"decode", [&] { const TGPImage again(file); }},
            {"geometry", [&] {
                 const auto path = source.Clone();
                 TGPRectF b;
                 path->GetBounds(&b);
                 path->Warp(pts.data(), 4, b);
             }},
            {"fill", [&] {
                 DeviceContext dc(frame);
                 TGPGraphics g(&dc);
                 g.FillPath(&brush, warpedPath.get());
             }},
            {"strokes", [&] {
                 DeviceContext dc(frame);
                 TGPGraphics g(&dc);
                 TGPPen pen(0xFF000000);
                 for (int i : {0, 1, 3, 2})
                     g.DrawLine(&pen, pts[i].X, pts[i].Y, pts[(i == 0) + (i == 1) * 3 + (i == 3) * 2].X, pts[(i == 0) + (i == 1) * 3 + (i == 3) * 2].Y);
                 pen.SetWidth(2);
                 for (const TGPPointF& c : pts)
                     g.DrawRectangle(&pen, c.X - 3, c.Y - 3, 6, 6);
             }},
            {"floor fill", [&] { floorFrame.fill(Qt::white); }},
            {"floor copy", [&] { std::memcpy(copy.bits(), copySource.constBits(), size_t(copy.sizeInBytes())); }},
            {"peer", [&] { if (ratio == 1) peer.repaint(); else peer.render(&peerScaled); }},
        });
        const double toFloor = m.at("paint") / m.at("floor fill"), toPeer = m.at("paint") / m.at("peer");
        worst.floor = std::max(worst.floor, toFloor);
        if (warped)
            worst.peer = std::max(worst.peer, toPeer);
        const QString name = QString("%1x%2%3").arg(size.width()).arg(size.height()).arg(ratio == 1 ? "" : "@" + QString::number(ratio));
        std::printf("%-12s %5d²  %-6s %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f %7.3f %6.2f %6.2f\n",
                    qPrintable(name), side, warped ? "warp" : "first", m.at("paint"), m.at("decode"),
                    m.at("geometry"), m.at("fill"), m.at("strokes"), m.at("floor fill"), m.at("floor copy"),
                    m.at("peer"), toFloor, toPeer);
    }
}

void Soak(bool degenerate, int paints)
{
    TMyPanel panel(nullptr);
    panel.resize(859, 567);
    panel.show();
    QCoreApplication::processEvents();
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
            to = c[(k + 1) % 4];  // onto another corner
        if (degenerate && i % 11 == 0)
            to = QPoint(i % 2 ? INT_MAX / 2 : INT_MIN / 2, i % 3 ? 2000000000 : -2000000000);
        const auto start = Clock::now();
        Drag(panel, c[k], to);
        worst = std::max(worst, Clock::now() - start);
    }
    const long after = ResidentKiB();
    std::printf("soak (%s): %d paints at 859x567, resident %ld KiB -> %ld KiB (%+ld KiB), slowest paint %.2f ms, "
                "drawing objects alive: %d (the source ellipse)\n",
                degenerate ? "random corners, degenerate ones included" : "moving corners", paints, before, after,
                after - before, std::chrono::duration<double, std::milli>(worst).count(), GdiplusLiveObjects());
}

} // namespace

int main(int, char* argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    GdiplusStartup(&token, &input, nullptr);
    {
        TApplication application(argv[0]);
        Application->Initialize();

        std::printf("times in ms per frame (medians of interleaved rounds); floor fill: a solid fill of the frame\n");
        std::printf("%-12s %6s  %-6s %7s %7s %7s %7s %7s %7s %7s %7s %6s %6s\n", "panel", "tex", "scene", "paint",
                    "decode", "geom", "fill", "strokes", "floorF", "floorC", "peer", "p/flr", "p/peer");
        Worst worst;
        for (const int side : {64, 256, 1024}) {
            const QImage texture = MakeTexture(side);
            QFile out(TexturePath());
            if (!out.open(QIODevice::WriteOnly) || out.write(EncodeGif(texture)) < 0)
                return 1;
            out.close();
            // A texture file is as old as a user's: the first second after a change, each
            // paint compares the file's bytes, later its unchanged times vouch for them.
            QThread::sleep(2);
            for (const QSize size : {QSize(859, 567), QSize(1920, 1080), QSize(3840, 2160)})
                Measure(size, 1, side, texture, worst);
            for (const QSize size : {QSize(859, 567), QSize(1920, 1080)})
                Measure(size, 2, side, texture, worst);
        }
        std::printf("worst paint/floor: %.2f  worst paint/peer: %.2f\n", worst.floor, worst.peer);
        Soak(false, 100000);
        Soak(true, 100000);
        QFile::remove(TexturePath());
    }
    std::printf("drawing objects alive at shutdown: %d, shutdown status %d\n", GdiplusLiveObjects(),
                int(GdiplusShutdown(token)));
    return 0;
}
