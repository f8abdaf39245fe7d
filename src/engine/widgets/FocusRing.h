#pragma once
// The visible mark of the keyboard focus: a rounded ring around the focused control, drawn over
// everything else. Put it on a top-level object created after every screen, so it is drawn last;
// the engine places it before each drawn frame.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Image;

class FocusRing : public Component {
public:
    explicit FocusRing(Color color = {0.23f, 0.16f, 0.11f, 1.f}) : color_(color) {}

    // Builds the ring and tells the engine this is the ring to place.
    void Awake() override;
    // Frames the box (canvas units, lower left and upper right corners) whose corners are rounded
    // by `corner` units, or hides the ring.
    void Frame(bool visible, Vec2 min, Vec2 max, float corner = 0);

    // Space between the control and the ring, and the ring's thickness, in canvas units.
    static constexpr float gap = 12.f;
    static constexpr float thickness = 6.f;

private:
    Color color_;
    Vec2 min_{};
    Vec2 max_{};
    float corner_ = 0;
    Image* image_ = nullptr;
};

} // namespace eng
