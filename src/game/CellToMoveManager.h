#pragma once
// One board square's tile view: the value it shows, the marks a move pass leaves for the move
// cycle to play, and the tile that glides, changes value and is hidden while the square is empty.
// What the square holds is the board model's; the view only shows it.

#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {
class Image;
class Text;
} // namespace eng

class GameManager;

class CellToMoveManager : public eng::Component {
public:
    // Model, in the order the move rules use them.
    bool toMove = false;
    bool inherit = false;
    bool doubleUp = false;
    bool doAnim = false;
    eng::Vec2 originPos{};
    // With doAnim: where the tile came from that this square's tile merged into, both having moved
    // in this move; its static copy glides in from there, so neither tile is lost from view.
    eng::Vec2 mergedOriginPos{};
    std::int32_t order = 0;
    std::int32_t number = 0;
    bool active = false;
    eng::Vec2 position{};

    // View.
    GameManager* gm = nullptr;
    eng::RectTransform* rect = nullptr;
    eng::Image* img = nullptr;
    eng::Text* text = nullptr;
    std::array<std::int32_t, 8> textSize{};

    // Set-up by the board controller: order o, shown a, value b, centre c, font sizes d.
    void Initialize(std::int32_t o, bool a, std::int32_t b, eng::Vec2 c, const std::array<std::int32_t, 8>& d);
    // This square receives the tile of square cell.
    void StoreInheritedData(const CellToMoveManager& cell);
    // Doubles the value shown and pops the tile when doAnim is set.
    void DoubleUpNumber();
    // Clears the marks of the last move.
    void ResetData();
    // Sets the value (when numb > 0) and shows or hides the tile.
    void UpdateCell(bool activate, std::int32_t numb);
    // Shows or hides the tile view, placed at originPos when it arrives from another square.
    void ActivateCell(bool activate);
    // Repaints value, colours and font size from the current theme.
    void UpdateColorAndText();
    // The pop of a doubled tile.
    eng::Routine StartDoubleUpAnimation();

    // Painting shared with the static copy.
    // Index into StaticData::state.cellColors for a value: 2 -> 0, 4 -> 1, others -> the last entry.
    [[nodiscard]] static int ColorIndexFor(std::int32_t value);
    // Index into StaticData::state.textColors: 0 for 2 and 4, 1 above.
    [[nodiscard]] static int TextColorIndexFor(std::int32_t value);
    // Column of the font-size row: number of decimal digits minus 2, at least 0, at most 7.
    [[nodiscard]] static int FontColumnFor(std::int32_t value);
    // Writes value, colours and font size into a tile's image and text.
    static void Paint(std::int32_t value, eng::Image* image, eng::Text* label,
                      const std::array<std::int32_t, 8>& sizes);
    // Scale of a popping tile at elapsed time t of the 0.1 s pop (exactly 1 at the end).
    [[nodiscard]] static float PopScaleAt(const GameManager* controller, float t);
    static constexpr float popDuration = 0.1f;
};
