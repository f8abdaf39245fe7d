#pragma once
// Whole games played by the hint's search on the plain board model, with no scene, no clock and
// no drawing: the new tiles are drawn as the board screen draws them, from a generator of the
// game's own kind. For long runs (thousands of games, the strength benchmark), where playing
// through the scene would spend most of its time animating moves nobody watches.

#include <cstdint>
#include <functional>

#include "game/HintSearch.h"

class RulePlayer {
public:
    struct Game {
        std::int32_t score = 0;
        std::int32_t largest = 0;
        int moves = 0;
        double searchMs = 0; // time spent choosing moves
    };

    // Plays one game of board type 0..3 from `seed` until it is lost (or `maxMoves` moves).
    [[nodiscard]] static Game Play(int type, std::uint32_t seed, HintSearch& search, const HintSearch::Limits& limits,
                                   int maxMoves = 1 << 30);
};
