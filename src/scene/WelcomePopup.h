#pragma once
// Builder of the welcome pop-up shown on the first start ever: a darkening background and a card
// that offers the tutorial or lets the player go straight to the start screen.

namespace eng {
class GameObject;
}

class MenuManager;

struct WelcomePopupParts {
    // "WelcomeBG" and "WelcomeBody"; both start inactive.
    eng::GameObject* background = nullptr;
    eng::GameObject* body = nullptr;
};

// Builds the welcome pop-up under canvas; its controls call mm.
WelcomePopupParts BuildWelcomePopup(eng::GameObject* canvas, MenuManager* mm);
