#include "Types.h"

#include <array>
#include <utility>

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
