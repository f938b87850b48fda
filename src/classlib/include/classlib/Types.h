// Stands in for the class library's basic value types: an integer rectangle (right and
// bottom edges outside it), and colours: opaque 0xRRGGBB values, and the system colours the
// program uses, which follow the desktop's palette and are looked up only when drawn.
// Left out: points, sizes, rectangle arithmetic and every named colour the program does not use.
#pragma once

#include <QPalette>

#include <cstdint>
#include <string_view>

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// 0xRRGGBB, or a system colour: clSystemColor with a palette role in the low bits.
using TColor = std::uint32_t;

inline constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor SystemColor(QPalette::ColorRole role)
{
    return clSystemColor | TColor(role);
}
constexpr bool IsSystemColor(TColor color)
{
    return (color & clSystemColor) == clSystemColor;
}
constexpr QPalette::ColorRole SystemColorRole(TColor color)
{
    return QPalette::ColorRole(color & ~clSystemColor);
}

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
// A button's and a dialog's face, and the light and dark edges of a raised bevel on it.
inline constexpr TColor clBtnFace = SystemColor(QPalette::Window);
inline constexpr TColor clBtnHighlight = SystemColor(QPalette::Light);
inline constexpr TColor clBtnShadow = SystemColor(QPalette::Dark);
inline constexpr TColor clWindowText = SystemColor(QPalette::WindowText);

// The 0xRRGGBB that `color` is drawn in: a system colour as `palette` has it now.
TColor ColorToRGB(TColor color, const QPalette& palette);

// The colour a stored design names, or `fallback` for a name it does not know.
TColor ColorFromName(std::string_view name, TColor fallback);
