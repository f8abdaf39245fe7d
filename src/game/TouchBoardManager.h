#pragma once
// Turns a swipe on the board into one direction code for the board controller: once per touch, as
// soon as the finger has travelled more than 60 pixels along one axis. On the desktop the arrow
// keys and WASD do the same while the board is in front.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class GameManager;

class TouchBoardManager : public eng::Component {
public:
    GameManager* gm = nullptr;
    // Where the pointer went down, screen pixels (origin lower left, y up).
    eng::Vec2 firstPos{};
    bool fingerIsDown = false;
    bool moveIsDone = false;

    // Travel along the dominant axis that makes a swipe, in screen pixels (not scaled).
    static constexpr float swipeThreshold = 60.f;

    [[nodiscard]] bool WantsPointer() const override { return true; }
    void OnPointerDown(const eng::PointerEvent& e) override;
    void OnPointerUp(const eng::PointerEvent& e) override;
    // Watches the first touch while it is down, and the direction keys.
    void Update() override;
    // Decides the direction of a touch now at p and fires the move once it is long enough.
    void CheckMovement(eng::Vec2 p);
    // Direction code of a drag from start minus current (dx, dy), or -1 while it is too short.
    [[nodiscard]] static int DirectionOf(float dx, float dy);
};
