#pragma once
// Builder of the quit confirmation: a background that stays active (clear and letting touches
// through until the pop-up opens) and a card with the confirm and cancel controls.

namespace eng {
class GameObject;
}

class MenuManager;

struct QuitPopupParts {
    // "QuitBG" (active, transparent) and "QuitBody" (inactive).
    eng::GameObject* background = nullptr;
    eng::GameObject* body = nullptr;
};

// Builds the quit pop-up under canvas; its controls call mm.
QuitPopupParts BuildQuitPopup(eng::GameObject* canvas, MenuManager* mm);
