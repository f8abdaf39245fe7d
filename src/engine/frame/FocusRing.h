#pragma once
// The visible mark of the keyboard focus: a rounded ring around the focused control, drawn over
// everything else. Put it on a top-level object created after every screen, so it is drawn last;
// the engine places it before each drawn frame.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Image;

// What the ring follows beyond the control's box: the box's corner radius (canvas units) and
// the scale the control is drawn at, which the ring's gap and thickness follow (within bounds,
// so it stays plain to see and never swamps a small control).
struct RingOutline {
    float corner = 0;
    float scale = 1;
    bool operator==(const RingOutline&) const = default;
};

class FocusRing : public Component {
public:
    explicit FocusRing(Color color = {0.23f, 0.16f, 0.11f, 1.f}) : color_(color) {}

    // Builds the ring and tells the engine this is the ring to place.
    void Awake() override;
    // Frames the box (canvas units, lower left and upper right corners), or hides the ring.
    void Frame(bool visible, Vec2 min, Vec2 max, RingOutline outline = {});

    // Space between the control and the ring, and the ring's thickness, in canvas units at scale 1.
    static constexpr float gap = 10.f;
    static constexpr float thickness = 5.f;

private:
    Color color_;
    Vec2 min_{};
    Vec2 max_{};
    RingOutline outline_;
    Image* image_ = nullptr;
};

} // namespace eng
