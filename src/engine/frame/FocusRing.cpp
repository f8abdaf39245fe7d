/*
 * Keeps a ring image around a box given in canvas units, and changes the rectangle, the sprite or
 * the active flag only when its input differs from the last. Awake must run before Frame shows the
 * ring, since it creates the image that Frame updates.
 */
#include "engine/frame/FocusRing.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/widgets/Image.h"

namespace eng {

void FocusRing::Awake() {
    rect().SetAnchor({0, 0});
    rect().SetPivot({0, 0});
    image_ = &gameObject().Add<Image>(Sprite::Ring(gap, thickness), color_);
    gameObject().SetActive(false);
    Focus::UseRing(this);
}

void FocusRing::Frame(bool visible, Vec2 min, Vec2 max, RingOutline outline) {
    if (!visible) {
        if (gameObject().activeSelf()) gameObject().SetActive(false);
        return;
    }
    // A control drawn at scale 0.3 gets k = 0.5: a gap of 5 and a thickness of 2.5.
    const float k = std::clamp(outline.scale, 0.5f, 1.25f);
    const Vec2 grow{gap * k, gap * k};
    min = min - grow;
    max = max + grow;
    if (!(min == min_ && max == max_)) {
        min_ = min;
        max_ = max;
        rect().SetAnchoredPosition(min);
        rect().SetSizeDelta(max - min);
    }
    if (!(outline == outline_)) {
        outline_ = outline;
        // The control's corner, the gap further out.
        image_->SetSprite(Sprite::Ring(outline.corner + gap * k, thickness * k));
    }
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
}

} // namespace eng
