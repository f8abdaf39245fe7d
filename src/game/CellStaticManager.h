#pragma once
// The static copy of a tile: drawn above the tile view while a tile glides into a tile that did
// not move, it stands for the waiting tile, then shows the doubled value with a pop.

#include <array>
#include <cstdint>

#include "engine/core/Component.h"

namespace eng {
class Image;
class Text;
} // namespace eng

class GameManager;
class CellToMoveManager;

class CellStaticManager : public eng::Component {
public:
    GameManager* gm = nullptr;
    CellToMoveManager* cm = nullptr;
    std::array<std::int32_t, 8> textSize{};
    eng::Text* text = nullptr;
    eng::Image* img = nullptr;
    eng::RectTransform* rect = nullptr;
    // Display value only; it never reaches the score.
    std::int32_t number = 0;

    // Set-up by the board controller with the board type's font sizes.
    void Initialize(const std::array<std::int32_t, 8>& a);
    // Takes the value of the square's record and shows the copy.
    void Activate();
    // Shows the doubled value and pops.
    void LaunchDoubleUpAnimation();
    // Repaints value, colours and font size from the current theme.
    void UpdateColorAndText();
    // The pop, as the tile view's.
    eng::Routine StartDoubleUpAnimation();
};
