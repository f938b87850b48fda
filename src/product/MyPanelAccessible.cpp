#include "Unit1.h"

#include "Pixel.h"

#include <string>

namespace {

constexpr char16_t panelName[] = u"透視変形の楕円";
constexpr char16_t panelDescription[] = u"四隅のハンドルをマウスでドラッグするか、Tab で角を選んで矢印キーで動かすと、"
                                        u"テクスチャで塗った楕円が透視変形します。「リセット」で元の楕円に戻ります。";
constexpr const char16_t* cornerNames[4] = {u"左上の角", u"右上の角", u"左下の角", u"右下の角"};
constexpr char16_t cornersBack[] = u"四隅を元に戻しました";
constexpr char16_t outsidePanel[] = u"（パネルの外）";

String Number(float value)
{
    const std::string digits = std::to_string(static_cast<long long>(value));
    return String(digits.begin(), digits.end());
}

String Position(const TGPPointF& corner)
{
    return Number(corner.X) + u", " + Number(corner.Y);
}

} // namespace

void TMyPanel::NameForAssistiveTools()
{
    SetAccessibleText(panelName, panelDescription);
    SetAccessibleItems({std::begin(cornerNames), std::end(cornerNames)});
}

void TMyPanel::SayCornersBack()
{
    // Where the next paint lays the selected corner, at the panel's size.
    const TGPPointF back = CornersOf(InitialLayout(Width(), Height()))[std::size_t(SelectedNo)];
    Announce(String(cornersBack) + u" " + cornerNames[SelectedNo] + u" " + Place(back));
}

void TMyPanel::ShowCorner(int i)
{
    SetAccessibleValue(i, Place(PtsF[std::size_t(i)]), HandleBounds(i));
}

void TMyPanel::SayCorner(int i)
{
    AnnounceAccessibleValue(i, Place(PtsF[std::size_t(i)]), HandleBounds(i));
}

TRect TMyPanel::HandleBounds(int i) const
{
    const TGPPointF& corner = PtsF[std::size_t(i)];
    // Brought within reach of an int where the corner lies far out.
    const int reach = 1 << 30;
    const int x = ClampToPixel(corner.X, -reach, reach), y = ClampToPixel(corner.Y, -reach, reach);
    return {x - GrabSize, y - GrabSize, x + GrabSize, y + GrabSize};
}

String TMyPanel::Place(const TGPPointF& corner) const
{
    // The panel's pixels, bevel and all: a corner on none of them is outside.
    const bool inside = corner.X >= 0 && corner.X < float(Width()) && corner.Y >= 0 && corner.Y < float(Height());
    return Position(corner) + (inside ? u"" : outsidePanel);
}
