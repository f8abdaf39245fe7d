#pragma once
// Builder of the tutorial pop-up: its darkening background, the card with the three pages (an
// upper text and an example board each), the paging arrows, the page counter and the play and
// close controls.

namespace eng {
class GameObject;
}

class MenuManager;
class TutoManager;

struct TutoScreenParts {
    TutoManager* manager = nullptr;
    // "TutoBG" and "TutoBody"; both start inactive.
    eng::GameObject* background = nullptr;
    eng::GameObject* body = nullptr;
};

// Builds the tutorial pop-up under canvas; mm opens and closes it and plays its sounds.
TutoScreenParts BuildTutoScreen(eng::GameObject* canvas, MenuManager* mm);
