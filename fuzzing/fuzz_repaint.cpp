// Any sequence of drags, with keys pressed during them, keys (Tab, the arrows, Esc, Ctrl+Z,
// Ctrl+Shift+Z, Ctrl+Y), texture files changed under partial exposes, Resets, resizes of the
// window or of the panel alone and moves between screens of other device pixel ratios, in
// the program's window: after every step the window shows what a full paint of it would.
// The texture file it changes is the one beside the executable, which every process started
// from there reads: runs in parallel (libFuzzer's -fork, -jobs) go each from a copy of the
// directory of its own.
#include "FuzzSupport.h"
#include "WindowSupport.h"

#include "drawing/GdiplusBase.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTransform>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

QString InDir(const char* name)
{
    return QCoreApplication::applicationDirPath() + "/" + name;
}

void Place(QWidget& form, int screen)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* s = screens[screen % screens.size()];
    form.windowHandle()->setScreen(s);
    form.move(s->geometry().topLeft() + QPoint(10, 10));
    Settle();
}

void RequireShownIsFull(TForm1& form, const TMyPanel& panel)
{
    Require(Shown(form, panel) == FullPaint(form, panel), "the window shows what a full paint of it shows");
}

void ChangeTexture(Bytes& in)
{
    QFile::remove(InDir("502.gif"));
    const std::uint8_t pick = in.Next<std::uint8_t>();
    if (pick % 3 == 0)
        return;
    if (pick % 3 == 1) {
        QFile::copy(InDir("original.gif"), InDir("502.gif"));
        return;
    }
    QImage texture(1 + pick / 3 % 8, 1 + pick / 24 % 8, QImage::Format_ARGB32);
    texture.fill(QColor::fromRgba(in.Next<std::uint32_t>()));
    texture.save(InDir("502.gif"), "PNG");
}

// One of the keys the panel takes, pressed on whatever has the keyboard.
void PressKey(Bytes& in, TForm1& form)
{
    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers held;
    };
    static const Press presses[] = {
        {Qt::Key_Escape, Qt::NoModifier},
        {Qt::Key_Z, Qt::ControlModifier},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_Y, Qt::ControlModifier},
        {Qt::Key_Right, Qt::NoModifier},
        {Qt::Key_Down, Qt::ShiftModifier},
        {Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Backtab, Qt::ShiftModifier},
    };
    const Press& press = presses[in.Next<std::uint8_t>() % std::size(presses)];
    QWidget* target = form.focusWidget() ? form.focusWidget() : &form;
    QKeyEvent event(QEvent::KeyPress, press.key, press.held);
    QCoreApplication::sendEvent(target, &event);
}

void Play(Bytes& in, TForm1& form, TMyPanel& panel)
{
    for (int step = 0; step < 48 && !in.Empty(); ++step) {
        const std::uint8_t op = in.Next<std::uint8_t>();
        switch (op % 8) {
        case 0:
        case 1:
        case 2:
        case 3: {
            QPoint at = Corner(panel, op % 4);
            Send(panel, QEvent::MouseButtonPress, at, Qt::LeftButton);
            for (int m = 1 + op / 8 % 4; m > 0; --m) {
                at += QPoint(in.Next<std::int16_t>(), in.Next<std::int16_t>()) / (op & 0x80 ? 1 : 256);
                Send(panel, QEvent::MouseMove, at, Qt::LeftButton);
                RequireShownIsFull(form, panel);
                if (op & 0x40) {
                    PressKey(in, form);
                    Settle();
                    RequireShownIsFull(form, panel);
                }
            }
            Send(panel, QEvent::MouseButtonRelease, at, Qt::NoButton);
            continue;
        }
        case 4: {
            // A window over part of the panel goes away: the window system asks for that part,
            // which the panel's window shows (the panel may reach beyond it).
            ChangeTexture(in);
            const QRect shown = panel.visibleRegion().boundingRect();
            const int x = shown.x() + in.Next<std::uint8_t>() % std::max(1, shown.width());
            const int y = shown.y() + in.Next<std::uint8_t>() % std::max(1, shown.height());
            panel.update(x, y, 1 + in.Next<std::uint8_t>(), 1 + in.Next<std::uint8_t>());
            break;
        }
        case 5:
            if (op & 0x80)
                PressKey(in, form);
            else
                form.Button1Click(nullptr);
            break;
        case 6:
            // The window resized, whose backing store Qt makes anew, or the panel alone within
            // it, whose pixels the store keeps.
            if (op & 0x80)
                panel.SetBounds(panel.x(), panel.y(), in.Next<std::uint8_t>(), in.Next<std::uint8_t>());
            else
                form.resize(40 + in.Next<std::uint8_t>(), 60 + in.Next<std::uint8_t>());
            break;
        case 7: Place(form, op / 8); break;
        }
        Settle();
        RequireShownIsFull(form, panel);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Screens of every common ratio, side by side, as Qt scales them.
    qputenv("QT_SCREEN_SCALE_FACTORS", "1;1.25;1.5;1.75;2;2.25;3");
    StartProgramLayers("fuzz_repaint", "offscreen:configfile=" SCREENS_FILE);
    QFile::remove(InDir("original.gif"));
    QFile::copy(InDir("502.gif"), InDir("original.gif"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    QFile::remove(InDir("502.gif"));
    QFile::copy(InDir("original.gif"), InDir("502.gif"));
    {
        TForm1 form(nullptr);
        form.AfterConstruction();
        form.resize(40 + in.Next<std::uint8_t>(), 60 + in.Next<std::uint8_t>());
        form.show();
        Place(form, in.Next<std::uint8_t>());
        TMyPanel* panel = PanelOf(form);
        Require(panel && panel->IsLaidOut(), "the window shows its panel");
        RequireShownIsFull(form, *panel);
        Play(in, form, *panel);
    }
    Require(GdiplusLiveObjects() == 0, "the window releases every drawing object");
    return 0;
}
