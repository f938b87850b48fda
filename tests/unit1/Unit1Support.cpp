/*
 * Drives a real form and its warp panel from tests and reads back the pixels they paint. A test
 * makes a form, shows it or paints the panel unshown, plays a script that turns into direct calls,
 * key clicks and mouse events, then checks a rendered image. Keys go to the widget with the focus,
 * pointer steps straight to the panel. The fixture starts GDI+ before the application, and its
 * cleanup copies back the texture file that tests may replace.
 */
#include "Unit1Support.h"

#include "reference/TextureFiles.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <unistd.h>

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

TMyPanel* ShowLaidOut(TForm1& form)
{
    form.show();
    TMyPanel* panel = PanelOf(form);
    // The null check stands before the lambda that dereferences the panel; both waits run the
    // event loop, so the paints they depend on can happen.
    if (!QTest::qWaitForWindowExposed(&form) || !panel || !QTest::qWaitFor([panel] { return panel->IsLaidOut(); }))
        return nullptr;
    return panel;
}

QImage Render(TMyPanel& panel)
{
    QImage image(panel.size(), QImage::Format_RGB32);
    panel.render(&image);
    return image;
}

void PressKeys(const QString& keys)
{
    for (QString key : keys.split(' ', Qt::SkipEmptyParts)) {
        Qt::KeyboardModifiers held;
        // Ctrl+ must be written before Shift+: "Ctrl+Shift+Z" becomes "Shift+Z", then "Z" with
        // both held.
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
        // The focus is looked up for each key, so those after a Tab reach the widget it moved to.
        QTest::keyClick(QApplication::focusWidget(), code, held);
    }
}

namespace {

Qt::MouseButton ButtonNamed(const QString& name)
{
    return name == "L" ? Qt::LeftButton : name == "R" ? Qt::RightButton : Qt::MiddleButton;
}

} // namespace

void Play(TMyPanel& panel, const QString& script)
{
    // Carries pressed buttons from step to step, but starts empty at each call.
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
        // A move names no button, so its coordinates come one word earlier: words 1 and 2, against
        // 2 and 3 in "down L 643 424".
        const QPointF at(w[move ? 1 : 2].toInt(), w[move ? 2 : 3].toInt());
        QEvent::Type type = QEvent::MouseMove;
        // Qt counts the button in a press event's held buttons and leaves it out of a release's,
        // so `held` changes before the event is built.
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

long ResidentMiB()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field counts resident pages: 25600 pages of 4096 bytes give 25600 * 4 / 1024 =
    // 100 MiB.
    return statm.readAll().split(' ').value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

void VerifyOutline(const QImage& shot, const std::array<TGPPointF, 4>& c)
{
    const QRgb black = qRgb(0, 0, 0);
    const auto within = [&](double x, double y, int margin) {
        return x >= margin && y >= margin && x < shot.width() - margin && y < shot.height() - margin;
    };
    for (const TGPPointF& k : c) {
        // Must precede the casts and pixel reads: a corner may lie far outside the image.
        if (!within(k.X, k.Y, 6))
            continue;
        const QPoint at(int(k.X), int(k.Y));
        // The ring's four corners and a point on its left and bottom sides; for (214, 141) it
        // spans 210..217 by 137..144.
        for (const QPoint d : {QPoint(-4, -4), QPoint(3, -4), QPoint(-4, 3), QPoint(3, 3), QPoint(-4, 0), QPoint(0, 3)})
            QVERIFY2(shot.pixel(at + d) == black, qPrintable(QString("handle at %1,%2").arg(at.x()).arg(at.y())));
    }
    // Corners are numbered row by row, so the way round is 0, 1, 3, 2.
    const int sides[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    for (const auto& [a, b] : sides)
        for (int i = 1; i < 10; ++i) {
            const double x = c[a].X + (double(c[b].X) - c[a].X) * i / 10, y = c[a].Y + (double(c[b].Y) - c[a].Y) * i / 10;
            // A handle's own black pixels could pass for the outline here.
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

void Unit1Test::initTestCase()
{
    GdiplusStartupInput input;
    QCOMPARE(GdiplusStartup(&token, &input, nullptr), Ok);
    application = std::make_unique<TApplication>("tst_unit1");
    application->Initialize();
}

void Unit1Test::cleanup()
{
    // Forms and panels made by the test must be destroyed by now, or their drawing objects still
    // count.
    QCOMPARE(GdiplusLiveObjects(), 0);
    const QString dir = QCoreApplication::applicationDirPath();
    // QFile::copy does not overwrite, so the old file has to go first.
    texturefile::Remove(dir + "/502.gif");
    QFile::remove(dir + "/next.png");
    QVERIFY(QFile::copy(QStringLiteral(TEXTURE_FILE), dir + "/502.gif"));
}
