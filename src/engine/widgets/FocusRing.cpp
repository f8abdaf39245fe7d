/*
 * Keeps one ring image around a control's rectangle, changing position, sprite or visibility only
 * when they differ from the last call; Awake must run before Frame, which uses the image it adds.
 */
#include "engine/widgets/FocusRing.h"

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

void FocusRing::Frame(bool visible, Vec2 min, Vec2 max, float corner) {
    if (!visible) {
        if (gameObject().activeSelf()) gameObject().SetActive(false);
        return;
    }
    const Vec2 grow{gap, gap};
    // Grown before the comparison, because min_ and max_ hold the already widened rectangle.
    min = min - grow;
    max = max + grow;
    if (!(min == min_ && max == max_)) {
        min_ = min;
        max_ = max;
        rect().SetAnchoredPosition(min);
        rect().SetSizeDelta(max - min);
    }
    if (corner != corner_) {
        corner_ = corner;
        // The control's corner, `gap` further out.
        image_->SetSprite(Sprite::Ring(corner + gap, thickness));
    }
    // Shown last, once position and sprite are up to date.
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
}

} // namespace eng
