#pragma once
// Rectangular clipping mask: while enabled, children are drawn (and touched) only inside the
// object's rectangle.

#include "engine/core/Component.h"

namespace eng {

class RectMask : public Component {};

} // namespace eng
