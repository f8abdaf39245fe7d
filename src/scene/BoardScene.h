#pragma once
// The one scene, "Board": every object, every reference and every scene setting (layout, colours,
// curves, sprites). Build() runs the builders of the screens in the order their wakes must run:
// the screen flow first (it loads the saved records), then the audio services, then the board,
// then the screens that lie over it, and the screen-change cover last, on top of everything.
// A later screen gets a builder of its own, called from Build() in its place.

#include "engine/core/Curve.h"

namespace eng {
class GameObject;
}

class MenuManager;
class GameManager;

// What the builders hand each other.
struct BoardSceneParts {
    eng::GameObject* canvas = nullptr; // the design canvas: 540 wide, scaled to the window
    MenuManager* menu = nullptr;
    GameManager* game = nullptr;
    eng::GameObject* boardContainer = nullptr;
    eng::GameObject* uiContainer = nullptr;
};

class BoardScene {
public:
    BoardScene() = delete;

    // Builds the whole "Board" scene.
    static void Build();

    // The screen flow's object; it must be the first to wake.
    static void BuildScreenFlow(BoardSceneParts& parts);
    // The design canvas every screen lives on.
    static void BuildCanvas(BoardSceneParts& parts);
    // The board screen: controller, board, score panels and controls.
    static void BuildBoardScreen(BoardSceneParts& parts);
    // The full-screen cover faded in and out between screens.
    static void BuildCover(BoardSceneParts& parts);

    // Glides and growth of new tiles: a quick ease-out from 0 to 1.
    [[nodiscard]] static eng::Curve GlideCurve();
    // Tile pops: rises to about 0.15 and settles back to 0.
    [[nodiscard]] static eng::Curve BounceCurve();

    // Width of the design canvas; its height follows the window.
    static constexpr float designWidth = 540.f;
    // Where the board sits below the centre of the layout.
    static constexpr float boardY = -62.f;
    // Side of the board's tray: every board type's squares plus one gap around them.
    static constexpr float traySize = 512.f;
};
