#pragma once
// Builder of the start screen: the header wordmark, the carousel of the four board types under its
// clipping window, the arrows, the main and new-game buttons, the how-to-play, leaderboard and
// settings controls, and the big logo of the launch animation.

namespace eng {
class GameObject;
}

class MenuManager;
class StartManager;

struct StartScreenParts {
    StartManager* manager = nullptr;
    // "StartContainer"; it starts inactive.
    eng::GameObject* container = nullptr;
};

// Builds the start screen under canvas; mm is the screen flow its controls talk to.
StartScreenParts BuildStartScreen(eng::GameObject* canvas, MenuManager* mm);
