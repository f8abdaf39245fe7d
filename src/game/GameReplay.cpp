/*
 * Plays a recorded game again on a fresh board and reports where it ends or why it cannot be
 * played. Play sets up the first tiles, then applies each logged move and puts down its new tile,
 * stopping at the first step that does not fit. Verify runs Play over the whole record and
 * compares the outcome with what the record claims.
 */
#include "game/GameReplay.h"

namespace {

// Indexed by move code, so the order must stay 0 left, 1 right, 2 down, 3 up.
const char* const kDirections[] = {"left", "right", "down", "up"};

} // namespace

GameReplay::Result GameReplay::Play(const GameRecord& game, std::int32_t upTo) {
    Result r;
    const std::int32_t side = GameRecord::Side(game.type);
    if (side == 0) {
        r.error = "board type " + std::to_string(game.type) + " does not exist";
        return r;
    }
    if (!game.hasMoves) {
        r.error = "the record keeps no moves to replay";
        return r;
    }
    r.grid = BoardModel(side);
    r.grid.score = game.startScore;
    for (const GameRecord::Tile& t : game.first) {
        if (t.square < 0 || static_cast<size_t>(t.square) >= r.grid.cells.size() || t.value <= 0 ||
            r.grid.cells[static_cast<size_t>(t.square)] != 0) {
            r.error = "the first tile on square " + std::to_string(t.square) + " does not fit the " +
                      GameRecord::BoardName(game.type) + " board";
            return r;
        }
        r.grid.cells[static_cast<size_t>(t.square)] = t.value;
    }
    r.before = r.grid;
    std::string error;
    const auto steps = GameRecord::DecodeLog(game.log, error);
    if (!steps) {
        r.error = error;
        return r;
    }
    for (const GameRecord::Step& s : *steps) {
        // A negative limit plays the whole log; 0 stops at the first tiles, with both boards
        // equal.
        if (upTo >= 0 && r.moves >= upTo) break;
        const std::string which = "move " + std::to_string(r.moves + 1) + " (" + kDirections[s.move] + ")";
        // The move is tried on a copy, so a step that fails leaves the result on the last good
        // board.
        BoardModel next = r.grid;
        if (!next.Apply(s.move).changed) {
            r.error = which + " changes nothing on the board";
            return r;
        }
        // Tested after the slide, because a square that was taken before the move may be free now.
        if (static_cast<size_t>(s.square) >= next.cells.size() || next.cells[static_cast<size_t>(s.square)] != 0) {
            r.error = which + " puts its new tile on square " + std::to_string(s.square) + ", which is not free";
            return r;
        }
        next.cells[static_cast<size_t>(s.square)] = s.value;
        r.before = std::move(r.grid);
        r.grid = std::move(next);
        ++r.moves;
    }
    r.ok = true;
    return r;
}

GameReplay::Result GameReplay::Verify(const GameRecord& game) {
    Result r = Play(game);
    if (!r.ok) return r;
    // Success is withdrawn until the claims have been checked, so each mismatch only has to set
    // its error.
    r.ok = false;
    if (r.moves != game.moves) {
        r.error = "the record claims " + std::to_string(game.moves) + " moves but holds " + std::to_string(r.moves);
    } else if (r.grid.score != game.score) {
        r.error = "the moves come to a score of " + std::to_string(r.grid.score) + ", not the " +
                  std::to_string(game.score) + " claimed";
    } else if (r.grid.Largest() != game.largestTile) {
        r.error = "the moves come to a largest tile of " + std::to_string(r.grid.Largest()) + ", not the " +
                  std::to_string(game.largestTile) + " claimed";
    } else if (game.ended == "lost" && !r.grid.IsLost()) {
        r.error = "the record claims a lost game, but its last board still has a move";
    } else {
        r.ok = true;
    }
    return r;
}
