/*
 * Draws tiles and small boards out of ordinary interface objects. Both builders create one parent
 * at the given place, size its contents as fractions of a single length and return that parent, so
 * one argument scales the whole picture. Tile colours come from the classic theme through
 * TileColor.
 */
#include "scene/TileArt.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/widgets/ColorText.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "scene/SceneStyle.h"
#include "static/ThemeManager.h"

namespace tileart {

// Each halving down to 2 adds one to the theme index, so 2 gives 0, 4 gives 1 and 64 gives 5.
// Values below 2, zero included, also give 0, and the cap of 29 is reached at 2^30. A theme entry
// that does not parse falls back to the panel colour.
eng::Color TileColor(int value) {
    int k = 0;
    for (int v = value; v > 2 && k < 29; v >>= 1)
        ++k;
    return eng::ParseColorText(ThemeManager::classicTheme[static_cast<size_t>(k)]).value_or(style::color::panel);
}

eng::Color NumberColor(int value) {
    return eng::ParseColorText(ThemeManager::colorForText[value <= 4 ? 0 : 1]).value_or(style::color::title);
}

eng::GameObject* Wordmark(eng::GameObject* parent, const std::string& name, eng::Vec2 pos, float tile) {
    // Letters on the tiles of a growing game: 8, 16, 32, 64.
    constexpr std::array<const char*, 4> letters{"T", "E", "S", "K"};
    constexpr std::array<int, 4> values{8, 16, 32, 64};
    const float gap = tile * 0.12f;
    // Four tiles and the three gaps between them: a tile of 100 gives a gap of 12, a width of 436
    // and centres at -168, -56, 56 and 168.
    const float width = 4 * tile + 3 * gap;
    auto* word = style::Place(eng::CreateObject(name, parent), pos, {width, tile});
    for (int i = 0; i < 4; ++i) {
        const float x = -width * 0.5f + tile * 0.5f + static_cast<float>(i) * (tile + gap);
        // A slight tilt per letter keeps the word lively without losing the grid.
        auto* t = style::Panel(word, name + letters[static_cast<size_t>(i)], {x, 0}, {tile, tile},
                               TileColor(values[static_cast<size_t>(i)]), tile * 0.14f);
        t->rect().SetRotation(i % 2 == 0 ? 3.f : -3.f);
        style::Label(t, name + letters[static_cast<size_t>(i)] + "Letter", letters[static_cast<size_t>(i)],
                     eng::Font::InterExtraBold, tile * 0.62f, style::Hex(0xFFFFFF), {0, 0}, {tile, tile});
    }
    return word;
}

eng::GameObject* ExampleBoard(eng::GameObject* parent, const std::string& name, eng::Vec2 pos, float side,
                              std::span<const int, 16> values) {
    auto* board = style::Place(eng::CreateObject(name, parent), pos, {side, side});
    style::Panel(board, name + "Tray", {0, 0}, {side, side}, style::color::board, side * 0.05f);
    const float gap = side * 0.035f;
    // Five gaps, because the tray's two edges count as well: side 200 gives a gap of 7 and a cell
    // of 41.25.
    const float cell = (side - 5 * gap) / 4;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const int v = values[static_cast<size_t>(row * 4 + col)];
            // y grows upward, so the row offset is subtracted to put row 0 on top.
            const eng::Vec2 p{-side * 0.5f + gap + cell * 0.5f + static_cast<float>(col) * (cell + gap),
                              side * 0.5f - gap - cell * 0.5f - static_cast<float>(row) * (cell + gap)};
            auto* sq = style::Place(eng::CreateObject(name + "Square", board), p, {cell, cell});
            sq->Add<eng::Image>(eng::Sprite::Rounded(cell * 0.1f), v ? TileColor(v) : style::color::emptySquare);
            if (v)
                style::Label(sq, name + "Number", std::to_string(v), eng::Font::InterExtraBold,
                             cell * (v < 100 ? 0.5f : 0.4f), NumberColor(v), {0, 0}, {cell, cell});
        }
    }
    return board;
}

} // namespace tileart
