#include "drawing/Gdiplus.h"
#include "geometry/Limit.h"
#include "geometry/Warp.h"
#include "raster/Context.h"
#include "raster/Queue.h"
#include "reference/DifferingPixels.h"
#include "reference/TestImages.h"
#include "reference/TextureFiles.h"

#include <QPainter>
#include <QPainterPath>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>

#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <unistd.h>

namespace {

std::u16string Utf16(const QString& s)
{
    return s.toStdU16String();
}

// What reaches Qt's log while `run` runs.
QStringList Logged(const std::function<void()>& run)
{
    static QStringList* logged = nullptr;
    QStringList messages;
    logged = &messages;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { logged->append(text); });
    run();
    qInstallMessageHandler(previous);
    return messages;
}

// What the process writes to its standard error while `run` runs, where libraries write
// straight to it.
QByteArray WrittenToStandardError(const std::function<void()>& run)
{
    std::fflush(stderr);
    std::FILE* file = std::tmpfile();
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(file), STDERR_FILENO);
    run();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::rewind(file);
    QByteArray written;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        written.append(chunk, qsizetype(n));
    std::fclose(file);
    return written;
}

QImage White(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

class tst_Drawing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void shutdownWaitsForObjects();
    void objectsNeedStartup();
    void cloneIsIndependent();
    void warpFlatness_data();
    void warpFlatness();
    void imageLoading_data();
    void imageLoading();
    void everyDecoderQuiet_data();
    void everyDecoderQuiet();
    void unchangedBytesAreNotDecodedAgain();
    void oldFileRewrittenInPlace();
    void textureTilesFromOrigin();
    void noImageFillsNothing();
    void penStrokes_data();
    void penStrokes();
    void coordinatesOutsideTheSurface();
    void beyondTheLimitDrawsAsAtIt_data();
    void beyondTheLimitDrawsAsAtIt();
    void spanFillMatchesQPainter_data();
    void spanFillMatchesQPainter();
    void spanFillKeepsToItsClip();
    void queuedDrawingMatchesDrawingInOrder_data();
    void queuedDrawingMatchesDrawingInOrder();

private:
    ULONG_PTR token = 0;
    QTemporaryDir dir;
};

void tst_Drawing::initTestCase()
{
    GdiplusStartupInput input;
    QCOMPARE(GdiplusStartup(&token, &input, nullptr), Ok);
}

void tst_Drawing::cleanupTestCase()
{
    QCOMPARE(GdiplusLiveObjects(), 0);
    QCOMPARE(GdiplusShutdown(token), Ok);
}

void tst_Drawing::shutdownWaitsForObjects()
{
    {
        const TGPPen pen(0xFF000000);
        QCOMPARE(GdiplusLiveObjects(), 1);
        QCOMPARE(GdiplusShutdown(token), ObjectBusy);
    }
    QCOMPARE(GdiplusLiveObjects(), 0);
    QCOMPARE(GdiplusShutdown(token), Ok);
    GdiplusStartupInput input;
    input.GdiplusVersion = 2;
    QCOMPARE(GdiplusStartup(&token, &input, nullptr), UnsupportedGdiplusVersion);
    input.GdiplusVersion = 1;
    QCOMPARE(GdiplusStartup(&token, &input, nullptr), Ok);
    QCOMPARE(GdiplusStartup(&token, &input, nullptr), WrongState);
}

void tst_Drawing::objectsNeedStartup()
{
    QCOMPARE(GdiplusShutdown(token), Ok);
    {
        TGPGraphicsPath path;
        QCOMPARE(path.GetLastStatus(), GdiplusNotInitialized);
        QCOMPARE(path.AddEllipse(0, 0, 10, 10), GdiplusNotInitialized);
        QCOMPARE(path.GetPointCount(), 0);
        // Even then a clone is an object, unusable in its turn.
        const auto clone = path.Clone();
        QVERIFY(clone);
        QCOMPARE(clone->GetLastStatus(), GdiplusNotInitialized);
        QCOMPARE(clone->AddEllipse(0, 0, 10, 10), GdiplusNotInitialized);
    }
    GdiplusStartupInput input;
    QCOMPARE(GdiplusStartup(&token, &input, nullptr), Ok);
}

void tst_Drawing::cloneIsIndependent()
{
    TGPGraphicsPath source;
    QCOMPARE(source.AddEllipse(214, 141, 429, 283), Ok);
    const Path before = source.Data();
    const auto clone = source.Clone();
    QVERIFY(clone);
    TGPRectF bounds;
    QCOMPARE(clone->GetBounds(&bounds), Ok);
    QCOMPARE(bounds, (TGPRectF{214, 141, 429, 283}));
    const TGPPointF corners[4] = {{0, 0}, {859, 0}, {100, 567}, {700, 400}};
    QCOMPARE(clone->Warp(corners, 4, bounds), Ok);
    QVERIFY(clone->GetPointCount() > 13);
    QCOMPARE(source.Data().points, before.points);
    QCOMPARE(source.Data().types, before.types);
    QCOMPARE(clone->Warp(corners, 3, bounds), InvalidParameter);
}

void tst_Drawing::warpFlatness_data()
{
    QTest::addColumn<float>("flatness");
    QTest::addColumn<int>("status");
    QTest::newRow("a quarter") << 0.25f << int(Ok);
    QTest::newRow("a 64th, the finest") << 1.0f / 64 << int(Ok);
    QTest::newRow("finer") << std::nextafter(1.0f / 64, 0.0f) << int(InvalidParameter);
    QTest::newRow("none") << 0.0f << int(InvalidParameter);
    QTest::newRow("negative") << -0.25f << int(InvalidParameter);
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << int(InvalidParameter);
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << int(InvalidParameter);
}

// A warp takes any flatness from a 64th of a pixel up: finer shows nothing more.
void tst_Drawing::warpFlatness()
{
    QFETCH(float, flatness);
    QFETCH(int, status);
    TGPGraphicsPath path;
    QCOMPARE(path.AddEllipse(214, 141, 429, 283), Ok);
    const TGPPointF corners[4] = {{0, 0}, {859, 0}, {100, 567}, {700, 400}};
    QCOMPARE(int(path.Warp(corners, 4, {214, 141, 429, 283}, WarpModePerspective, flatness)), status);
}

// What loading a file of the case gives: the status follows from its kind.
Status LoadStatus(const texturefile::Case& file)
{
    switch (file.kind) {
    case texturefile::Kind::Missing:
    case texturefile::Kind::Dangling:
    case texturefile::Kind::LinkLoop: return FileNotFound;
    case texturefile::Kind::Directory: return InvalidParameter;
    case texturefile::Kind::Unreadable: return AccessDenied;
    case texturefile::Kind::Bytes: break;
    }
    return file.width ? Ok : UnknownImageFormat;
}

void tst_Drawing::imageLoading_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("width");
    QFile texture(QStringLiteral(TEXTURE_FILE));
    QVERIFY(texture.open(QIODevice::ReadOnly));
    int n = 0;
    for (const texturefile::Case& file : texturefile::Cases(texture.readAll())) {
        // Root reads any file, so that no file is unreadable to it.
        if (file.kind == texturefile::Kind::Unreadable && geteuid() == 0)
            continue;
        const QString path = dir.path() + QString("/%1.gif").arg(++n);
        QVERIFY2(texturefile::LayDown(file, path), file.name);
        QTest::newRow(file.name) << path << int(LoadStatus(file)) << file.width.value_or(0);
    }
}

void tst_Drawing::imageLoading()
{
    QFETCH(QString, name);
    QFETCH(int, expected);
    QFETCH(int, width);
    std::optional<TGPImage> loaded;
    // Whatever the file holds, no decoder has a word to say of it.
    const QStringList logged = Logged([&] { loaded.emplace(Utf16(name)); });
    QVERIFY2(logged.isEmpty(), qPrintable(logged.join('\n')));
    const TGPImage& image = *loaded;
    QCOMPARE(int(image.GetLastStatus()), expected);
    QCOMPARE(int(image.GetWidth()), width);
    QCOMPARE(image.Pixels().isNull(), width == 0);
}

void tst_Drawing::everyDecoderQuiet_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected");
    QFile texture(QStringLiteral(TEXTURE_FILE));
    QVERIFY(texture.open(QIODevice::ReadOnly));
    // Every format Qt decodes here, as its own writer writes it (the GIF, which Qt does not
    // write, is the texture).
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    QMap<QByteArray, QByteArray> files{{"gif", texture.readAll()}};
    for (const QByteArray& format : formats) {
        QBuffer buffer(&files[format]);
        buffer.open(QIODevice::WriteOnly);
        if (format != "gif" && !Checker(40, 30).save(&buffer, format.constData()))
            files.remove(format);
    }
    for (auto f = files.cbegin(); f != files.cend(); ++f) {
        const QByteArray& whole = f.value();
        // Cut short as a copy caught half way is; or with a run of bytes in its middle
        // scrambled, as a damaged file has.
        QByteArray scrambled = whole;
        for (qsizetype i = whole.size() / 2; i < std::min(whole.size(), whole.size() / 2 + 16); ++i)
            scrambled[i] = char(scrambled[i] ^ 0x5A);
        QTest::addRow("%s whole", f.key().constData()) << whole << int(Ok);
        QTest::addRow("%s cut short", f.key().constData()) << whole.left(whole.size() / 2) << int(UnknownImageFormat);
        // Where the middle is pixels with no check on them (or, in a GIF, codes for pixels),
        // other bytes there are another picture; PNG's checksums, JPEG's markers and the text
        // formats' syntax tell damage.
        const bool stillAPicture = QByteArrayList{"bmp", "cur", "ico", "gif", "pbm", "pgm", "ppm"}.contains(f.key());
        QTest::addRow("%s scrambled", f.key().constData()) << scrambled << int(stillAPicture ? Ok : UnknownImageFormat);
    }
}

// Whatever a file of any format holds, its decoder writes nothing, to Qt's log or straight
// to standard error: a file cut short is no image (TEXTURE.md), and a damaged one is no
// image or, where its format cannot tell, the picture its decoder makes of it.
void tst_Drawing::everyDecoderQuiet()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    const QString file = dir.path() + "/quiet.gif";
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(bytes), bytes.size());
    out.close();
    std::optional<TGPImage> loaded;
    QStringList logged;
    const QByteArray written = WrittenToStandardError([&] { logged = Logged([&] { loaded.emplace(Utf16(file)); }); });
    QVERIFY2(logged.isEmpty(), qPrintable(logged.join('\n')));
    QVERIFY2(written.isEmpty(), written.constData());
    const Status status = loaded->GetLastStatus();
    QCOMPARE(int(status), expected);
    QCOMPARE(loaded->Pixels().isNull(), status != Ok);
}

void tst_Drawing::unchangedBytesAreNotDecodedAgain()
{
    const QString file = dir.path() + "/again.png";
    QVERIFY(Checker(7, 5).save(file, "PNG"));
    const TGPImage first(Utf16(file));
    const TGPImage second(Utf16(file));
    QCOMPARE(second.Pixels().cacheKey(), first.Pixels().cacheKey());
    // Other bytes, even under the same name and size, are decoded.
    QVERIFY(QFile::remove(file));
    QVERIFY(Checker(5, 7).save(file, "PNG"));
    const TGPImage third(Utf16(file));
    QCOMPARE(third.GetWidth(), 5u);
}

void tst_Drawing::oldFileRewrittenInPlace()
{
    const QString file = dir.path() + "/old.bmp";
    QImage red(4, 4, QImage::Format_RGB32), blue(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    QVERIFY(red.save(file, "BMP"));
    // Old enough that its unchanged times vouch for its bytes.
    QTest::qWait(2100);
    QCOMPARE(TGPImage(Utf16(file)).Pixels().pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(TGPImage(Utf16(file)).Pixels().pixel(0, 0), qRgb(255, 0, 0));

    // Rewritten in place to the same size with its modification time put back: its change
    // time still moves, and the new bytes show.
    const QDateTime modified = QFileInfo(file).lastModified();
    QFile rewrite(file);
    QVERIFY(rewrite.open(QIODevice::ReadWrite));
    QVERIFY(blue.save(&rewrite, "BMP"));
    QVERIFY(rewrite.setFileTime(modified, QFileDevice::FileModificationTime));
    rewrite.close();
    QCOMPARE(TGPImage(Utf16(file)).Pixels().pixel(0, 0), qRgb(0, 0, 255));
}

void tst_Drawing::textureTilesFromOrigin()
{
    const QImage texture = Checker(7, 5);
    const QString file = dir.path() + "/tile.png";
    QVERIFY(texture.save(file, "PNG"));
    QImage surface = White(200, 150);
    {
        DeviceContext dc(surface);
        TGPGraphics graphics(&dc);
        const TGPImage image(Utf16(file));
        const TGPTextureBrush brush(&image, WrapModeTile);
        TGPGraphicsPath path;
        path.AddEllipse(20, 10, 160, 120);
        QCOMPARE(graphics.FillPath(&brush, &path), Ok);
    }
    int inside = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const double ex = (x + 0.5 - 100) / 80, ey = (y + 0.5 - 70) / 60;
            const double r = ex * ex + ey * ey;
            // Pixels within 5 % of the boundary may go either way.
            if (r < 0.95) {
                ++inside;
                QCOMPARE(surface.pixel(x, y), texture.pixel(x % 7, y % 5));
            } else if (r > 1.05) {
                QCOMPARE(surface.pixel(x, y), qRgb(255, 255, 255));
            }
        }
    QVERIFY(inside > 10000);
}

void tst_Drawing::noImageFillsNothing()
{
    QImage surface = White(50, 50);
    {
        DeviceContext dc(surface);
        TGPGraphics graphics(&dc);
        const TGPImage image(Utf16(dir.path() + "/absent.gif"));
        const TGPTextureBrush brush(&image);
        QCOMPARE(brush.GetLastStatus(), InvalidParameter);
        TGPGraphicsPath path;
        path.AddEllipse(0, 0, 50, 50);
        QCOMPARE(graphics.FillPath(&brush, &path), InvalidParameter);
    }
    QCOMPARE(surface, White(50, 50));
}

void tst_Drawing::penStrokes_data()
{
    // Pixels written straight into 32-bit images; any other format goes through QPainter.
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("RGB32") << QImage::Format_RGB32;
    QTest::newRow("premultiplied ARGB32") << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("RGB16") << QImage::Format_RGB16;
    QTest::newRow("RGB888") << QImage::Format_RGB888;
}

void tst_Drawing::penStrokes()
{
    QFETCH(QImage::Format, format);
    QImage surface = White(120, 120).convertToFormat(format);
    {
        DeviceContext dc(surface);
        TGPGraphics graphics(&dc);
        TGPPen pen(0xFF000000, 1.0f, UnitWorld);
        QCOMPARE(graphics.DrawLine(&pen, 10, 20, 90, 20), Ok);
        QCOMPARE(pen.SetWidth(0), InvalidParameter);
        QCOMPARE(pen.SetWidth(2.0f), Ok);
        QCOMPARE(graphics.DrawRectangle(&pen, 60 - 3, 60 - 3, 6, 6), Ok);
    }
    surface = surface.convertToFormat(QImage::Format_RGB32);
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    for (int x = 10; x < 90; ++x)
        QCOMPARE(surface.pixel(x, 20), black);
    QCOMPARE(surface.pixel(50, 19), white);
    QCOMPARE(surface.pixel(50, 21), white);
    // The 2-pixel outline of the 6 x 6 square centred on (60, 60): an 8 x 8 ring, 2 wide.
    for (int y = 54; y < 66; ++y)
        for (int x = 54; x < 66; ++x) {
            const bool outer = x >= 56 && x < 64 && y >= 56 && y < 64;
            const bool hole = x >= 58 && x < 62 && y >= 58 && y < 62;
            QCOMPARE(surface.pixel(x, y), outer && !hole ? black : white);
        }
}

void tst_Drawing::coordinatesOutsideTheSurface()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QImage surface = White(100, 100);
    {
        DeviceContext dc(surface);
        TGPGraphics graphics(&dc);
        const TGPPen pen(0xFF000000);
        QCOMPARE(graphics.DrawLine(&pen, nan, 10, 50, 10), InvalidParameter);
        QCOMPARE(graphics.DrawRectangle(&pen, 1e30f, 1e30f, 6, 6), Ok);
        QCOMPARE(graphics.DrawLine(&pen, 10, 30, 1e30f, 30), Ok);
    }
    for (int x = 10; x < 100; ++x)
        QCOMPARE(surface.pixel(x, 30), qRgb(0, 0, 0));
    QCOMPARE(surface.pixel(50, 10), qRgb(255, 255, 255));

    // A warp far beyond the surface still fills exactly what it covers of it.
    surface = White(100, 100);
    {
        DeviceContext dc(surface);
        TGPGraphics graphics(&dc);
        const QString file = dir.path() + "/solid.png";
        QImage red(1, 1, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(file, "PNG"));
        const TGPImage image(Utf16(file));
        const TGPTextureBrush brush(&image);
        TGPGraphicsPath path;
        path.AddEllipse(0, 0, 100, 100);
        const TGPPointF corners[4] = {{-1e6f, -1e6f}, {1e6f, -1e6f}, {-1e6f, 1e6f}, {1e6f, 1e6f}};
        QCOMPARE(path.Warp(corners, 4, {0, 0, 100, 100}), Ok);
        QCOMPARE(graphics.FillPath(&brush, &path), Ok);
    }
    for (int y = 0; y < 100; y += 9)
        for (int x = 0; x < 100; x += 9)
            QCOMPARE(surface.pixel(x, y), qRgb(255, 0, 0));
}

// One call of the drawing surface or its device context, onto `dc`.
using Call = std::function<void(DeviceContext& dc)>;
Q_DECLARE_METATYPE(Call)

void tst_Drawing::beyondTheLimitDrawsAsAtIt_data()
{
    const float far = 1e30f, L = float(coordinateLimit);
    auto line = [](float x1, float y1, float x2, float y2, float width) {
        return Call([=](DeviceContext& dc) {
            TGPGraphics graphics(&dc);
            const TGPPen pen(0xFF000000, width);
            QCOMPARE(graphics.DrawLine(&pen, x1, y1, x2, y2), Ok);
        });
    };
    auto border = [](float x, float y, float width, float height) {
        return Call([=](DeviceContext& dc) {
            TGPGraphics graphics(&dc);
            const TGPPen pen(0xFF000000, 2);
            QCOMPARE(graphics.DrawRectangle(&pen, x, y, width, height), Ok);
        });
    };
    auto rect = [](int left, int top, int right, int bottom) {
        return Call([=](DeviceContext& dc) { dc.FillSolidRect(left, top, right, bottom, 0x000000); });
    };
    QTest::addColumn<double>("ratio");
    QTest::addColumn<Call>("beyond");
    QTest::addColumn<Call>("atLimit");
    for (const double ratio : {1.0, 1.5}) {
        QTest::addRow("line out to the right @%g", ratio) << ratio << line(10, 30, far, 30, 1) << line(10, 30, L, 30, 1);
        QTest::addRow("line across, both ends beyond @%g", ratio)
            << ratio << line(50, -far, 50, far, 2) << line(50, -L, 50, L, 2);
        // Slope 1/2 at the limit too, so that the same pixels lie under it.
        QTest::addRow("slanted line @%g", ratio)
            << ratio << line(10, 20, 10 + 4 * L, 20 + 2 * L, 1) << line(10, 20, L, 20 + (L - 10) / 2, 1);
        QTest::addRow("border round the surface @%g", ratio)
            << ratio << border(-far, 10, 2 * far, 50) << border(-L, 10, 2 * L, 50);
        QTest::addRow("rectangle of the int range @%g", ratio)
            << ratio << rect(INT_MIN, 10, INT_MAX, 20) << rect(-int(L), 10, int(L), 20);
    }
}

// Lines, borders and rectangles that reach beyond coordinateLimit draw on the surface what
// the same calls held to the limit draw: the raster never sees what lies beyond.
void tst_Drawing::beyondTheLimitDrawsAsAtIt()
{
    QFETCH(double, ratio);
    QFETCH(Call, beyond);
    QFETCH(Call, atLimit);
    auto draw = [&](const Call& call) {
        QImage surface = White(qCeil(100 * ratio), qCeil(100 * ratio));
        surface.setDevicePixelRatio(ratio);
        {
            DeviceContext dc(surface);
            call(dc);
        }
        return surface;
    };
    const QImage drawn = draw(beyond);
    QVERIFY(drawn != White(drawn.width(), drawn.height()));
    QCOMPARE(drawn, draw(atLimit));
}

using Outlines = std::vector<std::vector<QPointF>>;
Q_DECLARE_METATYPE(Outlines)

namespace {

Outlines WarpedEllipse(std::array<Point2f, 4> corners)
{
    Path path;
    AddEllipse(path, 214, 141, 429, 283);
    WarpPath(path, corners, Bounds(path), 0.25);
    Outlines polygons(1);
    for (const Point2f& p : path.points)
        polygons[0].emplace_back(p.x, p.y);
    return polygons;
}

Polygons ToPolygons(const Outlines& polygons)
{
    Polygons out;
    for (const auto& polygon : polygons) {
        out.emplace_back();
        for (const QPointF& p : polygon)
            out.back().push_back({float(p.x()), float(p.y())});
    }
    return out;
}

// Fills the polygons with the texture through the raster, onto the whole image or, with
// logical (0, 0) at device `origin`, within `clip` alone.
void FillThroughRaster(QImage& image, const Outlines& polygons, FillRule rule, const QImage& texture, QPoint origin = {},
                       QRect clip = {})
{
    RasterContext context;
    DeviceMap map;
    map.origin = origin;
    const QRect area = clip.isNull() ? image.rect() : clip;
    RasterQueue queue(map, area, context);
    queue.FillShape(ToPolygons(polygons), rule, texture);
    queue.Render(image, area);
}

} // namespace

void tst_Drawing::spanFillMatchesQPainter_data()
{
    QTest::addColumn<Outlines>("polygons");
    QTest::addColumn<bool>("evenOdd");
    QTest::addColumn<QImage>("texture");
    const QImage opaque = Checker(13, 7);
    QTest::newRow("ellipse") << WarpedEllipse({{{214, 141}, {643, 141}, {214, 424}, {643, 424}}}) << true << opaque;
    QTest::newRow("strong warp") << WarpedEllipse({{{380, 30}, {480, 50}, {20, 540}, {840, 500}}}) << true << opaque;
    QTest::newRow("crossing") << WarpedEllipse({{{214, 141}, {643, 141}, {643, 424}, {150, 300}}}) << true << opaque;
    QTest::newRow("translucent texture") << WarpedEllipse({{{100, 50}, {700, 141}, {214, 500}, {643, 424}}}) << true
                                         << Translucent(17, 9);
    const Outlines star{{{430, 20}, {700, 540}, {60, 200}, {800, 200}, {160, 540}}};
    QTest::newRow("star, even-odd") << star << true << opaque;
    QTest::newRow("star, nonzero") << star << false << opaque;
    QTest::newRow("two figures") << Outlines{{{10, 10}, {300, 20}, {150, 400}}, {{200, 100}, {800, 150}, {500, 560}}} << true
                                 << opaque;
}

void tst_Drawing::spanFillMatchesQPainter()
{
    QFETCH(Outlines, polygons);
    QFETCH(bool, evenOdd);
    QFETCH(QImage, texture);
    QImage ours = White(859, 567), qt = White(859, 567);
    FillThroughRaster(ours, polygons, evenOdd ? FillRule::EvenOdd : FillRule::NonZero, texture);

    QPainterPath path;
    path.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    double perimeter = 0;
    for (const auto& polygon : polygons) {
        path.addPolygon(QPolygonF(QList<QPointF>(polygon.begin(), polygon.end())));
        path.closeSubpath();
        for (std::size_t i = 0; i < polygon.size(); ++i)
            perimeter += QLineF(polygon[i], polygon[(i + 1) % polygon.size()]).length();
    }
    QPainter(&qt).fillPath(path, QBrush(texture));

    // Every difference must be an edge pixel: one whose 3 x 3 neighbourhood QPainter fills
    // only in part.
    std::vector<char> inside(859 * 567);
    for (int y = 0; y < 567; ++y)
        for (int x = 0; x < 859; ++x)
            inside[y * 859 + x] = path.contains(QPointF(x + 0.5, y + 0.5));
    const auto filled = [&](int x, int y) {
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                n += inside[(y + dy) * 859 + x + dx];
        return n;
    };
    const QRect within(1, 1, 857, 565); // the pixels with a whole neighbourhood
    int interior = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            interior += filled(x, y) == 9;
    int differing = 0;
    for (const QRect& run : DifferingPixels(ours, qt).intersected(within))
        for (int y = run.top(); y <= run.bottom(); ++y)
            for (int x = run.left(); x <= run.right(); ++x) {
                ++differing;
                QVERIFY2(filled(x, y) > 0 && filled(x, y) < 9,
                         qPrintable(QString("pixel %1,%2 differs inside or outside").arg(x).arg(y)));
            }
    qInfo("%d pixels differ, along %.0f px of edges, %d interior pixels", differing, perimeter, interior);
    QVERIFY(interior > 10000);
    // Both sample pixel centres; they differ only where an edge passes within rounding of one.
    QVERIFY(differing <= perimeter / 50);
}

void tst_Drawing::spanFillKeepsToItsClip()
{
    const QImage texture = Checker(13, 7);
    QImage image = White(300, 200);
    const Outlines square{{{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}}};
    // Logical (0, 0) at device (5, 35), as for a child widget; only device x 20..119, y 40..89.
    FillThroughRaster(image, square, FillRule::EvenOdd, texture, {5, 35}, QRect(20, 40, 100, 50));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const bool inClip = x >= 20 && x < 120 && y >= 40 && y < 90;
            QCOMPARE(image.pixel(x, y), inClip ? texture.pixel((x - 5) % 13, (y - 35) % 7) : qRgb(255, 255, 255));
        }
}

void tst_Drawing::queuedDrawingMatchesDrawingInOrder_data()
{
    QTest::addColumn<QImage>("texture");
    QTest::newRow("opaque texture") << Checker(13, 7);
    QTest::newRow("translucent texture") << Translucent(17, 9);
}

// Surfaces of several bands, drawn with everything queued (the face then written in the
// texture's pass) and with each call made at once, and on a wider surface, whose bands
// have other borders: lines and borders across them, a flat line through several,
// a far end, and a translucent stroke in between.
void tst_Drawing::queuedDrawingMatchesDrawingInOrder()
{
    QFETCH(QImage, texture);
    const QString file = dir.path() + "/queued.png";
    QVERIFY(texture.save(file, "PNG"));
    auto draw = [&](int width, bool atOnce) {
        QImage surface(width, 2000, QImage::Format_RGB32);
        surface.fill(Qt::gray);
        // At once: each call in a paint of its own, made before the next; the new device
        // context takes the old one's place, so the drawing surface keeps its handle.
        std::optional<DeviceContext> dc(std::in_place, surface);
        auto made = [&] {
            if (atOnce) {
                dc.reset();
                dc.emplace(surface);
            }
        };
        dc->FillSolidRect(0, 0, 300, 1, 0x00FF00);
        made();
        dc->FillSolidRect(1, 1, 299, 1999, 0xFFFFFF);
        made();
        TGPGraphics graphics(&*dc);
        const TGPImage image(Utf16(file));
        const TGPTextureBrush brush(&image);
        TGPGraphicsPath path;
        path.AddEllipse(0, 0, 300, 2000);
        const TGPPointF corners[4] = {{140, 10}, {170, 90}, {5, 1990}, {295, 1800}};
        path.Warp(corners, 4, {0, 0, 300, 2000});
        graphics.FillPath(&brush, &path);
        made();
        TGPPen pen(0xFF000000);
        const std::array<std::array<float, 4>, 5> lines{
            {{140, 10, 170, 90}, {0, 430, 300, 445}, {5, 1990, 295, 1800}, {3, 436.5f, 297, 436.5f}, {10, 900, 1e30f, 910}}};
        for (const auto& l : lines) {
            graphics.DrawLine(&pen, l[0], l[1], l[2], l[3]);
            made();
        }
        const TGPPen translucent(0x800000FF, 3);
        graphics.DrawLine(&translucent, 0, 0, 300, 2000);
        pen.SetWidth(2);
        for (const float y : {3.0f, 433.0f, 436.0f, 1997.0f}) {
            graphics.DrawRectangle(&pen, 150, y, 6, 6);
            made();
        }
        return surface;
    };
    const QImage queued = draw(300, false);
    QCOMPARE(queued, draw(300, true));
    QCOMPARE(draw(1000, false).copy(0, 0, 300, 2000), queued);
    QCOMPARE(queued.pixel(150, 436), qRgb(0, 0, 0));
    // The translucent stroke lies over the face drawn before it.
    QVERIFY(qRed(queued.pixel(3, 20)) < 200 && qBlue(queued.pixel(3, 20)) == 255);
    QVERIFY(queued.pixel(150, 1000) != qRgb(255, 255, 255));
    QCOMPARE(queued.pixel(290, 20), qRgb(255, 255, 255));
}

QTEST_GUILESS_MAIN(tst_Drawing)
#include "tst_drawing.moc"
