#include "engine/widgets/FocusRing.h"

#include <array>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/widgets/Image.h"

namespace eng {

namespace {
// Each bar: the edge of the ring it sits on (anchors), and the side it grows from (pivot).
struct Bar {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot;
    bool horizontal;
};
constexpr std::array<Bar, 4> kBars{{
    {"FocusRingTop", {0, 1}, {1, 1}, {0.5f, 0}, true},
    {"FocusRingBottom", {0, 0}, {1, 0}, {0.5f, 1}, true},
    {"FocusRingLeft", {0, 0}, {0, 1}, {1, 0.5f}, false},
    {"FocusRingRight", {1, 0}, {1, 1}, {0, 0.5f}, false},
}};
} // namespace

void FocusRing::Awake() {
    rect().SetAnchor({0, 0});
    rect().SetPivot({0, 0});
    for (const Bar& b : kBars) {
        GameObject* bar = CreateObject(b.name, &gameObject());
        bar->rect().SetAnchors(b.anchorMin, b.anchorMax);
        bar->rect().SetPivot(b.pivot);
        // The horizontal bars reach over the corners, so the four meet without a notch.
        bar->rect().SetSizeDelta(b.horizontal ? Vec2{2 * thickness, thickness} : Vec2{thickness, 0});
        bar->Add<Image>(Sprite::Rounded(thickness * 0.5f), color_);
    }
    gameObject().SetActive(false);
    Focus::UseRing(this);
}

void FocusRing::Frame(bool visible, Vec2 min, Vec2 max) {
    if (!visible) {
        if (gameObject().activeSelf()) gameObject().SetActive(false);
        return;
    }
    const Vec2 grow{gap, gap};
    min = min - grow;
    max = max + grow;
    if (!(min == min_ && max == max_)) {
        min_ = min;
        max_ = max;
        rect().SetAnchoredPosition(min);
        rect().SetSizeDelta(max - min);
    }
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
}

} // namespace eng
