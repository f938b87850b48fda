// Stands in for the class library's basic value types: an integer rectangle (right and
// bottom edges outside it), and colours as opaque 0xRRGGBB values with the library's named
// colours at their usual defaults. Left out: points, sizes, rectangle arithmetic, system
// colours that follow a desktop theme, and every named colour the program does not use.
#pragma once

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

using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBtnFace = 0xF0F0F0;
inline constexpr TColor clBtnHighlight = 0xFFFFFF;
inline constexpr TColor clBtnShadow = 0xA0A0A0;
inline constexpr TColor clWindowText = 0x000000;

// The colour a stored design names, or `fallback` for a name it does not know.
TColor ColorFromName(std::string_view name, TColor fallback);
