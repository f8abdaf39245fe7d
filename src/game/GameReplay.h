#pragma once
// Plays a recorded game again through the board model's move rules, from its first tiles, move by move with
// the new tiles the record names: the proof that the game's score was reached by honest moves.

#include <cstdint>
#include <string>

#include "game/BoardModel.h"
#include "static/GameRecord.h"

class GameReplay {
public:
    GameReplay() = delete;

    struct Result {
        bool ok = false;
        std::string error; // why the record does not replay, when ok is false
        BoardModel grid;   // the board after the moves played
        BoardModel before; // the board before the last move (the first tiles for none)
        std::int32_t moves = 0;
    };

    // Plays the record's moves (all of them, or the first upTo); stops with an error at the first
    // move that breaks the rules: a move that changes nothing, a new tile on a taken square or of
    // another value than 2 or 4.
    [[nodiscard]] static Result Play(const GameRecord& game, std::int32_t upTo = -1);
    // Plays the whole record and checks that it comes to what it claims: score, largest tile,
    // number of moves and, for a lost game, a board with no move left.
    [[nodiscard]] static Result Verify(const GameRecord& game);
};
