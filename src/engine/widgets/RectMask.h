#pragma once
// Rectangular clipping mask: while enabled, children are drawn (and touched) only inside the
// object's rectangle.

#include "engine/core/Component.h"
#include "engine/render/Drawable.h"

namespace eng {

class RectMask : public Component, public Drawable {
public:
    [[nodiscard]] bool ClipsChildren() const override { return true; }
};

} // namespace eng
