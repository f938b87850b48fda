// The panel's picture against its mathematics (tests/oracle): random corners of every kind
// at every common device pixel ratio, with textures that let the face show through; and
// the texture file, changed in every way a file can be, shown as it then is at the next
// paint.
#include "PanelOracle.h"
#include "WindowSupport.h"

#include "classlib/Application.h"
#include "drawing/GdiplusBase.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QTransform>
#include <QWindow>

#include <dlfcn.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file system whose times are whole seconds, as many keep them: while `wholeSeconds` is
// set, every stat of a regular file reports its times so.
bool wholeSeconds = false;

void Coarse(int result, struct stat* info)
{
    if (result == 0 && wholeSeconds && S_ISREG(info->st_mode)) {
        info->st_mtim.tv_nsec = 0;
        info->st_ctim.tv_nsec = 0;
    }
}

} // namespace

extern "C" int stat(const char* path, struct stat* info) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char*, struct stat*)>(dlsym(RTLD_NEXT, "stat"));
    const int result = real(path, info);
    Coarse(result, info);
    return result;
}

extern "C" int fstat(int fd, struct stat* info) noexcept
{
    static const auto real = reinterpret_cast<int (*)(int, struct stat*)>(dlsym(RTLD_NEXT, "fstat"));
    const int result = real(fd, info);
    Coarse(result, info);
    return result;
}

namespace {

QScreen* ScreenOf(double ratio)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio)
            return screen;
    return nullptr;
}

QString TextureFile()
{
    return QCoreApplication::applicationDirPath() + "/502.gif";
}

struct Window {
    std::unique_ptr<TForm1> form;
    TMyPanel* panel = nullptr;

    explicit Window(QScreen* screen)
        : form(std::make_unique<TForm1>(nullptr))
    {
        form->AfterConstruction();
        form->show();
        form->windowHandle()->setScreen(screen);
        form->move(screen->geometry().topLeft() + QPoint(20, 20));
        panel = PanelOf(*form);
    }
    bool Ready() const
    {
        return QTest::qWaitForWindowExposed(form.get()) && QTest::qWaitFor([&] { return panel->IsLaidOut(); });
    }
    double Ratio() const { return form->devicePixelRatioF(); }
    // The panel's device pixels in the window's, where Qt puts them.
    QRect Area() const { return QTransform::fromScale(Ratio(), Ratio()).map(QRegion(panel->geometry())).boundingRect(); }
    void Drag(QPoint from, QPoint to) const
    {
        Send(*panel, QEvent::MouseButtonPress, from, Qt::LeftButton);
        Send(*panel, QEvent::MouseMove, to, Qt::LeftButton);
        Send(*panel, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
};

// The layout rectangle of a panel w x h: half its size, centred up to the rounding.
QRect Layout(QSize size)
{
    const int hw = size.width() / 2, hh = size.height() / 2;
    return {hw / 2, hh / 2, hw, hh};
}

using Corners = std::array<QPoint, 4>;

Corners LayoutCorners(const QRect& r)
{
    return {r.topLeft(), QPoint(r.left() + r.width(), r.top()), QPoint(r.left(), r.top() + r.height()),
            QPoint(r.left() + r.width(), r.top() + r.height())};
}

long long Cross(QPoint o, QPoint a, QPoint b)
{
    return (long long)(a.x() - o.x()) * (b.y() - o.y()) - (long long)(a.y() - o.y()) * (b.x() - o.x());
}

// The turns at ul, ur, lr, ll, the quadrilateral's order around.
std::array<long long, 4> Turns(const Corners& c)
{
    const QPoint ring[4] = {c[0], c[1], c[3], c[2]};
    std::array<long long, 4> turns{};
    for (int i = 0; i < 4; ++i)
        turns[i] = Cross(ring[(i + 3) % 4], ring[i], ring[(i + 1) % 4]);
    return turns;
}

bool Convex(const Corners& c)
{
    const auto t = Turns(c);
    return std::all_of(t.begin(), t.end(), [](long long v) { return v > 0; })
        || std::all_of(t.begin(), t.end(), [](long long v) { return v < 0; });
}

// The least height of the four triangles of consecutive corners.
double Thinnest(const Corners& c)
{
    const QPoint ring[4] = {c[0], c[1], c[3], c[2]};
    double least = 1e300;
    for (int i = 0; i < 4; ++i) {
        const QPoint a = ring[i], b = ring[(i + 1) % 4], d = ring[(i + 2) % 4];
        const double longest = std::max({std::hypot(b.x() - a.x(), b.y() - a.y()), std::hypot(d.x() - a.x(), d.y() - a.y()),
                                         std::hypot(d.x() - b.x(), d.y() - b.y())});
        least = std::min(least, std::abs(double(Cross(a, b, d))) / longest);
    }
    return least;
}

// Whether the warped ellipse's curve runs through the panel for a good part of its way.
bool CrossesPanel(const Corners& c, const Corners& layout)
{
    const QRectF ellipse(layout[0], layout[3]);
    const auto map = oracle::Perspective::Of(ellipse, {c[0], c[1], c[2], c[3]});
    if (!map)
        return false;
    const QRectF panel(0, 0, 2 * layout[0].x() + ellipse.width(), 2 * layout[0].y() + ellipse.height());
    int inside = 0;
    for (int s = 0; s < 1000; ++s) {
        bool front = false;
        const QPointF p = map->Forward(ellipse.center().x() + ellipse.width() / 2 * std::cos(s * M_PI / 500),
                                       ellipse.center().y() + ellipse.height() / 2 * std::sin(s * M_PI / 500), &front);
        inside += front && panel.contains(p);
    }
    return inside >= 50;
}

// Random corners of one kind about the layout's.
Corners RandomCorners(const QString& kind, const Corners& layout, std::mt19937& random)
{
    auto spread = [&](int by) { return int(random() % unsigned(2 * by + 1)) - by; };
    auto near = [&](QPoint p, int by) { return p + QPoint(spread(by), spread(by)); };
    for (;;) {
        Corners c;
        for (int i = 0; i < 4; ++i)
            c[i] = near(layout[i], 150);
        if (kind == "concave") {
            // One corner inside the triangle of the other three.
            const int k = int(random() % 4);
            const int others[4][3] = {{1, 3, 2}, {0, 2, 3}, {0, 1, 3}, {1, 0, 2}};
            const double wa = 0.1 + (random() % 800) / 1000.0, wb = 0.1 + (random() % 800) / 1000.0 * (0.9 - wa);
            const QPoint a = c[others[k][0]], b = c[others[k][1]], d = c[others[k][2]];
            c[k] = QPointF(a * wa + b * wb + d * (1 - wa - wb)).toPoint();
            if (Convex(c) || Thinnest(c) < 0.01)
                continue;
        } else if (kind == "collinear") {
            // Three corners on one line: no map, and no fill.
            const QPoint from = c[0], step(1 + int(random() % 40), int(random() % 9) - 4);
            c[1] = from + step * int(3 + random() % 8);
            c[3] = from + step * int(11 + random() % 6);
        } else if (kind == "near-degenerate") {
            // Three corners all but on one line: the fourth's distance from the line through
            // two others a few thousandths of a pixel to a pixel.
            const QPoint from = c[0], step(1 + int(random() % 40), int(random() % 9) - 4);
            c[1] = from + step * int(3 + random() % 8);
            c[3] = from + step * int(11 + random() % 6) + QPoint(0, random() % 2 ? 1 : -1);
            const double thinnest = Thinnest(c);
            if (thinnest < 0.002 || thinnest > 2)
                continue;
        } else if (kind == "crossing") {
            std::swap(c[random() % 2 ? 1 : 2], c[3]);
            if (Thinnest(c) < 0.01)
                continue;
        } else if (kind == "far outside") {
            // Most corners up to three times coordinateLimit away, the curve still crossing the
            // panel.
            for (QPoint& p : c)
                if (random() % 4)
                    p += QPoint(spread(1), spread(1)) * std::pow(10.0, 3 + (random() % 1000) / 300.0);
            if (Thinnest(c) < 0.01 || !CrossesPanel(c, layout))
                continue;
        } else if (kind == "convex" && (!Convex(c) || Thinnest(c) < 0.01)) {
            continue;
        }
        // Each corner is then dragged from its place in the layout, which no corner dragged
        // before it may cover.
        bool clear = true;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < i; ++j)
                clear = clear && (std::abs(c[j].x() - layout[i].x()) > 8 || std::abs(c[j].y() - layout[i].y()) > 8);
        if (clear)
            return c;
    }
}

// A texture of random size and texels, a quarter of them clear and a quarter half clear.
QImage RandomTexture(std::mt19937& random)
{
    QImage texture(int(3 + random() % 30), int(3 + random() % 30), QImage::Format_ARGB32);
    for (int y = 0; y < texture.height(); ++y)
        for (int x = 0; x < texture.width(); ++x) {
            const unsigned kind = random() % 4;
            const int alpha = kind == 0 ? 0 : kind == 1 ? int(1 + random() % 254) : 255;
            texture.setPixel(x, y, qRgba(int(random() % 256), int(random() % 256), int(random() % 256), alpha));
        }
    return texture;
}

bool WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A flat opaque texture, encoded so that two colours give files of one size.
QByteArray FlatTexture(QRgb color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Rewrites the file's bytes where it is: the same inode, and the same size when they are.
bool RewriteInPlace(const QString& name, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY);
    const bool written =
        fd >= 0 && ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size() && ::ftruncate(fd, bytes.size()) == 0;
    return ::close(fd) == 0 && written;
}

} // namespace

class tst_Picture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void panelMatchesItsMathematics_data();
    void panelMatchesItsMathematics();
    void textureFileAtEveryTiming_data();
    void textureFileAtEveryTiming();

private:
    std::unique_ptr<TApplication> application;
    ULONG_PTR token = 0;
};

void tst_Picture::initTestCase()
{
    GdiplusStartupInput input;
    QCOMPARE(GdiplusStartup(&token, &input, nullptr), Ok);
    application = std::make_unique<TApplication>("tst_picture");
    application->Initialize();
}

void tst_Picture::cleanup()
{
    wholeSeconds = false;
    QCOMPARE(GdiplusLiveObjects(), 0);
    QFile::remove(TextureFile());
}

void tst_Picture::panelMatchesItsMathematics_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("textured");
    unsigned seed = 1;
    for (const char* kind : {"convex", "concave", "near-degenerate", "crossing", "far outside"})
        for (const double ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
            QTest::addRow("%s at %g", kind, ratio) << ratio << QString(kind) << seed++ << true;
    QTest::addRow("collinear at 1.5") << 1.5 << QString("collinear") << seed++ << true;
    QTest::addRow("convex, no texture file, at 1.25") << 1.25 << QString("convex") << seed++ << false;
}

// Every device pixel of the panel's full paint is the oracle's, but for those in the band along
// the curve, which take one of its two colours; the band is as wide as the warp's tolerance
// on the device, and no wider.
void tst_Picture::panelMatchesItsMathematics()
{
    QFETCH(double, ratio);
    QFETCH(QString, kind);
    QFETCH(unsigned, seed);
    QFETCH(bool, textured);
    std::mt19937 random(seed);
    const QImage texture = RandomTexture(random);
    if (textured)
        QVERIFY(WriteFile(TextureFile(), Png(texture)));

    Window w(ScreenOf(ratio));
    QVERIFY(w.Ready());
    QCOMPARE(w.Ratio(), ratio);
    QVERIFY(!w.panel->hasFocus());
    const QRect layout = Layout(w.panel->size());
    const Corners from = LayoutCorners(layout), to = RandomCorners(kind, from, random);
    for (int i = 0; i < 4; ++i)
        w.Drag(from[i], to[i]);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(QPointF(w.panel->Corners()[i].X, w.panel->Corners()[i].Y), QPointF(to[i]));
    // A press on a handle gives the panel the keyboard, whose ring the oracle does not draw.
    w.form->Button1->setFocus();
    QVERIFY(!w.panel->hasFocus());

    const QImage shown = FullPaint(*w.form, *w.panel);
    const QPalette& palette = w.panel->palette();
    const oracle::Scene scene{w.panel->size(),
                              ratio,
                              QPointF(w.panel->pos()) * ratio - QPointF(w.Area().topLeft()),
                              layout,
                              to,
                              QImage(TextureFile()).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                              palette.color(QPalette::Light).rgb(),
                              palette.color(QPalette::Dark).rgb(),
                              0xFFFFFFFF};
    const oracle::Picture picture = oracle::Draw(scene, shown.size());
    const oracle::Comparison c = oracle::Compare(picture, shown);
    QVERIFY2(c.wrong == 0,
             qPrintable(
                 QString("corners %1 %2 %3 %4: %5 device pixels differ, the first at (%6, %7), "
                         "%8 where the oracle has %9")
                     .arg(QDebug::toString(to[0]), QDebug::toString(to[1]), QDebug::toString(to[2]), QDebug::toString(to[3]))
                     .arg(c.wrong)
                     .arg(c.firstWrong.x())
                     .arg(c.firstWrong.y())
                     .arg(c.shownAt, 8, 16)
                     .arg(c.expectedAt, 8, 16)));
    // The band holds no more than its width along the curve (and a few pixels where it
    // leaves the picture).
    QVERIFY2(picture.bandPixels <= picture.bandArea + 64,
             qPrintable(QString("%1 pixels in a band of %2").arg(picture.bandPixels).arg(picture.bandArea)));
    qInfo("band %.3f device pixels (outside, the Beziers' excess up to %.3f more): %d pixels in it along %.0f of curve, "
          "%d of them filled otherwise, the farthest %.3f from the ellipse",
          oracle::BandWidth(ratio), picture.widestBezier, picture.bandPixels, picture.curveLength, c.tookOther, c.farthestOther);
}

void tst_Picture::textureFileAtEveryTiming_data()
{
    QTest::addColumn<bool>("coarse");
    QTest::addColumn<QString>("change");
    for (const bool coarse : {false, true})
        for (const char* change : {"rewritten in place", "rewritten in place, its times put back", "replaced by rename",
                                   "touched without a change", "truncated and restored", "removed and put back"})
            QTest::addRow("%s%s", change, coarse ? ", whole-second times" : "") << coarse << QString(change);
}

// Within the second of the paint before, the next paint shows what the file then holds.
void tst_Picture::textureFileAtEveryTiming()
{
    QFETCH(bool, coarse);
    QFETCH(QString, change);
    const QByteArray first = FlatTexture(0xFF2060A0), second = FlatTexture(0xFFC04010);
    QCOMPARE(first.size(), second.size());
    QVERIFY(WriteFile(TextureFile(), first));
    Window w(QGuiApplication::primaryScreen());
    QVERIFY(w.Ready());
    const QRect layout = Layout(w.panel->size());
    const QPoint centre = layout.center() * w.Ratio();
    auto shows = [&](QRgb expected) {
        w.panel->Repaint();
        const QRgb pixel = Shown(*w.form, *w.panel).pixel(centre);
        if (pixel != expected)
            qWarning("the panel shows %08x where the file holds %08x", pixel, expected);
        return pixel == expected;
    };
    // Begun early in a second, so that the steps lie within it, and the times of a coarse file
    // system then all alike (under a load that delays them past it, the case is only less sharp).
    if (coarse) {
        timespec now;
        QVERIFY(QTest::qWaitFor([&] { return clock_gettime(CLOCK_REALTIME, &now) == 0 && now.tv_nsec < 300'000'000; }, 2000));
        wholeSeconds = true;
    }
    QVERIFY(shows(0xFF2060A0));
    const QByteArray name = QFile::encodeName(TextureFile());
    if (change == "rewritten in place") {
        QVERIFY(RewriteInPlace(TextureFile(), second));
        QVERIFY(shows(0xFFC04010));
    } else if (change == "rewritten in place, its times put back") {
        struct stat before;
        QCOMPARE(::stat(name.constData(), &before), 0);
        QVERIFY(RewriteInPlace(TextureFile(), second));
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        QVERIFY(shows(0xFFC04010));
    } else if (change == "replaced by rename") {
        QVERIFY(WriteFile(TextureFile() + ".new", second));
        QCOMPARE(::rename(QFile::encodeName(TextureFile() + ".new").constData(), name.constData()), 0);
        QVERIFY(shows(0xFFC04010));
    } else if (change == "touched without a change") {
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), nullptr, 0), 0);
        QVERIFY(shows(0xFF2060A0));
    } else if (change == "truncated and restored") {
        QCOMPARE(::truncate(name.constData(), 0), 0);
        QVERIFY(shows(0xFFFFFFFF));
        QVERIFY(RewriteInPlace(TextureFile(), first));
        QVERIFY(shows(0xFF2060A0));
        QVERIFY(RewriteInPlace(TextureFile(), second));
        QVERIFY(shows(0xFFC04010));
    } else if (change == "removed and put back") {
        QVERIFY(QFile::remove(TextureFile()));
        QVERIFY(shows(0xFFFFFFFF));
        QVERIFY(WriteFile(TextureFile(), second));
        QVERIFY(shows(0xFFC04010));
    }
}

int main(int argc, char* argv[])
{
    // Screens of every common ratio, side by side, as Qt scales them.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SCREENS_FILE);
    qputenv("QT_SCREEN_SCALE_FACTORS", "1;1.25;1.5;1.75;2;2.25;3");
    QApplication application(argc, argv);
    tst_Picture test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_picture.moc"
