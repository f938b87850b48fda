/*
 * Turns colours into plain RGB, system ones through a palette, and looks up colour names in a
 * fixed, case-sensitive table.
 */
#include "classlib/Types.h"

#include <array>
#include <utility>

TColor ColorToRGB(TColor color, const QPalette& palette)
{
    // rgb() sets alpha in the top byte; the mask turns 0xFFF0F0F0 into 0xF0F0F0.
    return IsSystemColor(color) ? palette.color(SystemColorRole(color)).rgb() & 0xFFFFFF : color & 0xFFFFFF;
}

TColor ColorFromName(std::string_view name, TColor fallback)
{
    static constexpr std::array<std::pair<std::string_view, TColor>, 6> named{{
        {"clBlack", clBlack},
        {"clWhite", clWhite},
        {"clBtnFace", clBtnFace},
        {"clBtnHighlight", clBtnHighlight},
        {"clBtnShadow", clBtnShadow},
        {"clWindowText", clWindowText},
    }};
    for (const auto& [n, color] : named)
        if (n == name)
            return color;
    return fallback;
}
