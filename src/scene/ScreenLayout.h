#pragma once
// Where the screens sit in a window of any shape.
//
// A portrait window keeps the phone layout. At 9:16 and near it the height formula's scale stands;
// a taller window is fitted to its width with a margin and its extra height goes to the spacing
// between header, board and controls, never to a bigger scale. A squat portrait window (a 3:4
// tablet), where that layout would leave the board small, closes up the board screen's gaps and
// shows the board across most of the width; its other screens keep the phone scale.
//
// A window wide enough that the wide layout shows the larger board gets it (every landscape
// window, a square one, and one a little taller than wide): the board's tray at 88% of the
// height with the title, the score panels and the board controls in a column beside it, and the
// start screen's carousel beside its buttons. Pop-ups sit at the centre and their dims fill the
// whole canvas, which covers the window. In a landscape window every card takes its landscape form
// (WideForm), all of about one height, and one scale puts the tallest at about 80% of the height.
// A square window's wide layout has no room for the tall cards' landscape forms: they take them
// narrowed (WideForm::squareWidth), at the same height and so at the same scale rule. In both, the
// milestone card takes the scale of the other cards.
//
// The phone positions are read from the built objects the first time, so the screen builders stay
// the one place they are written.

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/GameManager.h"

namespace eng {
class GameObject;
}
class FitToWindow;
class WideForm;

class ScreenLayout {
public:
    // ui and board: the board screen's containers; startPieces: the holder of the start screen's
    // pieces, inside the body its manager scales (may be null).
    // canvas: the root canvas, whose cards with a landscape form (and the milestone card, which
    // fits itself) the layout sets.
    ScreenLayout(eng::GameObject* ui, eng::GameObject* board, eng::GameObject* startPieces, eng::GameObject* canvas);

    // Places every piece for a design canvas of this size and gives the scales to take;
    // heightScale is what the canvas height alone would give.
    GameManager::Scales Arrange(eng::Vec2 canvas, float heightScale);

    // Part of the width kept clear at each side, and what the content may take of the height.
    static constexpr float sideMargin = 0.02f;
    static constexpr float wideBoardHeight = 0.88f;
    // A canvas wide enough for the cards' landscape forms.
    [[nodiscard]] static bool Landscape(eng::Vec2 canvas) { return canvas.x >= 1.25f * canvas.y; }
    // A canvas about square or wider: the cards take the landscape scale rule (a square one their
    // narrowed forms).
    [[nodiscard]] static bool Squarish(eng::Vec2 canvas) { return canvas.x >= 0.95f * canvas.y; }
    // Landscape cards: a card this tall (in design units; the welcome, the tutorial, the settings
    // and the leaderboard are 540, the consent panel 580) takes this part of the height.
    static constexpr float tallestCard = 560.f;
    static constexpr float cardHeight = 0.8f;

private:
    // An object and its drop shadow (if any), with the position it has in the phone layout.
    struct Piece {
        eng::GameObject* object = nullptr;
        eng::GameObject* shadow = nullptr;
        eng::Vec2 home{};
    };
    Piece Take(eng::GameObject* parent, const std::string& name) const;
    static void Put(const Piece& p, eng::Vec2 at);

    void PlacePortrait(float extra);
    void PlaceWide();
    // The phone layout closed up, for a tablet's portrait window.
    void PlaceCompact();
    // Width of the wide board screen's column, and of the board and column together.
    [[nodiscard]] float ColumnWidth() const;
    [[nodiscard]] float WideWidth() const;

    std::vector<WideForm*> forms_;
    std::vector<FitToWindow*> fitted_;
    eng::GameObject* board_ = nullptr;
    eng::GameObject* startPieces_ = nullptr;
    Piece title_, score_, best_, newGame_, hint_;
    std::vector<Piece> icons_; // the small board controls, in their row's order
    Piece startHeader_, startCarousel_, startArrows_, startPlay_, startNewGame_, startButtons_, startLogo_;
    eng::Vec2 hintBox_{};
    eng::Vec2 boardHome_{};
};
