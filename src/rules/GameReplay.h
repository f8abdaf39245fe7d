#pragma once
// Plays a recorded game again through the board model's move rules, from its first tiles, move by move with
// the new tiles the record names: the proof that the game's score was reached by honest moves. The log is
// read move by move as it is played, so a long record costs no more than its own text.

#include <cstdint>
#include <optional>
#include <string>

#include "rules/BoardModel.h"
#include "rules/GameRecord.h"
#include "rules/NewTileSource.h"

class GameReplay {
public:
    GameReplay() = delete;

    struct Result {
        bool ok = false;
        std::string error; // why the record does not replay, when ok is false
        BoardModel grid;   // the board after the moves played
        BoardModel before; // the board before the last move (the first tiles for none)
        std::int32_t moves = 0;
        // The record began from a saved board rather than from an empty one: its first tiles and
        // startScore are only known to be a board the rules can reach, not how it was reached.
        bool fromSavedBoard = false;
    };

    // Plays the record's moves (all of them, or the first upTo); stops with an error at the first
    // move that breaks the rules: a move that changes nothing, a new tile on a taken square or of
    // another value than 2 or 4. The first tiles must be tiles, each on a square of its own.
    [[nodiscard]] static Result Play(const GameRecord& game, std::int32_t upTo = -1);
    // Plays the whole record and checks that it comes to what it claims: score, largest tile,
    // number of moves and, for a lost game, a board with no move left. A record from an empty
    // board starts with two tiles of 2 or 4 and no points; any other start is a saved board,
    // whose score must be one its tiles can have brought.
    [[nodiscard]] static Result Verify(const GameRecord& game);
    // As Verify, for a game played on a ticket: the two first tiles and every new tile must be
    // exactly the draws of SeededTileSource(seed), from no points.
    [[nodiscard]] static Result VerifyRanked(const GameRecord& game, std::uint64_t seed);
    // A seeded source as it stands after every draw of a ranked game in play, to go on drawing
    // from where the game left off; nullopt when the record is not a game of that seed.
    [[nodiscard]] static std::optional<SeededTileSource> RankedSourceAfter(const GameRecord& game, std::uint64_t seed);
};
