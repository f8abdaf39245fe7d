#pragma once
// The visual language every screen of the game shares: one palette, one type family (Inter),
// rounded panels with gentle shadows and one kind of button. Screens build their objects through
// these helpers so that a new screen looks like the others without copying numbers around.
//
// Units are those of the design canvas: 540 wide, the height of the window in proportion.

#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace style {

// "#RRGGBB" as a number, 0xRRGGBB, with an optional alpha.
[[nodiscard]] constexpr eng::Color Hex(std::uint32_t rgb, float alpha = 1.f) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.f, static_cast<float>((rgb >> 8) & 0xFF) / 255.f,
            static_cast<float>(rgb & 0xFF) / 255.f, alpha};
}

// Palette: warm sand and cocoa, calm enough to sit behind any tile theme.
namespace color {
inline constexpr eng::Color background = Hex(0xFAF6F0);  // the camera's clear colour
inline constexpr eng::Color board = Hex(0xC8B8A6);       // the board's tray
inline constexpr eng::Color emptySquare = Hex(0xDDD0C1); // a square with no tile
inline constexpr eng::Color panel = Hex(0xA8917B);       // score panels
inline constexpr eng::Color panelLabel = Hex(0xF3E8DC);  // small caps on panels
inline constexpr eng::Color panelValue = Hex(0xFFFFFF);
inline constexpr eng::Color button = Hex(0x8E7460);       // buttons
inline constexpr eng::Color buttonAccent = Hex(0xE9855A); // the one button that starts something
inline constexpr eng::Color buttonIcon = Hex(0xFFFFFF);
inline constexpr eng::Color title = Hex(0x6B5443); // headings and the wordmark
inline constexpr eng::Color body = Hex(0x8C7A6B);  // hints and body text
inline constexpr eng::Color shadow = Hex(0x3B2A1C, 0.16f);
inline constexpr eng::Color cover = Hex(0xFAF6F0); // the screen-change cover
inline constexpr eng::Color flash = Hex(0xFFFFFF, 0.55f);
inline constexpr eng::Color focusRing = Hex(0x2B1F16); // the keyboard focus, dark on every card and dim
} // namespace color

// Metrics.
namespace metric {
inline constexpr float panelRadius = 14.f;
inline constexpr float buttonSize = 64.f;
inline constexpr float buttonRadius = 18.f;
inline constexpr float shadowBlur = 10.f;
inline constexpr eng::Vec2 shadowOffset{0.f, -4.f};
inline constexpr float gap = 12.f;
} // namespace metric

// An object at the centre anchor of its parent, placed at pos with that size.
inline eng::GameObject* Place(eng::GameObject* o, eng::Vec2 pos, eng::Vec2 size) {
    o->rect().SetAnchor({0.5f, 0.5f});
    o->rect().SetAnchoredPosition(pos);
    o->rect().SetSizeDelta(size);
    return o;
}

// An object that fills its parent.
inline eng::GameObject* Fill(eng::GameObject* o) {
    o->rect().Stretch();
    return o;
}

// A soft drop shadow for a rounded shape at pos of that size (create it before the shape).
inline eng::GameObject* Shadow(eng::GameObject* parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                               float radius) {
    auto* s = Place(eng::CreateObject(name, parent), pos + metric::shadowOffset,
                    {size.x + metric::shadowBlur, size.y + metric::shadowBlur});
    s->Add<eng::Image>(eng::Sprite::Shadow(radius, metric::shadowBlur), color::shadow);
    return s;
}

// A rounded panel with its shadow beneath it.
inline eng::GameObject* Panel(eng::GameObject* parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size,
                              eng::Color c, float radius = metric::panelRadius, bool withShadow = true) {
    if (withShadow) Shadow(parent, name + "Shadow", pos, size, radius);
    auto* p = Place(eng::CreateObject(name, parent), pos, size);
    p->Add<eng::Image>(eng::Sprite::Rounded(radius), c);
    return p;
}

// A line of text in a rectangle of its own (wrapped bodies call SetWrap).
inline eng::Text& Label(eng::GameObject* parent, const std::string& name, const std::string& text, eng::Font font,
                        float size, eng::Color c, eng::Vec2 pos, eng::Vec2 box, eng::HAlign h = eng::HAlign::Center) {
    auto* o = Place(eng::CreateObject(name, parent), pos, box);
    auto& t = o->Add<eng::Text>(text, font, size, c, h, eng::VAlign::Middle);
    // A line too long for its box (a long word in some language) is drawn smaller, never cut.
    t.SetShrinkToFit(true);
    return t;
}

// A rounded button with a white icon; the caller adds the click actions.
inline eng::Button& IconButton(eng::GameObject* parent, const std::string& name, const std::string& icon, eng::Vec2 pos,
                               eng::Color face = color::button, float size = metric::buttonSize) {
    auto* b = Panel(parent, name, pos, {size, size}, face, metric::buttonRadius);
    b->Require<eng::Image>().SetRaycastTarget(true);
    auto* glyph = Place(eng::CreateObject(name + "Icon", b), {0, 0}, {size * 0.5f, size * 0.5f});
    glyph->Add<eng::Image>(eng::Sprite::FromIcon(icon), color::buttonIcon);
    return b->Add<eng::Button>();
}

// A rounded button with an icon and a word beside it.
inline eng::Button& WideButton(eng::GameObject* parent, const std::string& name, const std::string& icon,
                               const std::string& word, eng::Vec2 pos, float width,
                               eng::Color face = color::buttonAccent, float height = metric::buttonSize) {
    auto* b = Panel(parent, name, pos, {width, height}, face, metric::buttonRadius);
    b->Require<eng::Image>().SetRaycastTarget(true);
    const float iconSize = height * 0.42f;
    const float textWidth = width - iconSize - 44.f;
    const float left = -width * 0.5f + 22.f;
    Place(eng::CreateObject(name + "Icon", b), {left + iconSize * 0.5f, 0}, {iconSize, iconSize})
        ->Add<eng::Image>(eng::Sprite::FromIcon(icon), color::buttonIcon);
    Label(b, name + "Text", word, eng::Font::InterExtraBold, height * 0.34f, color::buttonIcon,
          {left + iconSize + 10.f + textWidth * 0.5f, 0}, {textWidth, height}, eng::HAlign::Left);
    return b->Add<eng::Button>();
}

// A pop-up: a full-screen background (clear until the pop-up opens it) named bgName, and its card
// named bodyName. The body is the card itself, so the pop-up fades and scales it as one piece.
struct PopupObjects {
    eng::GameObject* background = nullptr;
    eng::GameObject* body = nullptr;
};
inline PopupObjects PopupCard(eng::GameObject* canvas, const std::string& bgName, const std::string& bodyName,
                              eng::Vec2 size, float radius, eng::Color backgroundColor, bool backgroundCatches) {
    auto* background = Fill(eng::CreateObject(bgName, canvas));
    background->Add<eng::Image>(eng::Sprite::Plain(), backgroundColor, backgroundCatches);
    auto* body = Place(eng::CreateObject(bodyName, canvas), {0, 0}, size);
    body->Add<eng::Image>(eng::Sprite::Rounded(radius), Hex(0xFFFFFF));
    return {background, body};
}

} // namespace style
