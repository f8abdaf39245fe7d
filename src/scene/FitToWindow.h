#pragma once
// Keeps a card that no screen manager scales (the milestone card, the consent panel) inside the
// window: it is scaled down, never up, until it fits its parent's rectangle with a margin, and
// again whenever that rectangle changes size.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class FitToWindow : public eng::Component {
public:
    // Part of the parent's width and height the object may take.
    float room = 0.94f;

    void Awake() override { Fit(); }
    void Update() override;

private:
    void Fit();
    eng::Vec2 fittedTo_{};
};
