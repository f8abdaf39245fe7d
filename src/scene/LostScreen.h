#pragma once
// Builder of the game-over screen: a veil over the board, a card with the title, the score block
// (with the particle burst behind it) and the home, take-back and share controls.

namespace eng {
class GameObject;
}

class MenuManager;
class LostManager;

struct LostScreenParts {
    LostManager* manager = nullptr;
    // The screen's container (it carries the opacity group and starts inactive).
    eng::GameObject* container = nullptr;
};

// Builds the game-over screen under canvas; mm is the screen flow its controls talk to.
LostScreenParts BuildLostScreen(eng::GameObject* canvas, MenuManager* mm);
