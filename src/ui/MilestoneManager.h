#pragma once
// The milestone screen: opens over the board with the value of the new largest tile growing from
// nothing, and closes on the player's tap with a request for an end-of-game interstitial.
// Sits on the screen's own object, which is inactive while the screen is closed.

#include <cstdint>

#include "engine/core/Component.h"

namespace eng {
class GameObject;
}

class MenuManager;

class MilestoneManager : public eng::Component {
public:
    // Lends the opening curve ac1 and ShowInterstitial.
    MenuManager* mm = nullptr;
    // The block that shows the number; its first text receives the value.
    eng::GameObject* Number = nullptr;
    std::int32_t milestone = 0;

    static constexpr float growDuration = 0.6f;

    // Shows the screen with the value a, the number growing in from scale 0.
    void Activate(std::int32_t a);
    // Font size of the number (the same for every value).
    [[nodiscard]] int DefineFontSize() const;
    // Requests an interstitial and hides the screen.
    void Close();

private:
    // The running growth, stopped when the screen opens again before it ends.
    eng::RoutineHandle growth_;
};
