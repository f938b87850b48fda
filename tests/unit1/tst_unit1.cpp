#include "WindowSupport.h"

#include "classlib/Application.h"
#include "drawing/GdiplusBase.h"
#include "drawing/Session.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTransform>
#include <QWindow>

#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

const QPoint designedCorners[4] = {{214, 141}, {643, 141}, {214, 424}, {643, 424}};

// A colour of the application's palette, as the form and the panel's bevel are drawn in.
QRgb System(QPalette::ColorRole role)
{
    return QApplication::palette().color(role).rgb();
}

std::unique_ptr<TForm1> MakeForm()
{
    auto form = std::make_unique<TForm1>(nullptr);
    form->AfterConstruction();
    return form;
}

// Shows the form and waits until it is on screen and its panel laid out; the panel, or
// null if either did not happen in time.
TMyPanel* ShowLaidOut(TForm1& form)
{
    form.show();
    TMyPanel* panel = PanelOf(form);
    if (!QTest::qWaitForWindowExposed(&form) || !panel || !QTest::qWaitFor([panel] { return panel->IsLaidOut(); }))
        return nullptr;
    return panel;
}

// Paints the panel into an image the way a window paints it: straight into 32-bit pixels.
QImage Render(TMyPanel& panel)
{
    QImage image(panel.size(), QImage::Format_RGB32);
    panel.render(&image);
    return image;
}

// Presses keys on whatever has the keyboard, each of "Tab", "Left", "Right", "Up", "Down",
// "Esc", "Z" and "Y", with "Ctrl+" and "Shift+" before it for those held ("Ctrl+Shift+Z").
void PressKeys(const QString& keys)
{
    for (QString key : keys.split(' ', Qt::SkipEmptyParts)) {
        Qt::KeyboardModifiers held;
        if (key.startsWith("Ctrl+"))
            held |= Qt::ControlModifier;
        key.remove("Ctrl+");
        if (key.startsWith("Shift+"))
            held |= Qt::ShiftModifier;
        key.remove("Shift+");
        const Qt::Key code = key == "Tab" ? Qt::Key_Tab
            : key == "Left"               ? Qt::Key_Left
            : key == "Right"              ? Qt::Key_Right
            : key == "Up"                 ? Qt::Key_Up
            : key == "Esc"                ? Qt::Key_Escape
            : key == "Z"                  ? Qt::Key_Z
            : key == "Y"                  ? Qt::Key_Y
                                          : Qt::Key_Down;
        QTest::keyClick(QApplication::focusWidget(), code, held);
    }
}

Qt::MouseButton ButtonNamed(const QString& name)
{
    return name == "L" ? Qt::LeftButton : name == "R" ? Qt::RightButton : Qt::MiddleButton;
}

// Plays a script of pointer events and paints straight into the panel, one step per
// ';': "paint", "reset", "down B x y", "double B x y" (a double-click's second press),
// "up B x y", "move x y", with B one of L, R, M; "down+ B x y" holds Shift and Ctrl;
// "key K..." presses the keys K (PressKeys) on whatever has the keyboard; "size w h" resizes
// the panel.
void Play(TMyPanel& panel, const QString& script)
{
    Qt::MouseButtons held;
    for (const QString& step : script.split(';', Qt::SkipEmptyParts)) {
        const QStringList w = step.simplified().split(' ');
        const QString& op = w[0];
        if (op == "key") {
            PressKeys(w.mid(1).join(' '));
            continue;
        }
        if (op == "paint") {
            Render(panel);
            continue;
        }
        if (op == "reset") {
            panel.ResetWarp();
            continue;
        }
        if (op == "size") {
            panel.resize(w[1].toInt(), w[2].toInt());
            continue;
        }
        const bool move = op == "move";
        const Qt::MouseButton button = move ? Qt::NoButton : ButtonNamed(w[1]);
        const QPointF at(w[move ? 1 : 2].toInt(), w[move ? 2 : 3].toInt());
        QEvent::Type type = QEvent::MouseMove;
        if (op.startsWith("down") || op == "double") {
            held |= button;
            type = op == "double" ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress;
        } else if (op == "up") {
            held &= ~button;
            type = QEvent::MouseButtonRelease;
        }
        const Qt::KeyboardModifiers keys = op == "down+" ? Qt::ShiftModifier | Qt::ControlModifier : Qt::NoModifier;
        QMouseEvent event(type, at, panel.mapToGlobal(at), button, held, keys);
        QCoreApplication::sendEvent(&panel, &event);
    }
}

// The panel of a fresh window that the pointer alone took through the script, drawn with
// the keyboard handed back to the button (a press on a handle gives the panel the keyboard).
QImage RenderedAfterPointer(const QString& script)
{
    auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    if (!panel)
        return {};
    Play(*panel, script);
    form->Button1->setFocus();
    return Render(*panel);
}

// A main window whose panel has played `script` (see Play) and then painted once more.
struct Painted {
    std::unique_ptr<TForm1> form;
    TMyPanel* panel;
    QImage shot;
};

Painted PaintAfter(const QString& script)
{
    Painted painted{MakeForm(), nullptr, {}};
    painted.panel = PanelOf(*painted.form);
    Play(*painted.panel, script);
    painted.shot = Render(*painted.panel);
    return painted;
}

QImage Texture()
{
    return QImage(QCoreApplication::applicationDirPath() + "/502.gif").convertToFormat(QImage::Format_RGB32);
}

// The panel's pixels whose exact classification (inside the filled shape or not) is known,
// away from the outline lines, the handles and the bevel.
bool Unmarked(int x, int y, const std::array<TGPPointF, 4>& c, int w, int h)
{
    if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2)
        return false;
    const int lines[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    for (const auto& [a, b] : lines) {
        const QLineF line(c[a].X, c[a].Y, c[b].X, c[b].Y);
        const QPointF p(x + 0.5, y + 0.5);
        const QPointF d = line.p2() - line.p1();
        const double t = std::clamp(QPointF::dotProduct(p - line.p1(), d) / QPointF::dotProduct(d, d), 0.0, 1.0);
        if (QLineF(p, line.p1() + t * d).length() < 2.5)
            return false;
    }
    for (const TGPPointF& k : c)
        if (std::abs(x + 0.5 - k.X) < 6 && std::abs(y + 0.5 - k.Y) < 6)
            return false;
    return true;
}

struct FillCheck {
    int compared = 0;
    int mismatches = 0;
    int farMismatches = 0;
};

// Compares every unmarked pixel with the texture (inside) or white (outside), where
// `inside` is the exact shape; a mismatch counts as far when no pixel within one pixel of
// it is classified differently, that is, when it is not on the shape's boundary.
FillCheck CompareFill(const QImage& shot, const std::array<TGPPointF, 4>& corners,
                      const std::function<bool(double, double)>& inside, const QImage& texture)
{
    FillCheck check;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (!Unmarked(x, y, corners, shot.width(), shot.height()))
                continue;
            ++check.compared;
            const bool in = inside(x + 0.5, y + 0.5);
            const QRgb expected = in ? texture.pixel(x % texture.width(), y % texture.height()) : qRgb(255, 255, 255);
            if (shot.pixel(x, y) == expected)
                continue;
            ++check.mismatches;
            bool boundary = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    boundary |= inside(x + dx + 0.5, y + dy + 0.5) != in;
            check.farMismatches += !boundary;
        }
    return check;
}

std::function<bool(double, double)> WarpedEllipse(const std::array<TGPPointF, 4>& c)
{
    const QPolygonF to({{c[0].X, c[0].Y}, {c[1].X, c[1].Y}, {c[3].X, c[3].Y}, {c[2].X, c[2].Y}});
    const QPolygonF from({{214, 141}, {643, 141}, {643, 424}, {214, 424}});
    QTransform back;
    QTransform::quadToQuad(to, from, back);
    return [back](double x, double y) {
        const QPointF s = back.map(QPointF(x, y));
        const double ex = (s.x() - 428.5) / 214.5, ey = (s.y() - 282.5) / 141.5;
        return ex * ex + ey * ey < 1;
    };
}

void Verify(const FillCheck& check, const char* what)
{
    qInfo("%s: %d pixels compared, %d mismatching, %d of them farther than 1 px from the boundary", what, check.compared,
          check.mismatches, check.farMismatches);
    QVERIFY(check.compared > 100000);
    QCOMPARE(check.farMismatches, 0);
}

long ResidentMiB()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

QByteArray BigEndian(quint32 v)
{
    return Bytes({int(v >> 24), int(v >> 16), int(v >> 8), int(v)});
}

QByteArray PngChunk(const QByteArray& kind, const QByteArray& body)
{
    return BigEndian(quint32(body.size())) + kind + body + BigEndian(Crc32(kind + body));
}

// A complete, valid black-and-white PNG of 20000 x 20000 pixels: small on disk, 1.6 GB
// once decoded to 32-bit pixels.
QByteArray HugePng()
{
    const int side = 20000, rowBytes = 1 + side / 8;
    QByteArray header = BigEndian(side) + BigEndian(side);
    header += Bytes({1, 0, 0, 0, 0});
    const QByteArray zlib = qCompress(QByteArray(qsizetype(rowBytes) * side, '\0'), 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", zlib) + PngChunk("IEND", {});
}

// A GIF whose logical screen is width x height, holding one 1 x 1 image.
QByteArray GifScreen(int width, int height)
{
    QByteArray gif("GIF89a");
    gif += Bytes({width, width >> 8, height, height >> 8, 0x80, 0, 0});
    gif += QByteArray(6, '\0');
    gif += QByteArray(",\0\0\0\0\1\0\1\0\0\2\2\x44\x01\0;", 17);
    return gif;
}

// What every paint must show of the outline and the handles, whatever the texture or the
// corners: each handle whose ring lies within the panel, and each side of the outline
// where it crosses the panel away from the handles (within a pixel, for the rounding).
void VerifyOutline(const QImage& shot, const std::array<TGPPointF, 4>& c)
{
    const QRgb black = qRgb(0, 0, 0);
    const auto within = [&](double x, double y, int margin) {
        return x >= margin && y >= margin && x < shot.width() - margin && y < shot.height() - margin;
    };
    for (const TGPPointF& k : c) {
        if (!within(k.X, k.Y, 6))
            continue;
        const QPoint at(int(k.X), int(k.Y));
        for (const QPoint d : {QPoint(-4, -4), QPoint(3, -4), QPoint(-4, 3), QPoint(3, 3), QPoint(-4, 0), QPoint(0, 3)})
            QVERIFY2(shot.pixel(at + d) == black, qPrintable(QString("handle at %1,%2").arg(at.x()).arg(at.y())));
    }
    const int sides[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    for (const auto& [a, b] : sides)
        for (int i = 1; i < 10; ++i) {
            const double x = c[a].X + (double(c[b].X) - c[a].X) * i / 10, y = c[a].Y + (double(c[b].Y) - c[a].Y) * i / 10;
            const bool nearHandle = std::any_of(c.begin(), c.end(), [&](const TGPPointF& k) {
                return std::abs(x - k.X) < 8 && std::abs(y - k.Y) < 8;
            });
            if (!within(x, y, 2) || nearHandle)
                continue;
            bool drawn = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    drawn |= shot.pixel(int(std::floor(x)) + dx, int(std::floor(y)) + dy) == black;
            QVERIFY2(drawn, qPrintable(QString("outline at %1,%2").arg(x).arg(y)));
        }
}
} // namespace

enum class TextureFile { Bytes, Directory, Dangling, Loop, Unreadable };
Q_DECLARE_METATYPE(TextureFile)

class tst_Unit1 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void initialLayout_data();
    void initialLayout();
    void pointerRules_data();
    void pointerRules();
    void releaseOutsideEndsAnyDrag_data();
    void releaseOutsideEndsAnyDrag();
    void windowFromDesign();
    void resizeThenReset();
    void formOwnsPanelAndShutdownComesLast();
    void designedFirstPaint();
    void scaledPaint_data();
    void scaledPaint();
    void everyDevicePixelPainted_data();
    void everyDevicePixelPainted();
    void systemColoursFollowThePalette();
    void paintThroughSeveralRectangles();
    void warpedPaint();
    void crossingQuadrilateral();
    void textureFileChanges();
    void textureChangeShowsAtOnce_data();
    void textureChangeShowsAtOnce();
    void windowShowsWhatThePanelPaints();
    void badTextureFile_data();
    void badTextureFile();
    void badGeometry_data();
    void badGeometry();
    void keyboardMovesCorners_data();
    void keyboardMovesCorners();
    void focusShowsTheSelectedCorner();
    void oneCornerUnderTheHand_data();
    void oneCornerUnderTheHand();
    void undoOfResetBringsBackTheShape();
    void screenReaderHearsSettledPlaces_data();
    void screenReaderHearsSettledPlaces();
    void focusIndicator_data();
    void focusIndicator();
    void offPanelArrow_data();
    void offPanelArrow();
    void firstLayoutForTheShownSize_data();
    void firstLayoutForTheShownSize();

private:
    std::unique_ptr<TApplication> application;
    ULONG_PTR token = 0;
};

void tst_Unit1::initTestCase()
{
    GdiplusStartupInput input;
    QCOMPARE(GdiplusStartup(&token, &input, nullptr), Ok);
    application = std::make_unique<TApplication>("tst_unit1");
    application->Initialize();
}

// Puts the texture back, whatever a failed test left in its place.
void tst_Unit1::cleanup()
{
    QCOMPARE(GdiplusLiveObjects(), 0);
    const QString dir = QCoreApplication::applicationDirPath();
    QDir(dir).rmdir("502.gif");
    QFile::remove(dir + "/502.gif");
    QFile::remove(dir + "/loop.gif");
    QFile::remove(dir + "/next.png");
    QVERIFY(QFile::copy(QStringLiteral(TEXTURE_FILE), dir + "/502.gif"));
}

void tst_Unit1::initialLayout_data()
{
    QTest::addColumn<QSize>("panel");
    // TRect's Left, Top and Right, Bottom as the two QPoints of a QRect.
    QTest::addColumn<QRect>("layout");
    QTest::newRow("designed 859 x 567") << QSize(859, 567) << QRect(QPoint(214, 141), QPoint(643, 424));
    QTest::newRow("enlarged 959 x 667") << QSize(959, 667) << QRect(QPoint(239, 166), QPoint(718, 499));
    QTest::newRow("even 860 x 568") << QSize(860, 568) << QRect(QPoint(215, 142), QPoint(645, 426));
    QTest::newRow("0 x 0") << QSize(0, 0) << QRect(QPoint(0, 0), QPoint(0, 0));
    QTest::newRow("1 x 1") << QSize(1, 1) << QRect(QPoint(0, 0), QPoint(0, 0));
    QTest::newRow("2 x 2") << QSize(2, 2) << QRect(QPoint(0, 0), QPoint(1, 1));
    QTest::newRow("3 x 7") << QSize(3, 7) << QRect(QPoint(0, 1), QPoint(1, 4));
}

void tst_Unit1::initialLayout()
{
    QFETCH(QSize, panel);
    QFETCH(QRect, layout);
    const TRect r = TMyPanel::InitialLayout(panel.width(), panel.height());
    QCOMPARE(QPoint(r.Left, r.Top), layout.topLeft());
    QCOMPARE(QPoint(r.Right, r.Bottom), layout.bottomRight());
}

void tst_Unit1::pointerRules_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("dragged");
    QTest::addColumn<bool>("laidOut");
    QTest::addColumn<int>("corner");
    QTest::addColumn<QPoint>("at");

    // The hit square of the corner at (214, 141): x 210..217, y 137..144.
    QTest::newRow("hit: top-left edge") << "paint; down L 210 137" << 0 << true << 0 << QPoint(214, 141);
    QTest::newRow("hit: bottom-right edge") << "paint; down L 217 144" << 0 << true << 0 << QPoint(214, 141);
    QTest::newRow("miss: x 209") << "paint; down L 209 141" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("miss: x 218") << "paint; down L 218 141" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("miss: y 136") << "paint; down L 214 136" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("miss: y 145") << "paint; down L 214 145" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("corner 3") << "paint; down L 643 424; move 700 500" << 3 << true << 3 << QPoint(700, 500);
    QTest::newRow("first move snaps to the pointer")
        << "paint; down L 646 427; move 646 427" << 3 << true << 3 << QPoint(646, 427);
    QTest::newRow("right button drags") << "paint; down R 643 141; move 700 100" << 1 << true << 1 << QPoint(700, 100);
    QTest::newRow("middle button drags") << "paint; down M 214 424; move 100 500" << 2 << true << 2 << QPoint(100, 500);
    QTest::newRow("modifier keys do not matter") << "paint; down+ L 214 141; move 20 30" << 0 << true << 0 << QPoint(20, 30);
    QTest::newRow("lower index wins on one spot")
        << "paint; down L 643 141; move 214 141; up L 214 141; down L 214 141; move 300 300" << 0 << true << 0
        << QPoint(300, 300);
    QTest::newRow("press elsewhere picks nothing")
        << "paint; down L 400 300; move 500 350" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("second press elsewhere keeps the drag")
        << "paint; down L 214 141; down R 400 300; move 230 150" << 0 << true << 0 << QPoint(230, 150);
    QTest::newRow("second button's release ends the drag")
        << "paint; down L 214 141; down R 400 300; up R 400 300; move 250 160" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("second press on a handle switches")
        << "paint; down L 214 141; down R 643 424; move 600 400" << 3 << true << 3 << QPoint(600, 400);
    QTest::newRow("double-click picks again")
        << "paint; down L 214 141; up L 214 141; double L 214 141; move 260 170" << 0 << true << 0 << QPoint(260, 170);
    QTest::newRow("release ends the drag") << "paint; down L 214 141; up L 214 141; move 260 170" << -1 << true << 0
                                           << QPoint(214, 141);
    QTest::newRow("release without a drag") << "paint; up M 1 1" << -1 << true << 3 << QPoint(643, 424);
    QTest::newRow("press before the first paint") << "down L 0 0; move 50 50" << -1 << false << 0 << QPoint(0, 0);
    QTest::newRow("press after Reset, before the repaint")
        << "paint; reset; down L 214 141; move 50 50" << -1 << false << 0 << QPoint(214, 141);
    QTest::newRow("Reset when idle lays out afresh")
        << "paint; down L 214 141; move 20 20; up L 20 20; reset; paint" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("Reset during a drag ends it")
        << "paint; down L 214 141; move 20 20; reset; paint; move 300 200" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("no clamping: negative") << "paint; down L 214 141; move -500 -600" << 0 << true << 0 << QPoint(-500, -600);
    QTest::newRow("no clamping: far beyond") << "paint; down L 643 424; move 100000 5" << 3 << true << 3 << QPoint(100000, 5);
    QTest::newRow("a handle left far away can be picked there")
        << "paint; down L 643 424; move 2000000000 -2000000000; up L 0 0; down L 2000000000 -2000000000; move 7 8" << 3 << true
        << 3 << QPoint(7, 8);
}

void tst_Unit1::pointerRules()
{
    QFETCH(QString, script);
    QFETCH(int, dragged);
    QFETCH(bool, laidOut);
    QFETCH(int, corner);
    QFETCH(QPoint, at);
    const auto form = MakeForm();
    TMyPanel* panel = PanelOf(*form);
    QVERIFY(panel);
    QCOMPARE(panel->DraggedCorner(), -1);
    Play(*panel, script);
    QCOMPARE(panel->DraggedCorner(), dragged);
    QCOMPARE(panel->IsLaidOut(), laidOut);
    QCOMPARE(Corner(*panel, corner), at);
}

void tst_Unit1::releaseOutsideEndsAnyDrag_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void tst_Unit1::releaseOutsideEndsAnyDrag()
{
    QFETCH(Qt::MouseButton, button);
    const auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    QWindow* window = form->windowHandle();
    const QPoint offset = panel->pos();
    QTest::mousePress(window, button, {}, offset + designedCorners[1]);
    QTest::mouseMove(window, QPoint(300, 10));
    QCOMPARE(Corner(*panel, 1), QPoint(300, 10) - offset);
    QTest::mouseRelease(window, button, {}, QPoint(300, 10));
    QCOMPARE(panel->DraggedCorner(), -1);
    // Back over the panel with no button held, the corner stays.
    QTest::mouseMove(window, offset + QPoint(400, 300));
    QCOMPARE(Corner(*panel, 1), QPoint(300, 10) - offset);
}

void tst_Unit1::windowFromDesign()
{
    const auto form = MakeForm();
    QCOMPARE(QString::fromStdU16String(form->Caption()), QString("GDI+ Warp  マウス操作による領域設定"));
    QCOMPARE(form->ClientWidth(), 869);
    QCOMPARE(form->ClientHeight(), 607);
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form->Color(), clBtnFace);

    QVERIFY(form->Button1);
    QCOMPARE(form->Button1->geometry(), QRect(8, 3, 75, 25));
    QCOMPARE(form->Button1->text(), QString("リセット"));
    QCOMPARE(form->Button1->font().pixelSize(), 12);
    const QString family = QFontInfo(form->Button1->font()).family();
    QVERIFY2(QStringList({"IPAPGothic", "VL PGothic", "Noto Sans CJK JP", "IPAGothic"}).contains(family), qPrintable(family));

    TMyPanel* panel = PanelOf(*form);
    QVERIFY(panel);
    QCOMPARE(panel->parentWidget(), form.get());
    QCOMPARE(panel->geometry(), QRect(5, 35, 859, 567));
    QCOMPARE(panel->Anchors(), (TAnchors{akLeft, akTop, akRight, akBottom}));
    QCOMPARE(panel->Color(), clWhite);
    QVERIFY(!panel->ParentBackground());
    QVERIFY(!panel->IsLaidOut());

    // Assistive tools name the panel and say what it is for.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(panel);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QString("透視変形の楕円"));
    QVERIFY(accessible->text(QAccessible::Description).contains("ドラッグ"));
    QVERIFY(panel->TabStop());
    // The window shows to assistive tools as a window, not as a plain pane.
    QCOMPARE(QAccessible::queryAccessibleInterface(form.get())->role(), QAccessible::Window);
    QVERIFY(QAccessible::queryAccessibleInterface(form->Button1)->actionInterface()->actionNames().contains("Press"));

    QCOMPARE(form->minimumSize(), QSize(200, 150));
}

void tst_Unit1::resizeThenReset()
{
    const auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    form->resize(969, 707);
    QCOMPARE(panel->geometry(), QRect(5, 35, 959, 667));
    panel->Repaint();
    QCOMPARE(Corner(*panel, 3), designedCorners[3]);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(!panel->IsLaidOut());
    QTRY_VERIFY(panel->IsLaidOut());
    QCOMPARE(Corner(*panel, 0), QPoint(239, 166));
    QCOMPARE(Corner(*panel, 3), QPoint(718, 499));

    // Shrunk as far as it goes, the window keeps the button whole and a panel to drag in.
    form->resize(1, 1);
    QCOMPARE(form->size(), QSize(200, 150));
    QCOMPARE(panel->geometry(), QRect(5, 35, 190, 110));
}

void tst_Unit1::formOwnsPanelAndShutdownComesLast()
{
    auto form = MakeForm();
    QPointer<QWidget> panel = PanelOf(*form);
    Render(*PanelOf(*form));
    QCOMPARE(GdiplusLiveObjects(), 1);
    QCOMPARE(GdiplusShutdown(token), ObjectBusy);
    form.reset();
    QVERIFY(panel.isNull());
    QCOMPARE(GdiplusLiveObjects(), 0);
    QCOMPARE(GdiplusShutdown(token), Ok);
    GdiplusStartupInput input;
    QCOMPARE(GdiplusStartup(&token, &input, nullptr), Ok);
}

void tst_Unit1::designedFirstPaint()
{
    const auto [form, panel, shot] = PaintAfter("");
    QCOMPARE(shot.size(), QSize(859, 567));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(Corner(*panel, i), designedCorners[i]);

    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    QCOMPARE(shot.pixel(0, 0), System(QPalette::Light));
    QCOMPARE(shot.pixel(858, 300), System(QPalette::Dark));
    QCOMPARE(shot.pixel(400, 566), System(QPalette::Dark));
    QCOMPARE(shot.pixel(100, 100), white);

    // Each handle: the 2-pixel outline of the 6 x 6 square centred on its corner, which
    // covers x-4..x+3 and y-4..y+3 with the 4 x 4 inside left as it was.
    for (const QPoint& c : designedCorners)
        for (int y = c.y() - 4; y <= c.y() + 3; ++y)
            for (int x = c.x() - 4; x <= c.x() + 3; ++x) {
                const bool ring = x < c.x() - 2 || x > c.x() + 1 || y < c.y() - 2 || y > c.y() + 1;
                if (ring)
                    QVERIFY2(shot.pixel(x, y) == black, qPrintable(QString("handle pixel %1,%2").arg(x).arg(y)));
            }
    // The outline: the four sides of the layout rectangle, between the handles.
    for (int x = 219; x < 639; ++x) {
        QCOMPARE(shot.pixel(x, 141), black);
        QCOMPARE(shot.pixel(x, 424), black);
    }
    for (int y = 146; y < 420; ++y) {
        QCOMPARE(shot.pixel(214, y), black);
        QCOMPARE(shot.pixel(643, y), black);
    }
    Verify(CompareFill(shot, panel->Corners(), WarpedEllipse(panel->Corners()), Texture()), "designed first paint");
}

void tst_Unit1::scaledPaint_data()
{
    QTest::addColumn<double>("ratio");
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
    QTest::newRow("3") << 3.0;
}

// The same paint on a screen of `ratio` device pixels per pixel: the handles' rings at
// their places scaled, 2 x ratio device pixels wide, and the texture's texels ratio x ratio
// device pixels large, from the panel's origin.
void tst_Unit1::scaledPaint()
{
    QFETCH(double, ratio);
    const auto [form, panel, plain] = PaintAfter("");
    QImage shot(QSize(qCeil(859 * ratio), qCeil(567 * ratio)), QImage::Format_RGB32);
    shot.setDevicePixelRatio(ratio);
    panel->render(&shot);
    const int ring = qRound(2 * ratio);
    for (const QPoint& c : designedCorners) {
        // The ring's outer edge lies ratio x 4 device pixels from the corner; its inner one a ring's width in.
        const double outer = (c.x() - 4) * ratio, top = (c.y() - 4) * ratio;
        for (int i = 0; i < ring; ++i) {
            const int x = qCeil(outer - 0.5) + i, y = qCeil(top - 0.5) + i;
            const int middleX = qRound(c.x() * ratio), middleY = qRound(c.y() * ratio);
            QCOMPARE(shot.pixel(x, middleY), qRgb(0, 0, 0));
            QCOMPARE(shot.pixel(middleX, y), qRgb(0, 0, 0));
        }
        QCOMPARE(shot.pixel(qRound(c.x() * ratio), qRound(c.y() * ratio)), plain.pixel(c));
    }
    const QImage texture = Texture();
    for (int y = qRound(250 * ratio); y < qRound(300 * ratio); ++y)
        for (int x = qRound(350 * ratio); x < qRound(500 * ratio); ++x) {
            const int tx = int(std::floor((x + 0.5) / ratio)) % texture.width();
            const int ty = int(std::floor((y + 0.5) / ratio)) % texture.height();
            QCOMPARE(shot.pixel(x, y), texture.pixel(tx, ty));
        }
}

void tst_Unit1::everyDevicePixelPainted_data()
{
    QTest::addColumn<double>("ratio");
    for (double ratio : {1.0, 1.1, 1.25, 1.33, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0})
        QTest::addRow("%g", ratio) << ratio;
}

// The whole window painted on a screen of `ratio` device pixels per pixel: no device pixel is
// left as it was, and the panel's face covers the device pixels that Qt gives the panel, its
// edges rounded to the nearest device pixel boundary: a one-pixel bevel on its outermost
// pixels, white within.
void tst_Unit1::everyDevicePixelPainted()
{
    QFETCH(double, ratio);
    const auto form = MakeForm();
    QImage shot(qRound(869 * ratio), qRound(607 * ratio), QImage::Format_RGB32);
    shot.setDevicePixelRatio(ratio);
    // Qt paints at the ratio as a paint device reports it, in 16.16 fixed point.
    const double painted = QPainter(&shot).deviceTransform().m11();
    const auto device = [painted](int logical) { return qRound(logical * painted); };
    const QRgb unpainted = qRgb(255, 0, 255);
    shot.fill(unpainted);
    form->render(&shot);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == unpainted)
                QFAIL(qPrintable(QString("device pixel %1,%2 is not painted").arg(x).arg(y)));

    const int left = device(5), top = device(35), right = device(864), bottom = device(602);
    const int middleX = device(400), middleY = device(300);
    const QRgb light = System(QPalette::Light), shadow = System(QPalette::Dark), white = qRgb(255, 255, 255);
    const QRgb face = System(QPalette::Window);
    QCOMPARE(shot.pixel(middleX, top - 1), face);
    QCOMPARE(shot.pixel(middleX, top), light);
    QCOMPARE(shot.pixel(middleX, device(36)), white);
    QCOMPARE(shot.pixel(middleX, device(601) - 1), white);
    QCOMPARE(shot.pixel(middleX, device(601)), shadow);
    QCOMPARE(shot.pixel(middleX, bottom - 1), shadow);
    QCOMPARE(shot.pixel(middleX, bottom), face);
    QCOMPARE(shot.pixel(left - 1, middleY), face);
    QCOMPARE(shot.pixel(left, middleY), light);
    QCOMPARE(shot.pixel(device(6), middleY), white);
    QCOMPARE(shot.pixel(device(863) - 1, middleY), white);
    QCOMPARE(shot.pixel(device(863), middleY), shadow);
    QCOMPARE(shot.pixel(right - 1, middleY), shadow);
    QCOMPARE(shot.pixel(right, middleY), face);
}

// Under a dark theme the form's face and the panel's bevel take the palette's colours, and
// take them again when the palette changes; the panel stays white, as it is made.
void tst_Unit1::systemColoursFollowThePalette()
{
    const auto form = MakeForm();
    const QPalette light = QApplication::palette();
    auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x34));
    dark.setColor(QPalette::Light, QColor(0x5a, 0x5a, 0x60));
    dark.setColor(QPalette::Dark, QColor(0x10, 0x10, 0x12));
    for (const QPalette& palette : {dark, light}) {
        QApplication::setPalette(palette);
        // A new palette reaches the widgets as a posted event, as a theme's change does.
        QCoreApplication::processEvents();
        QImage shot(form->size(), QImage::Format_RGB32);
        form->render(&shot);
        QCOMPARE(shot.pixel(400, 20), palette.color(QPalette::Window).rgb());
        QCOMPARE(shot.pixel(866, 300), palette.color(QPalette::Window).rgb());
        QCOMPARE(shot.pixel(5, 300), palette.color(QPalette::Light).rgb());
        QCOMPARE(shot.pixel(863, 300), palette.color(QPalette::Dark).rgb());
        QCOMPARE(shot.pixel(400, 601), palette.color(QPalette::Dark).rgb());
        QCOMPARE(shot.pixel(100, 100), qRgb(255, 255, 255));
    }
}

// An expose of part of a covered window: only the exposed rectangles are painted, as a
// whole paint would paint them.
void tst_Unit1::paintThroughSeveralRectangles()
{
    const auto [form, panel, whole] = PaintAfter("paint; down L 643 424; move 800 520; up L 800 520");
    const QRegion exposed = QRegion(0, 0, 300, 200) + QRegion(500, 100, 200, 400) + QRegion(100, 450, 700, 60);
    const QRgb behind = qRgb(90, 90, 200);
    QImage part(whole.size(), QImage::Format_RGB32);
    part.fill(behind);
    panel->render(&part, {}, exposed);
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            QCOMPARE(part.pixel(x, y), exposed.contains(QPoint(x, y)) ? whole.pixel(x, y) : behind);
}

void tst_Unit1::warpedPaint()
{
    const auto [form, panel, shot] = PaintAfter("paint; down L 643 424; move 800 520; up L 800 520");
    QCOMPARE(Corner(*panel, 3), QPoint(800, 520));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Corner(*panel, i), designedCorners[i]);
    QCOMPARE(shot.pixel(800 - 4, 520), qRgb(0, 0, 0));
    Verify(CompareFill(shot, panel->Corners(), WarpedEllipse(panel->Corners()), Texture()), "corner 3 dragged to (800, 520)");
}

void tst_Unit1::crossingQuadrilateral()
{
    const auto [form, panel, shot] = PaintAfter("paint; down L 643 424; move 150 300; up L 150 300");
    QCOMPARE(GdiplusLiveObjects(), 1);
    // The right side, from (643, 141) to (150, 300), crosses the left one at x = 214.
    const auto sideY = [](double x) { return 141 + (643 - x) * (300 - 141) / (643 - 150); };
    for (int x : {170, 200, 230, 600}) {
        bool black = false;
        for (int dy = -1; dy <= 1; ++dy)
            black |= shot.pixel(x, int(sideY(x)) + dy) == qRgb(0, 0, 0);
        QVERIFY2(black, qPrintable(QString("no outline at x %1").arg(x)));
    }
}

void tst_Unit1::textureFileChanges()
{
    const auto form = MakeForm();
    TMyPanel* panel = PanelOf(*form);
    const QString file = QCoreApplication::applicationDirPath() + "/502.gif";
    const auto centre = [&] { return Render(*panel).pixel(400, 300); };
    const auto handle = [&] { return Render(*panel).pixel(214 - 4, 141); };
    const QImage texture = Texture();
    QCOMPARE(centre(), texture.pixel(400 % texture.width(), 300 % texture.height()));

    QVERIFY(QFile::remove(file));
    QCOMPARE(centre(), qRgb(255, 255, 255));
    QCOMPARE(handle(), qRgb(0, 0, 0));

    QVERIFY(QFile::copy(QStringLiteral(TEXTURE_FILE), file));
    QCOMPARE(centre(), texture.pixel(400 % texture.width(), 300 % texture.height()));

    QImage magenta(3, 3, QImage::Format_RGB32);
    magenta.fill(Qt::magenta);
    QVERIFY(QFile::remove(file));
    QVERIFY(magenta.save(file, "PNG"));
    QCOMPARE(centre(), qRgb(255, 0, 255));
}

enum class Replacement { WrittenInPlace, RenamedOver, RemovedThenWritten };
Q_DECLARE_METATYPE(Replacement)
using Replacements = QList<Replacement>;

void tst_Unit1::textureChangeShowsAtOnce_data()
{
    QTest::addColumn<Replacements>("replacements");
    QTest::newRow("written in place, twice") << Replacements{Replacement::WrittenInPlace, Replacement::WrittenInPlace};
    QTest::newRow("a new file renamed over it, twice") << Replacements{Replacement::RenamedOver, Replacement::RenamedOver};
    // A file renamed over the last one is another file to watch.
    QTest::newRow("renamed over, then written in place") << Replacements{Replacement::RenamedOver, Replacement::WrittenInPlace};
    // A file removed drops out of the watch: its folder tells when it is there again.
    QTest::newRow("removed, then written anew") << Replacements{Replacement::RemovedThenWritten};
}

// The window shows each new texture by itself, with no input.
void tst_Unit1::textureChangeShowsAtOnce()
{
    QFETCH(Replacements, replacements);
    const auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    const QString dir = QCoreApplication::applicationDirPath();
    const auto centre = [&] { return Shown(*form, *panel).pixel(400, 300); };
    const QImage texture = Texture();
    QCOMPARE(centre(), texture.pixel(400 % texture.width(), 300 % texture.height()));

    QRgb colour = qRgb(255, 0, 255);
    for (const Replacement replacement : replacements) {
        QImage plain(3, 3, QImage::Format_RGB32);
        plain.fill(colour);
        if (replacement == Replacement::WrittenInPlace) {
            QFile file(dir + "/502.gif");
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(plain.save(&file, "PNG"));
        } else if (replacement == Replacement::RemovedThenWritten) {
            QVERIFY(QFile::remove(dir + "/502.gif"));
            // No texture: the ellipse unfilled, on the panel's white.
            QTRY_COMPARE(centre(), qRgb(255, 255, 255));
            QVERIFY(plain.save(dir + "/502.gif", "PNG"));
        } else {
            QVERIFY(plain.save(dir + "/next.png", "PNG"));
            QCOMPARE(std::rename(qPrintable(dir + "/next.png"), qPrintable(dir + "/502.gif")), 0);
        }
        QTRY_COMPARE(centre(), colour);
        colour = qRgb(0, 255, 255);
    }
}

void tst_Unit1::windowShowsWhatThePanelPaints()
{
    const auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    QWindow* window = form->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, panel->pos() + designedCorners[3]);
    QTest::mouseMove(window, panel->pos() + QPoint(790, 500));
    // The window's own pixels, painted into its backing store at the panel's place.
    const QImage shown = form->screen()->grabWindow(form->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QTest::mouseRelease(window, Qt::LeftButton, {}, panel->pos() + QPoint(790, 500));
    QCOMPARE(shown.copy(QRect(panel->pos(), panel->size())), Render(*panel));
}

void tst_Unit1::badTextureFile_data()
{
    QTest::addColumn<TextureFile>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fills");
    QFile texture(QStringLiteral(TEXTURE_FILE));
    QVERIFY(texture.open(QIODevice::ReadOnly));
    const QByteArray gif = texture.readAll();
    QByteArray noise(65536, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    QByteArray png, bmp;
    {
        QBuffer p(&png), b(&bmp);
        p.open(QIODevice::WriteOnly);
        b.open(QIODevice::WriteOnly);
        QImage magenta(5, 3, QImage::Format_RGB32);
        magenta.fill(Qt::magenta);
        magenta.save(&p, "PNG");
        magenta.save(&b, "BMP");
    }
    QTest::newRow("zero bytes") << TextureFile::Bytes << QByteArray() << false;
    QTest::newRow("random bytes") << TextureFile::Bytes << noise << false;
    // As while it is copied into place: its decoder would draw what is missing black.
    QTest::newRow("truncated GIF") << TextureFile::Bytes << gif.left(gif.size() / 2) << false;
    QTest::newRow("GIF declaring 65535 x 65535") << TextureFile::Bytes << GifScreen(65535, 65535) << false;
    QTest::newRow("tiny GIF on a 5000 x 5000 screen") << TextureFile::Bytes << GifScreen(5000, 5000) << true;
    QTest::newRow("valid PNG of 20000 x 20000") << TextureFile::Bytes << HugePng() << false;
    QTest::newRow("PNG named 502.gif") << TextureFile::Bytes << png << true;
    QTest::newRow("BMP named 502.gif") << TextureFile::Bytes << bmp << true;
    QTest::newRow("a directory") << TextureFile::Directory << QByteArray() << false;
    QTest::newRow("a dangling link") << TextureFile::Dangling << QByteArray() << false;
    QTest::newRow("a link loop") << TextureFile::Loop << QByteArray() << false;
    QTest::newRow("no read permission") << TextureFile::Unreadable << gif << false;
}

void tst_Unit1::badTextureFile()
{
    QFETCH(TextureFile, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fills);
    if (kind == TextureFile::Unreadable && geteuid() == 0)
        QSKIP("root reads any file, so the tests cannot take read permission away");
    const QString dir = QCoreApplication::applicationDirPath(), file = dir + "/502.gif";
    QVERIFY(QFile::remove(file));
    switch (kind) {
    case TextureFile::Directory: QVERIFY(QDir(dir).mkdir("502.gif")); break;
    case TextureFile::Dangling: QVERIFY(QFile::link(dir + "/nowhere.gif", file)); break;
    case TextureFile::Loop: QVERIFY(QFile::link(dir + "/loop.gif", file) && QFile::link(file, dir + "/loop.gif")); break;
    default: {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
        if (kind == TextureFile::Unreadable)
            QVERIFY(out.setPermissions(QFileDevice::WriteOwner));
    }
    }
    const long before = ResidentMiB();
    {
        const auto form = MakeForm();
        TMyPanel* panel = PanelOf(*form);
        QImage shot = Render(*panel);
        // Dragging over the same bytes paints again, and must not decode them again.
        const int decodes = SessionImageCache().Decodes();
        Play(*panel, "down L 643 424; move 700 500; move 710 510; up L 710 510");
        shot = Render(*panel);
        QCOMPARE(SessionImageCache().Decodes(), decodes);
        VerifyOutline(shot, panel->Corners());
        QCOMPARE(shot.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(shot.pixel(858, 300), System(QPalette::Dark));
        QCOMPARE(shot.pixel(100, 100), qRgb(255, 255, 255));
        QCOMPARE(shot.pixel(428, 282) != qRgb(255, 255, 255), fills);
    }
    // A decoded image is kept until the bytes change; nothing else may stay.
    QVERIFY2(ResidentMiB() - before < 160, qPrintable(QString("%1 MiB more").arg(ResidentMiB() - before)));
}

void tst_Unit1::badGeometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("script");
    const QSize designed(859, 567);
    QTest::newRow("corners at the int range's ends") << designed
                                                     << "paint; down L 214 141; move -2147483648 -2147483648; up L 0 0;"
                                                        "down L 643 141; move 2147483647 -2147483648; up L 0 0;"
                                                        "down L 214 424; move -2147483648 2147483647; up L 0 0;"
                                                        "down L 643 424; move 2147483647 2147483647; up L 0 0; paint";
    QTest::newRow("corners at +-1e6")
        << designed
        << "paint; down L 214 141; move -1000000 -1000000; up L 0 0; down L 643 424; move 1000000 1000000; up L 0 0; paint";
    QTest::newRow("all four at one point")
        << designed
        << "paint; down L 214 141; move 400 300; up L 0 0; down L 643 141; move 400 300; up L 0 0;"
           "down L 214 424; move 400 300; up L 0 0; down L 643 424; move 400 300; up L 0 0; paint";
    QTest::newRow("three collinear")
        << designed << "paint; down L 643 141; move 428 141; up L 0 0; down L 643 424; move 643 141; up L 0 0; paint";
    QTest::newRow("concave") << designed << "paint; down L 643 424; move 330 230; up L 0 0; paint";
    QTest::newRow("crossing") << designed << "paint; down L 643 424; move 150 300; up L 0 0; paint";
    QTest::newRow("horizon through the ellipse") << designed << "paint; down L 643 424; move 230 160; up L 0 0; paint";
    QTest::newRow("0 x 0 before the layout") << QSize(0, 0) << "paint; down L 0 0; move 10 10; up L 0 0; paint";
    QTest::newRow("1 x 1 before the layout") << QSize(1, 1) << "paint; down L 0 0; move 10 10; up L 0 0; paint";
    QTest::newRow("1 x 5000 before the layout") << QSize(1, 5000) << "paint; down L 0 1250; move 0 2000; up L 0 0; paint";
    QTest::newRow("5000 x 1 before the layout") << QSize(5000, 1) << "paint; down L 1250 0; move 2000 0; up L 0 0; paint";
}

void tst_Unit1::badGeometry()
{
    QFETCH(QSize, size);
    QFETCH(QString, script);
    const long before = ResidentMiB();
    {
        TMyPanel panel(nullptr);
        panel.resize(size);
        Play(panel, script);
        if (!size.isEmpty()) {
            VerifyOutline(Render(panel), panel.Corners());
            QVERIFY(panel.IsLaidOut());
        }
        QCOMPARE(GdiplusLiveObjects(), panel.IsLaidOut() ? 1 : 0);
    }
    QVERIFY2(ResidentMiB() - before < 64, qPrintable(QString("%1 MiB more").arg(ResidentMiB() - before)));
}

void tst_Unit1::keyboardMovesCorners_data()
{
    QTest::addColumn<QString>("keys"); // from the button, which has the keyboard at first
    QTest::addColumn<int>("corner");
    QTest::addColumn<QPoint>("by");
    QTest::newRow("Tab in: the upper-left corner, a pixel right") << "Tab Right" << 0 << QPoint(1, 0);
    QTest::newRow("Tab to the upper-right, ten down") << "Tab Tab Shift+Down" << 1 << QPoint(0, 10);
    QTest::newRow("Shift+Tab in: the lower-right, up and left") << "Shift+Tab Left Up" << 3 << QPoint(-1, -1);
    QTest::newRow("Tab to the lower-left, back to the upper-right")
        << "Tab Tab Tab Shift+Tab Shift+Right Shift+Right Left" << 1 << QPoint(19, 0);
    QTest::newRow("Tab to the last corner, down") << "Tab Tab Tab Tab Down" << 3 << QPoint(0, 1);
    QTest::newRow("Tab to the upper-right, Shift+Tab back to the first") << "Tab Tab Shift+Tab Shift+Down" << 0 << QPoint(0, 10);
}

// The arrow keys move the corner that Tab selects as a pointer would: once the keyboard has
// left the panel, it shows what a fresh window shows after the same move by the pointer.
void tst_Unit1::keyboardMovesCorners()
{
    QFETCH(QString, keys);
    QFETCH(int, corner);
    QFETCH(QPoint, by);
    auto byKeys = MakeForm();
    TMyPanel* panel = ShowLaidOut(*byKeys);
    QVERIFY(panel);
    QVERIFY(byKeys->Button1->hasFocus());
    PressKeys(keys);
    QVERIFY(panel->Focused());
    QCOMPARE(panel->SelectedCorner(), corner);
    // What assistive tools read: the panel's item that has the keyboard names the corner
    // and shows where it is.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(panel);
    QCOMPARE(accessible->text(QAccessible::Name), QString("透視変形の楕円"));
    QAccessibleInterface* item = accessible->focusChild();
    QVERIFY(item);
    QCOMPARE(accessible->indexOfChild(item), corner);
    QVERIFY(item->state().focused);
    const QString cornerNames[4] = {"左上の角", "右上の角", "左下の角", "右下の角"};
    const QPoint at = designedCorners[corner] + by;
    QCOMPARE(item->text(QAccessible::Name), cornerNames[corner]);
    QCOMPARE(item->text(QAccessible::Value), QString("%1, %2").arg(at.x()).arg(at.y()));
    // Tab on from the last corner, or Shift+Tab back from the first, leaves for the button.
    for (int left = 3 - corner; left > 0; --left)
        PressKeys("Tab");
    PressKeys("Tab");
    QVERIFY(byKeys->Button1->hasFocus());
    QCOMPARE(accessible->text(QAccessible::Name), QString("透視変形の楕円"));
    QVERIFY(!accessible->focusChild());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(Corner(*panel, i), i == corner ? at : designedCorners[i]);

    const QPoint from = designedCorners[corner];
    const QImage byPointer =
        RenderedAfterPointer(QString("down L %1 %2; move %3 %4; up L %3 %4").arg(from.x()).arg(from.y()).arg(at.x()).arg(at.y()));
    QVERIFY(!byPointer.isNull());
    QCOMPARE(Render(*panel), byPointer);
}

// While the panel has the keyboard, a ring about the selected corner's handle shows which
// corner the arrow keys move; nothing else changes, and it goes with the keyboard.
void tst_Unit1::focusShowsTheSelectedCorner()
{
    auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    const QImage unfocused = Render(*panel);
    PressKeys("Tab Tab");
    QCOMPARE(panel->SelectedCorner(), 1);
    const QImage focused = Render(*panel);
    const QRect square = QRect(designedCorners[1] - QPoint(8, 8), QSize(16, 16));
    int dots = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x) {
            if (focused.pixel(x, y) == unfocused.pixel(x, y))
                continue;
            QVERIFY2(square.contains(x, y), qPrintable(QString("%1,%2 changed").arg(x).arg(y)));
            ++dots;
        }
    QVERIFY2(dots >= 12, qPrintable(QString::number(dots)));
    // Another window made active takes the square away; this one made active again gives it
    // back, on the corner that was selected.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!panel->Focused());
    QCOMPARE(Render(*panel), unfocused);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QVERIFY(panel->Focused());
    QCOMPARE(panel->SelectedCorner(), 1);
    QCOMPARE(Render(*panel), focused);
    PressKeys("Tab Tab Tab");
    QVERIFY(form->Button1->hasFocus());
    QCOMPARE(Render(*panel), unfocused);
}

void tst_Unit1::oneCornerUnderTheHand_data()
{
    QTest::addColumn<QString>("script"); // from the button, which has the keyboard at first
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<QPoint>>("moved"); // each corner's move from the layout

    const QPoint none;
    const QString dragged = "down L 643 424; move 600 400; up L 600 400; ";
    QTest::newRow("press on a handle, then an arrow moves that corner")
        << "down L 643 424; up L 643 424; key Right" << 3 << QList{none, none, none, QPoint(1, 0)};
    QTest::newRow("Tab in, a press on another handle, Shift+arrow")
        << "key Tab; down M 643 141; up M 643 141; key Shift+Down" << 1 << QList{none, QPoint(0, 10), none, none};
    QTest::newRow("arrows during a drag do nothing")
        << "key Tab; down L 643 424; move 600 400; key Right Right Right Shift+Down; up L 600 400" << 3
        << QList{none, none, none, QPoint(-43, -24)};
    QTest::newRow("Esc during a drag: back, and the release and moves after it do nothing")
        << "down L 643 424; move 600 400; key Esc; move 500 300; up L 500 300; move 400 200; key Ctrl+Z" << 3
        << QList{none, none, none, none};
    QTest::newRow("Esc then arrows move the corner from where it began")
        << "down R 214 424; move 100 500; key Esc; key Up; up R 100 500" << 2 << QList{none, none, QPoint(0, -1), none};
    QTest::newRow("undo of a drag") << dragged + "key Ctrl+Z" << 3 << QList{none, none, none, none};
    QTest::newRow("redo of a drag by Ctrl+Shift+Z")
        << dragged + "key Ctrl+Z Ctrl+Shift+Z" << 3 << QList{none, none, none, QPoint(-43, -24)};
    QTest::newRow("redo of a drag by Ctrl+Y") << dragged + "key Ctrl+Z Ctrl+Y" << 3 << QList{none, none, none, QPoint(-43, -24)};
    QTest::newRow("undo of an arrow run, one step")
        << "key Tab Right Right Shift+Down Ctrl+Z" << 0 << QList{none, none, none, none};
    QTest::newRow("undo of a run on the next corner alone")
        << "key Tab Right Right Tab Down Down Ctrl+Z" << 1 << QList{QPoint(2, 0), none, none, none};
    QTest::newRow("redo of an arrow run") << "key Tab Right Shift+Down Ctrl+Z Ctrl+Y" << 0
                                          << QList{QPoint(1, 10), none, none, none};
    QTest::newRow("two changes undone, then redone in order") << "down L 214 141; move 220 150; up L 220 150; " + dragged
            + "key Ctrl+Z Ctrl+Z Ctrl+Y Ctrl+Y" << 3 << QList{QPoint(6, 9), none, none, QPoint(-43, -24)};
    QTest::newRow("undo of a Reset") << dragged + "reset; paint; key Ctrl+Z" << 3 << QList{none, none, none, QPoint(-43, -24)};
    QTest::newRow("redo of a Reset") << dragged + "reset; paint; key Ctrl+Z Ctrl+Y; paint" << 3 << QList{none, none, none, none};
    QTest::newRow("a change after an undo drops the redo") << "down L 214 141; move 220 150; up L 220 150; key Ctrl+Z; " + dragged
            + "key Ctrl+Y" << 3 << QList{none, none, none, QPoint(-43, -24)};
    QTest::newRow("undo after a dropped redo takes back the new change only")
        << "down L 214 141; move 220 150; up L 220 150; key Ctrl+Z; " + dragged + "key Ctrl+Y Ctrl+Z Ctrl+Z" << 3
        << QList{none, none, none, none};
    QTest::newRow("undo during a drag does nothing")
        << "down L 214 141; move 220 150; up L 220 150; down L 643 424; move 600 400; key Ctrl+Z; move 610 410; up L 610 410" << 3
        << QList{QPoint(6, 9), none, none, QPoint(-33, -14)};
    QTest::newRow("Reset during a drag ends it")
        << "down L 643 424; move 600 400; reset; paint; move 500 300; up L 500 300" << 3 << QList{none, none, none, none};
    QTest::newRow("undo after a Reset during a drag: the Reset, then the drag")
        << "down L 643 424; move 600 400; reset; paint; move 500 300; up L 500 300; key Ctrl+Z" << 3
        << QList{none, none, none, QPoint(-43, -24)};
    QTest::newRow("undo after a Reset during a drag, twice")
        << "down L 643 424; move 600 400; reset; paint; move 500 300; up L 500 300; key Ctrl+Z Ctrl+Z" << 3
        << QList{none, none, none, none};
}

// The mouse and the keyboard share one selected corner, which a press on a handle selects
// and the keys then move; Esc cancels a drag, and Undo and Redo take changes back and bring
// them again. The panel then shows what a fresh window shows with its corners dragged to
// the same places.
void tst_Unit1::oneCornerUnderTheHand()
{
    QFETCH(QString, script);
    QFETCH(int, selected);
    QFETCH(QList<QPoint>, moved);
    auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    Play(*panel, script);
    QCOMPARE(panel->DraggedCorner(), -1);
    QVERIFY(panel->Focused());
    QCOMPARE(panel->SelectedCorner(), selected);
    QCOMPARE(panel->AccessibleFocus(), selected);
    QString drags;
    for (int i = 0; i < 4; ++i) {
        const QPoint from = designedCorners[i], to = from + moved[i];
        QCOMPARE(Corner(*panel, i), to);
        if (to != from)
            drags += QString("down L %1 %2; move %3 %4; up L %3 %4;").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y());
    }
    form->Button1->setFocus();
    const QImage byPointer = RenderedAfterPointer(drags);
    QVERIFY(!byPointer.isNull());
    QCOMPARE(Render(*panel), byPointer);
}

// Undo of a Reset brings back the shape laid out before it, not one for the panel's new
// size, and the window shows what a full paint shows.
void tst_Unit1::undoOfResetBringsBackTheShape()
{
    auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    Play(*panel, "down L 643 424; move 700 480; up L 700 480");
    form->resize(1000, 700);
    QTRY_COMPARE(panel->Width(), 990);
    Settle();
    const QImage before = Render(*panel);
    form->Button1Click(nullptr);
    Settle();
    QCOMPARE(Corner(*panel, 0), QPoint(247, 165));
    PressKeys("Ctrl+Z");
    Settle();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Corner(*panel, i), designedCorners[i]);
    QCOMPARE(Corner(*panel, 3), QPoint(700, 480));
    QCOMPARE(Shown(*form, *panel), FullPaint(*form, *panel));
    QCOMPARE(Render(*panel), before);
}

void tst_Unit1::screenReaderHearsSettledPlaces_data()
{
    // Played from the button, which has the keyboard at first: `during`, then `then`; after
    // each, the corner's text and the panel's last announcement ("" for none).
    QTest::addColumn<QString>("during");
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("corner");
    QTest::addColumn<QString>("heldText");
    QTest::addColumn<QStringList>("announced");
    QTest::addColumn<QPoint>("at"); // where the corner ends

    QTest::newRow("a drag: announced on release, its text kept till then")
        << "down L 643 424; move 620 410; move 600 400" << "up L 600 400" << 3 << "643, 424"
        << QStringList{"", "右下の角 600, 400"} << QPoint(600, 400);
    QTest::newRow("a drag out past the left edge")
        << "down L 214 141; move 100 141; move -1 141" << "up L -1 141" << 0 << "214, 141"
        << QStringList{"", "左上の角 -1, 141（パネルの外）"} << QPoint(-1, 141);
    QTest::newRow("a drag to the last column") << "down L 643 141; move 858 141" << "up L 858 141" << 1 << "643, 141"
                                               << QStringList{"", "右上の角 858, 141"} << QPoint(858, 141);
    QTest::newRow("a drag past the right edge") << "down L 643 141; move 859 141" << "up L 859 141" << 1 << "643, 141"
                                                << QStringList{"", "右上の角 859, 141（パネルの外）"} << QPoint(859, 141);
    QTest::newRow("a drag to the last row") << "down L 214 424; move 214 566" << "up L 214 566" << 2 << "214, 424"
                                            << QStringList{"", "左下の角 214, 566"} << QPoint(214, 566);
    QTest::newRow("a drag past the bottom edge") << "down L 214 424; move 214 567" << "up L 214 567" << 2 << "214, 424"
                                                 << QStringList{"", "左下の角 214, 567（パネルの外）"} << QPoint(214, 567);
    QTest::newRow("a drag past the top edge") << "down L 643 141; move 643 -1" << "up L 643 -1" << 1 << "643, 141"
                                              << QStringList{"", "右上の角 643, -1（パネルの外）"} << QPoint(643, -1);
    QTest::newRow("a drag back to where it began says nothing") << "down L 643 424; move 600 400; move 643 424" << "up L 643 424"
                                                                << 3 << "643, 424" << QStringList{"", ""} << QPoint(643, 424);
    QTest::newRow("Esc: the corner back, announced") << "down L 643 424; move 600 400" << "key Esc; up L 600 400" << 3
                                                     << "643, 424" << QStringList{"", "右下の角 643, 424"} << QPoint(643, 424);
    QTest::newRow("an arrow key: a new value, no announcement")
        << "key Tab" << "key Right" << 0 << "214, 141" << QStringList{"", ""} << QPoint(215, 141);
    QTest::newRow("an arrow out of the panel") << "down L 214 141; move 0 141; up L 0 141" << "key Left" << 0 << "0, 141"
                                               << QStringList{"左上の角 0, 141", "左上の角 0, 141"} << QPoint(-1, 141);
    QTest::newRow("undo of a drag: a new value")
        << "down L 643 424; move 600 400; up L 600 400" << "key Ctrl+Z" << 3 << "600, 400"
        << QStringList{"右下の角 600, 400", "右下の角 600, 400"} << QPoint(643, 424);
    QTest::newRow("the panel narrowed to leave a corner outside")
        << "down L 643 424; move 800 500; up L 800 500" << "size 700 567" << 3 << "800, 500"
        << QStringList{"右下の角 800, 500", "右下の角 800, 500"} << QPoint(800, 500);
}

// What screen readers are told of the corners: a drag's corner once the drag ends, in an
// announcement of its name and place, and its text meanwhile where the drag began (a change
// of the text is a change of value, which a screen reader says); a key's move as a new text
// alone. Each place is the corner's, and says when it lies outside the panel.
void tst_Unit1::screenReaderHearsSettledPlaces()
{
    QFETCH(QString, during);
    QFETCH(QString, then);
    QFETCH(int, corner);
    QFETCH(QString, heldText);
    QFETCH(QStringList, announced);
    QFETCH(QPoint, at);
    auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    const QAccessibleInterface* item = QAccessible::queryAccessibleInterface(panel)->child(corner);
    Play(*panel, during);
    QCOMPARE(item->text(QAccessible::Value), heldText);
    QCOMPARE(QString::fromStdU16String(panel->Announcement()), announced[0]);
    Play(*panel, then);
    QCOMPARE(QString::fromStdU16String(panel->Announcement()), announced[1]);
    QCOMPARE(Corner(*panel, corner), at);
    const bool inside = QRect(QPoint(0, 0), panel->size()).contains(at);
    const QString place = QString("%1, %2").arg(at.x()).arg(at.y()) + (inside ? "" : "（パネルの外）");
    QCOMPARE(item->text(QAccessible::Value), place);
}

void tst_Unit1::firstLayoutForTheShownSize_data()
{
    QTest::addColumn<QString>("before"); // what the panel plays before the window is active
    QTest::addColumn<QSize>("given");    // the window's size as it first becomes active
    QTest::addColumn<bool>("laidOutAgain");
    QTest::newRow("untouched") << "paint" << QSize(1069, 807) << true;
    QTest::newRow("untouched, only taller") << "paint" << QSize(869, 807) << true;
    QTest::newRow("untouched, only wider") << "paint" << QSize(1069, 607) << true;
    QTest::newRow("a corner dragged") << "paint; down L 214 141; move 220 150; up L 220 150" << QSize(1069, 807) << false;
    QTest::newRow("Reset") << "paint; reset; paint" << QSize(1069, 807) << false;
}

// A tiling desktop may size the window only after its first paint: a first layout made
// before the window was first active, untouched since, is made for the size the window has
// when it becomes active. After that, or once touched, a resize keeps the shape.
void tst_Unit1::firstLayoutForTheShownSize()
{
    QFETCH(QString, before);
    QFETCH(QSize, given);
    QFETCH(bool, laidOutAgain);
    auto form = MakeForm();
    TMyPanel* panel = PanelOf(*form);
    Play(*panel, before);
    const std::array<TGPPointF, 4> first = panel->Corners();
    // The desktop's size, given as the window shows.
    form->resize(given);
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    Render(*panel);
    // The panel keeps 5 pixels from the form's sides and bottom and 35 from its top; the
    // layout's upper-left corner is a quarter of its way across and down.
    const QPoint tiled((given.width() - 10) / 2 / 2, (given.height() - 40) / 2 / 2);
    QCOMPARE(Corner(*panel, 0), laidOutAgain ? tiled : QPoint(int(first[0].X), int(first[0].Y)));
    // A size the user gives it later keeps the shape.
    const std::array<TGPPointF, 4> shown = panel->Corners();
    form->resize(900, 650);
    QTRY_COMPARE(panel->Width(), 890);
    Render(*panel);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(Corner(*panel, i), QPoint(int(shown[std::size_t(i)].X), int(shown[std::size_t(i)].Y)));
}

// WCAG's relative luminance and contrast ratio, from the sRGB channels.
double Luminance(QRgb c)
{
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void tst_Unit1::focusIndicator_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("keys"); // from the button
    QTest::addColumn<QPoint>("corner");
    const QString left25 = QString("Shift+Left ").repeated(25), up15 = QString("Shift+Up ").repeated(15);
    for (const double ratio : {1.0, 2.0}) {
        const QString at = QString(" at %1").arg(ratio);
        QTest::newRow(qPrintable("inside, where the layout put it" + at)) << ratio << "Tab" << QPoint(214, 141);
        QTest::newRow(qPrintable("inside, moved by the keys" + at)) << ratio
                                                                    << "Tab Tab Shift+Left Shift+Left Shift+Left Shift+Left "
                                                                       "Shift+Down Shift+Down Shift+Down Shift+Down"
                                                                    << QPoint(603, 181);
        QTest::newRow(qPrintable("left of the panel" + at)) << ratio << "Tab " + left25 << QPoint(-36, 141);
        QTest::newRow(qPrintable("above and right of it" + at))
            << ratio << "Tab Tab " + up15 + QString("Shift+Right ").repeated(25) << QPoint(893, -9);
        QTest::newRow(qPrintable("above it, by its left edge" + at))
            << ratio << "Tab " + up15 + QString("Shift+Left ").repeated(21) << QPoint(4, -9);
        QTest::newRow(qPrintable("below it" + at))
            << ratio << "Shift+Tab " + QString("Shift+Down ").repeated(16) << QPoint(643, 584);
    }
}

// Where the selected corner is, with the keyboard in the panel, at ratios 1 and 2: the
// indicator is black at least 2 device pixels thick at ratio 1 (two pixels at any ratio),
// and everything about it stands out from it at least 3:1; inside the panel it is about the
// handle, and for a corner outside it lies inside the panel's edge, nearest the corner.
// Nothing else changes.
void tst_Unit1::focusIndicator()
{
    QFETCH(double, ratio);
    QFETCH(QString, keys);
    QFETCH(QPoint, corner);
    auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    PressKeys(keys);
    QVERIFY(panel->Focused());
    QCOMPARE(Corner(*panel, panel->SelectedCorner()), corner);
    const auto shoot = [&] {
        QImage shot(QSize(qCeil(859 * ratio), qCeil(567 * ratio)), QImage::Format_RGB32);
        shot.setDevicePixelRatio(ratio);
        panel->render(&shot);
        return shot;
    };
    const QImage focused = shoot();
    form->Button1->setFocus();
    QVERIFY(!panel->Focused());
    const QImage plain = shoot();

    // Where the indicator may lie, in panel pixels: about the handle, or inside the bevel
    // within reach of the panel's point nearest the corner, moved in whole where that point
    // lies near a side.
    const QPoint nearest(std::clamp(corner.x(), 1, 857), std::clamp(corner.y(), 1, 565));
    const bool inside = nearest == corner;
    const QRect allowed = inside
        ? QRect(corner - QPoint(8, 8), QSize(16, 16))
        : QRect(QPoint(std::clamp(nearest.x() - 18, 1, 858 - 36), std::clamp(nearest.y() - 18, 1, 566 - 36)), QSize(36, 36));
    const QRect device(QPoint(qFloor(allowed.left() * ratio), qFloor(allowed.top() * ratio)),
                       QPoint(qCeil((allowed.right() + 1) * ratio) - 1, qCeil((allowed.bottom() + 1) * ratio) - 1));
    const int thick = qRound(2 * ratio);
    const QRgb black = qRgb(0, 0, 0);
    int dark = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x) {
            if (focused.pixel(x, y) == plain.pixel(x, y))
                continue;
            QVERIFY2(device.contains(x, y),
                     qPrintable(QString("%1,%2 changed, outside %3,%4 %5x%6")
                                    .arg(x)
                                    .arg(y)
                                    .arg(device.x())
                                    .arg(device.y())
                                    .arg(device.width())
                                    .arg(device.height())));
            if (focused.pixel(x, y) != black)
                continue;
            ++dark;
            // Thick: the pixel lies in a square of `thick` black pixels.
            bool inSquare = false;
            for (int oy = 0; oy < thick && !inSquare; ++oy)
                for (int ox = 0; ox < thick && !inSquare; ++ox) {
                    bool all = true;
                    for (int sy = 0; sy < thick && all; ++sy)
                        for (int sx = 0; sx < thick && all; ++sx) {
                            const QPoint p(x - ox + sx, y - oy + sy);
                            all = focused.rect().contains(p) && focused.pixel(p) == black;
                        }
                    inSquare = all;
                }
            QVERIFY2(inSquare, qPrintable(QString("%1,%2: thinner than %3").arg(x).arg(y).arg(thick)));
            // Distinct: what touches it is black too, or stands out from it 3:1.
            for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint n = QPoint(x, y) + d;
                if (!focused.rect().contains(n) || focused.pixel(n) == black)
                    continue;
                QVERIFY2(Contrast(focused.pixel(n), black) >= 3.0,
                         qPrintable(QString("%1,%2 next to the indicator: %3:1")
                                        .arg(n.x())
                                        .arg(n.y())
                                        .arg(Contrast(focused.pixel(n), black))));
            }
        }
    // At least as large as a 2-pixel ring about the 6 x 6 handle: 4 x 6 x 2 pixels.
    QVERIFY2(dark >= qRound(48 * ratio * ratio), qPrintable(QString("%1 black pixels").arg(dark)));
    if (!inside)
        return;
    // About a handle, exactly: a black square ring 2 pixels thick, its sides from 7 pixels left
    // of and above the corner to 7 right of and below it, with a pixel of white either side
    // (the handle's own ring reaches 4 left and above, 3 right and below). Whole ratios map
    // each panel pixel onto whole device pixels.
    const auto within = [&](QPoint p, int from, int to) {
        return p.x() >= corner.x() + from && p.x() < corner.x() + to && p.y() >= corner.y() + from && p.y() < corner.y() + to;
    };
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x) {
            const QPoint p(qFloor(x / ratio), qFloor(y / ratio));
            const bool ring = within(p, -7, 7) && !within(p, -5, 5);
            const bool halo = (within(p, -8, 8) && !within(p, -7, 7)) || (within(p, -5, 5) && !within(p, -4, 4));
            if (ring || halo)
                QVERIFY2(focused.pixel(x, y) == (ring ? black : qRgb(255, 255, 255)),
                         qPrintable(QString("%1,%2 should be %3").arg(x).arg(y).arg(ring ? "black" : "white")));
        }
}

void tst_Unit1::offPanelArrow_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("keys"); // from the button
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<QPoint>("direction"); // where the corner lies from the panel: -1, 0 or 1 along x and y
    const auto times = [](const char* key, int n) { return QString(" Shift+%1").arg(key).repeated(n); };
    struct Row {
        const char* name;
        QString keys;
        QPoint corner, direction;
    };
    const Row rows[] = {
        {"left", "Tab" + times("Left", 25), {-36, 141}, {-1, 0}},
        {"right", "Tab Tab" + times("Right", 25), {893, 141}, {1, 0}},
        {"above", "Tab" + times("Up", 15), {214, -9}, {0, -1}},
        {"below", "Shift+Tab" + times("Down", 16), {643, 584}, {0, 1}},
        {"above left", "Tab" + times("Up", 15) + times("Left", 25), {-36, -9}, {-1, -1}},
        {"above right", "Tab Tab" + times("Up", 15) + times("Right", 25), {893, -9}, {1, -1}},
        {"below left", "Shift+Tab" + times("Down", 16) + times("Left", 65), {-7, 584}, {-1, 1}},
        {"below right", "Shift+Tab" + times("Down", 16) + times("Right", 25), {893, 584}, {1, 1}},
        // Beside the panel by an end of its edge: the arrow's head is kept inside the bevel.
        {"left, by the bottom", "Shift+Tab Shift+Tab" + times("Left", 25) + times("Down", 14), {-36, 564}, {-1, 0}},
        {"right, by the top", "Tab Tab" + times("Right", 25) + times("Up", 14), {893, 1}, {1, 0}},
    };
    for (const double ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
        for (const Row& row : rows)
            QTest::newRow(qPrintable(QString("%1 at %2").arg(row.name).arg(ratio)))
                << ratio << row.keys << row.corner << row.direction;
}

// A corner outside the panel, in any of the eight directions, is shown by an arrow inside
// the panel's bevel, by the edges it lies beyond, pointing at it: a shaft from its tip
// straight back, and a head at the tip wider than the shaft.
void tst_Unit1::offPanelArrow()
{
    QFETCH(double, ratio);
    QFETCH(QString, keys);
    QFETCH(QPoint, corner);
    QFETCH(QPoint, direction);
    auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    PressKeys(keys);
    QVERIFY(panel->Focused());
    QCOMPARE(Corner(*panel, panel->SelectedCorner()), corner);
    const auto shoot = [&] {
        QImage shot(QSize(qCeil(panel->width() * ratio), qCeil(panel->height() * ratio)), QImage::Format_RGB32);
        shot.setDevicePixelRatio(ratio);
        panel->render(&shot);
        return shot;
    };
    const QImage focused = shoot();
    form->Button1->setFocus();
    const QImage plain = shoot();
    const QRgb black = qRgb(0, 0, 0);

    // In logical pixels, from each device pixel's centre: along the direction and across it.
    const double norm = std::hypot(direction.x(), direction.y());
    const QPointF along(direction.x() / norm, direction.y() / norm), across(-along.y(), along.x());
    // The device pixels inside the bevel: each edge on its nearest device pixel boundary, halves up.
    const auto device = [ratio](int logical) { return qFloor(logical * ratio + 0.5); };
    const QRect bevel(QPoint(device(1), device(1)), QPoint(device(panel->width() - 1) - 1, device(panel->height() - 1) - 1));
    QList<QPointF> arrow; // (along, across) of each of the arrow's pixels
    QRectF box;           // the logical pixels they fall in
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x) {
            if (focused.pixel(x, y) == plain.pixel(x, y))
                continue;
            QVERIFY2(bevel.contains(x, y), qPrintable(QString("%1,%2 changed, outside the bevel").arg(x).arg(y)));
            if (focused.pixel(x, y) != black)
                continue;
            const QPointF c((x + 0.5) / ratio, (y + 0.5) / ratio);
            arrow.append({QPointF::dotProduct(c, along), QPointF::dotProduct(c, across)});
            box |= QRectF(qFloor(x / ratio), qFloor(y / ratio), 1, 1);
        }
    QVERIFY(!arrow.isEmpty());

    // By the edges the corner lies beyond, and over its place along the others, or as near
    // it as the bevel and the arrow's white let.
    const auto near = [](double low, double high, int corner, int sign, int size) {
        return sign < 0 ? low <= 6 : sign > 0 ? high >= size - 6 : low - 2 <= corner && corner <= high + 2;
    };
    QVERIFY2(near(box.left(), box.right(), corner.x(), direction.x(), panel->width()),
             qPrintable(QString("across %1 to %2").arg(box.left()).arg(box.right())));
    QVERIFY2(near(box.top(), box.bottom(), corner.y(), direction.y(), panel->height()),
             qPrintable(QString("down %1 to %2").arg(box.top()).arg(box.bottom())));

    double tip = -1e9, back = 1e9;
    for (const QPointF& p : arrow) {
        tip = std::max(tip, p.x());
        back = std::min(back, p.x());
    }
    const double length = tip - back;
    const auto width = [&](double from, double to, double* middle) {
        double low = 1e9, high = -1e9;
        for (const QPointF& p : arrow)
            if (p.x() >= from && p.x() <= to) {
                low = std::min(low, p.y());
                high = std::max(high, p.y());
            }
        if (middle)
            *middle = (low + high) / 2;
        return high - low;
    };
    double axis = 0;
    const double tail = width(back, back + length / 4, &axis), head = width(tip - length / 2, tip, nullptr);
    QVERIFY2(length >= 16, qPrintable(QString("%1 pixels long").arg(length)));
    QVERIFY2(head >= 3 * tail, qPrintable(QString("head %1 wide, tail %2").arg(head).arg(tail)));
    // The shaft: unbroken along the tail's middle from the tip back to the tail (black, where
    // the picture may be black already).
    for (double t = tip - 2; t > back + 1; t -= 0.5) {
        const QPointF p = t * along + axis * across;
        QVERIFY2(focused.pixel(qFloor(p.x() * ratio), qFloor(p.y() * ratio)) == black,
                 qPrintable(QString("no shaft at %1,%2, %3 back from the tip").arg(p.x()).arg(p.y()).arg(tip - t)));
    }
}

QTEST_MAIN(tst_Unit1)
#include "tst_unit1.moc"
