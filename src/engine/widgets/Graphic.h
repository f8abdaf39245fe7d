#pragma once
// Base of drawable components (images and texts): colour and touch catching.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Drawable.h"

namespace eng {

class Graphic : public Component, public Drawable {
public:
    [[nodiscard]] Color color() const { return color_; }
    void SetColor(Color c);
    // Whether this graphic catches pointer events (and hides what lies behind it from them).
    [[nodiscard]] bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

private:
    Color color_{};
    bool raycastTarget_ = false;
};

} // namespace eng
