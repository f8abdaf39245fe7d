#pragma once
// An image fills its rectangle with a sprite tinted by its colour.

#include "engine/render/Sprite.h"
#include "engine/widgets/Graphic.h"

namespace eng {

class Image : public Graphic {
public:
    Image() = default;
    explicit Image(Sprite s, Color c = {}, bool catchesTouches = false) : sprite_(std::move(s)) {
        SetColor(c);
        SetRaycastTarget(catchesTouches);
    }
    [[nodiscard]] const Sprite& sprite() const { return sprite_; }
    void SetSprite(Sprite s);
    // Its sprite, tinted by its colour.
    void Paint(Painter& painter, float alpha) const override;

private:
    Sprite sprite_{};
};

} // namespace eng
