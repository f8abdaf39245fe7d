#pragma once
// Small builders for renderer tests: objects placed by their centre in canvas units.

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace test {

// An object whose rectangle is centred on `centre` (canvas units) when top level, or offset by
// `centre` from its parent's centre.
inline eng::GameObject* Place(const char* name, eng::Vec2 centre, eng::Vec2 size, eng::GameObject* parent = nullptr) {
    eng::GameObject* o = eng::CreateObject(name, parent);
    if (!parent) o->rect().SetAnchor({0, 0});
    o->rect().SetAnchoredPosition(centre);
    o->rect().SetSize(size.x, size.y);
    return o;
}

// A placed object drawing sprite `s` in colour `c`.
inline eng::GameObject* Block(const char* name, eng::Vec2 centre, eng::Vec2 size, eng::Sprite s, eng::Color c,
                              eng::GameObject* parent = nullptr) {
    eng::GameObject* o = Place(name, centre, size, parent);
    o->Add<eng::Image>(std::move(s), c);
    return o;
}

// A placed object drawing `text` in Inter Bold.
inline eng::GameObject* Label(const char* name, eng::Vec2 centre, eng::Vec2 size, const char* text, float fontSize,
                              eng::Color c, eng::GameObject* parent = nullptr) {
    eng::GameObject* o = Place(name, centre, size, parent);
    o->Add<eng::Text>(text, eng::Font::InterBold, fontSize, c);
    return o;
}

} // namespace test
