#pragma once
// Keeps a card that no screen manager scales (the milestone card, the consent panel) inside the
// window: it is scaled down, never up, until it fits its parent's rectangle with a margin, and
// again whenever that rectangle changes size. The screen layout may instead give it the scale the
// other cards take in a landscape window.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class FitToWindow : public eng::Component {
public:
    // Part of the parent's width and height the object may take.
    float room = 0.94f;
    // In a square or landscape parent (where the cards take the landscape scale rule), the part of its height
    // the object takes, up or down; zero: room holds there too.
    float landscapeHeight = 0.f;

    // A scale to take whatever the parent's size (zero: fit again).
    void SetScale(float scale);

    void Awake() override { Fit(); }
    void Update() override;

private:
    void Fit();
    eng::Vec2 fittedTo_{};
    float scale_ = 0.f;
};
