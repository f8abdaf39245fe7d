#pragma once
// Opacity group: multiplies the opacity of its object and everything below it, and can make the
// whole subtree inert to touches.

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/render/Drawable.h"

namespace eng {

class CanvasGroup : public Component, public Drawable {
public:
    [[nodiscard]] float Opacity() const override { return std::clamp(alpha_, 0.f, 1.f); }
    [[nodiscard]] float alpha() const { return alpha_; }
    void SetAlpha(float a);
    // Not interactable: buttons below ignore clicks and touches pass through.
    [[nodiscard]] bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    [[nodiscard]] bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }

private:
    float alpha_ = 1.f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

} // namespace eng
