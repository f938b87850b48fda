// What the product's tests share: the designed window made and shown, its panel painted and
// played a script of pointer events and keys, and what every paint must show; and the
// fixture that each of them begins and ends with.
#pragma once

#include "WindowSupport.h"

#include "classlib/Application.h"
#include "drawing/GdiplusBase.h"

#include <QObject>

#include <array>
#include <memory>

inline constexpr QPoint designedCorners[4] = {{214, 141}, {643, 141}, {214, 424}, {643, 424}};

// A colour of the application's palette, as the form and the panel's bevel are drawn in.
QRgb System(QPalette::ColorRole role);

// The designed window, made as the program makes it.
std::unique_ptr<TForm1> MakeForm();

// Shows the form and waits until it is on screen and its panel laid out; the panel, or
// null if either did not happen in time.
TMyPanel* ShowLaidOut(TForm1& form);

// Paints the panel into an image the way a window paints it: straight into 32-bit pixels.
QImage Render(TMyPanel& panel);

// Presses keys on whatever has the keyboard, each of "Tab", "Left", "Right", "Up", "Down",
// "Esc", "Z" and "Y", with "Ctrl+" and "Shift+" before it for those held ("Ctrl+Shift+Z").
void PressKeys(const QString& keys);

// Plays a script of pointer events and paints straight into the panel, one step per
// ';': "paint", "reset", "down B x y", "double B x y" (a double-click's second press),
// "up B x y", "move x y", with B one of L, R, M; "down+ B x y" holds Shift and Ctrl;
// "key K..." presses the keys K (PressKeys) on whatever has the keyboard; "size w h" resizes
// the panel.
void Play(TMyPanel& panel, const QString& script);

// The texture beside the executable, in 32-bit pixels.
QImage Texture();

// The process's resident memory, in MiB; 0 where it cannot be read.
long ResidentMiB();

// What every paint must show of the outline and the handles, whatever the texture or the
// corners: each handle whose ring lies within the panel, and each side of the outline
// where it crosses the panel away from the handles (within a pixel, for the rounding).
void VerifyOutline(const QImage& shot, const std::array<TGPPointF, 4>& c);

// The drawing layer started and the application made, once; after each test, no drawing
// object left and the texture put back, whatever a failed test left in its place.
class Unit1Test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

protected:
    std::unique_ptr<TApplication> application;
    ULONG_PTR token = 0;
};
