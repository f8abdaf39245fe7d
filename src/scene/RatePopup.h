#pragma once
// Builder of the inside of the rate-us pop-up: the question, the five stars, the thanks message
// and the rate button. The screen flow opens and closes the pop-up (its background and body);
// when the scene has not made those yet they are made here and handed to the screen flow.

namespace eng {
class GameObject;
}

class MenuManager;
class RateUsManager;

struct RatePopupParts {
    RateUsManager* manager = nullptr;
    // The darkening background and the body the screen flow animates; both start inactive.
    eng::GameObject* background = nullptr;
    eng::GameObject* body = nullptr;
};

// Fills the rate-us pop-up's body (mm->RateBody, or a new one under canvas) and wires its controls.
RatePopupParts BuildRatePopup(eng::GameObject* canvas, MenuManager* mm);
