#include "Unit1.h"

#include "classlib/Application.h"
#include "drawing/GdiplusBase.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTransform>
#include <QWindow>

#include <cmath>
#include <functional>

namespace {

const QPoint designedCorners[4] = {{214, 141}, {643, 141}, {214, 424}, {643, 424}};

TMyPanel* PanelOf(QWidget& form)
{
    for (QWidget* child : form.findChildren<QWidget*>())
        if (auto* panel = dynamic_cast<TMyPanel*>(child))
            return panel;
    return nullptr;
}

std::unique_ptr<TForm1> MakeForm()
{
    auto form = std::make_unique<TForm1>(nullptr);
    form->AfterConstruction();
    return form;
}

// Paints the panel into an image the way a window paints it: straight into 32-bit pixels.
QImage Render(TMyPanel& panel)
{
    QImage image(panel.size(), QImage::Format_RGB32);
    panel.render(&image);
    return image;
}

QPoint Corner(const TMyPanel& panel, int i)
{
    return {int(panel.Corners()[i].X), int(panel.Corners()[i].Y)};
}

Qt::MouseButton ButtonNamed(const QString& name)
{
    return name == "L" ? Qt::LeftButton : name == "R" ? Qt::RightButton : Qt::MiddleButton;
}

// Plays a script of pointer events and paints straight into the panel, one step per
// ';': "paint", "reset", "down B x y", "double B x y" (a double-click's second press),
// "up B x y", "move x y", with B one of L, R, M; "down+ B x y" holds Shift and Ctrl.
void Play(TMyPanel& panel, const QString& script)
{
    Qt::MouseButtons held;
    for (const QString& step : script.split(';', Qt::SkipEmptyParts)) {
        const QStringList w = step.simplified().split(' ');
        const QString& op = w[0];
        if (op == "paint") {
            Render(panel);
            continue;
        }
        if (op == "reset") {
            panel.ResetWarp();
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
    qInfo("%s: %d pixels compared, %d mismatching, %d of them farther than 1 px from the boundary",
          what, check.compared, check.mismatches, check.farMismatches);
    QVERIFY(check.compared > 100000);
    QCOMPARE(check.farMismatches, 0);
}

} // namespace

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
    void windowRaisedToDesktopEdge();
    void resizeThenReset();
    void formOwnsPanelAndShutdownComesLast();
    void designedFirstPaint();
    void warpedPaint();
    void crossingQuadrilateral();
    void textureFileChanges();
    void windowShowsWhatThePanelPaints();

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

void tst_Unit1::cleanup()
{
    QCOMPARE(GdiplusLiveObjects(), 0);
    QFile::remove(QCoreApplication::applicationDirPath() + "/502.gif");
    QVERIFY(QFile::copy(QStringLiteral(TEXTURE_FILE), QCoreApplication::applicationDirPath() + "/502.gif"));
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
    QTest::newRow("first move snaps to the pointer") << "paint; down L 646 427; move 646 427" << 3 << true << 3 << QPoint(646, 427);
    QTest::newRow("right button drags") << "paint; down R 643 141; move 700 100" << 1 << true << 1 << QPoint(700, 100);
    QTest::newRow("middle button drags") << "paint; down M 214 424; move 100 500" << 2 << true << 2 << QPoint(100, 500);
    QTest::newRow("modifier keys do not matter") << "paint; down+ L 214 141; move 20 30" << 0 << true << 0 << QPoint(20, 30);
    QTest::newRow("lower index wins on one spot")
        << "paint; down L 643 141; move 214 141; up L 214 141; down L 214 141; move 300 300"
        << 0 << true << 0 << QPoint(300, 300);
    QTest::newRow("press elsewhere picks nothing") << "paint; down L 400 300; move 500 350" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("second press elsewhere keeps the drag")
        << "paint; down L 214 141; down R 400 300; move 230 150" << 0 << true << 0 << QPoint(230, 150);
    QTest::newRow("second button's release ends the drag")
        << "paint; down L 214 141; down R 400 300; up R 400 300; move 250 160" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("second press on a handle switches")
        << "paint; down L 214 141; down R 643 424; move 600 400" << 3 << true << 3 << QPoint(600, 400);
    QTest::newRow("double-click picks again")
        << "paint; down L 214 141; up L 214 141; double L 214 141; move 260 170" << 0 << true << 0 << QPoint(260, 170);
    QTest::newRow("release ends the drag") << "paint; down L 214 141; up L 214 141; move 260 170" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("release without a drag") << "paint; up M 1 1" << -1 << true << 3 << QPoint(643, 424);
    QTest::newRow("press before the first paint") << "down L 0 0; move 50 50" << -1 << false << 0 << QPoint(0, 0);
    QTest::newRow("press after Reset, before the repaint")
        << "paint; reset; down L 214 141; move 50 50" << -1 << false << 0 << QPoint(214, 141);
    QTest::newRow("Reset when idle lays out afresh")
        << "paint; down L 214 141; move 20 20; up L 20 20; reset; paint" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("Reset during a drag keeps it")
        << "paint; down L 214 141; move 20 20; reset; paint; move 300 200" << 0 << true << 0 << QPoint(300, 200);
    QTest::newRow("no clamping: negative") << "paint; down L 214 141; move -500 -600" << 0 << true << 0 << QPoint(-500, -600);
    QTest::newRow("no clamping: far beyond") << "paint; down L 643 424; move 100000 5" << 3 << true << 3 << QPoint(100000, 5);
    QTest::newRow("a handle left far away can be picked there")
        << "paint; down L 643 424; move 2000000000 -2000000000; up L 0 0; down L 2000000000 -2000000000; move 7 8"
        << 3 << true << 3 << QPoint(7, 8);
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
    QCOMPARE(panel->LaidOut(), laidOut);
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
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    TMyPanel* panel = PanelOf(*form);
    QTRY_VERIFY(panel->LaidOut());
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
    QVERIFY(panel->DoubleBuffered());
    QVERIFY(!panel->LaidOut());
}

void tst_Unit1::windowRaisedToDesktopEdge()
{
    const auto form = MakeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QRect screen = form->screen()->geometry();
    const QRect frame = form->frameGeometry();
    QCOMPARE(frame.topLeft(), QPoint(std::max((screen.width() - frame.width()) / 2, screen.left()),
                                     std::max((screen.height() - frame.height()) / 2, screen.top())));
}

void tst_Unit1::resizeThenReset()
{
    const auto form = MakeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    TMyPanel* panel = PanelOf(*form);
    QTRY_VERIFY(panel->LaidOut());
    form->resize(969, 707);
    QCOMPARE(panel->geometry(), QRect(5, 35, 959, 667));
    panel->Repaint();
    QCOMPARE(Corner(*panel, 3), designedCorners[3]);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(!panel->LaidOut());
    QTRY_VERIFY(panel->LaidOut());
    QCOMPARE(Corner(*panel, 0), QPoint(239, 166));
    QCOMPARE(Corner(*panel, 3), QPoint(718, 499));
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
    const auto form = MakeForm();
    TMyPanel* panel = PanelOf(*form);
    const QImage shot = Render(*panel);
    QCOMPARE(shot.size(), QSize(859, 567));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(Corner(*panel, i), designedCorners[i]);

    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    QCOMPARE(shot.pixel(0, 0), white);
    QCOMPARE(shot.pixel(858, 300), qRgb(0xA0, 0xA0, 0xA0));
    QCOMPARE(shot.pixel(400, 566), qRgb(0xA0, 0xA0, 0xA0));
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

void tst_Unit1::warpedPaint()
{
    const auto form = MakeForm();
    TMyPanel* panel = PanelOf(*form);
    Play(*panel, "paint; down L 643 424; move 800 520; up L 800 520");
    const QImage shot = Render(*panel);
    QCOMPARE(Corner(*panel, 3), QPoint(800, 520));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Corner(*panel, i), designedCorners[i]);
    QCOMPARE(shot.pixel(800 - 4, 520), qRgb(0, 0, 0));
    Verify(CompareFill(shot, panel->Corners(), WarpedEllipse(panel->Corners()), Texture()), "corner 3 dragged to (800, 520)");
}

void tst_Unit1::crossingQuadrilateral()
{
    const auto form = MakeForm();
    TMyPanel* panel = PanelOf(*form);
    Play(*panel, "paint; down L 643 424; move 150 300; up L 150 300");
    const QImage shot = Render(*panel);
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

void tst_Unit1::windowShowsWhatThePanelPaints()
{
    const auto form = MakeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    TMyPanel* panel = PanelOf(*form);
    QTRY_VERIFY(panel->LaidOut());
    QWindow* window = form->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, panel->pos() + designedCorners[3]);
    QTest::mouseMove(window, panel->pos() + QPoint(790, 500));
    // The window's own pixels, painted into its backing store at the panel's place.
    const QImage shown = form->screen()->grabWindow(form->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QTest::mouseRelease(window, Qt::LeftButton, {}, panel->pos() + QPoint(790, 500));
    QCOMPARE(shown.copy(QRect(panel->pos(), panel->size())), Render(*panel));
}

QTEST_MAIN(tst_Unit1)
#include "tst_unit1.moc"
