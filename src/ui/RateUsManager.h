#pragma once
// The inside of the rate-us pop-up: the row of five stars, the rate button that grows in once a
// star is chosen, the choice between the store page (four or five stars) and closing, and the
// thanks message. Opening and closing the pop-up belong to MenuManager.

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"

namespace eng {
class GameObject;
class Image;
} // namespace eng

class MenuManager;

class RateUsManager : public eng::Component {
public:
    MenuManager* mm = nullptr;
    // The pop-up panel, scaled by Initialize.
    eng::GameObject* RateBody = nullptr;
    // Hidden until a star is chosen; its first text is the label.
    eng::GameObject* RateButton = nullptr;
    eng::GameObject* StarBody = nullptr;
    // The question above the stars.
    eng::GameObject* Text = nullptr;
    eng::GameObject* ThanksText = nullptr;
    // Star k shows empty while no_star_img[k] is enabled, filled while it is disabled.
    std::array<eng::Image*, 5> no_star_img{};
    // Shape of the rate button's growth.
    eng::Curve ac;
    // A star has been chosen (the rate button shows).
    bool rated = false;
    // Four or five stars went to the store page.
    bool good_rank = false;
    // Index 0..4 of the last star chosen.
    int rank = 0;

    static constexpr float buttonGrowDuration = 0.1f;
    static constexpr float thanksDelay = 1.f;

    // Scales the pop-up panel to the scene's scale.
    void Initialize(float scale);
    // Star a (0..4) was tapped: fills stars 0..a and shows the rate button the first time.
    void UpdateStars(int a);
    // Makes the rate button grow into view.
    void ShowRateButton();
    // The rate button: store page for a good rating, otherwise closes; "RETURN" closes as rated.
    void Rate();
    // After a second, swaps the stars for the thanks message and relabels the button "RETURN".
    eng::Routine ShowThanksMessage();
};
