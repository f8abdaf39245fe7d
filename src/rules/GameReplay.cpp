/*
 * Replays a recorded game on a BoardModel and compares the outcome with what the record claims.
 * PlayFrom does the playing for all the entry points: Play gives it no tile source, while
 * VerifyRanked and RankedSourceAfter give it a seeded one whose draws must equal the recorded
 * tiles. Verify first asks whether the starting board is reachable, and both verifiers finish in
 * CheckClaims once the replay has succeeded.
 */
#include "rules/GameReplay.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "rules/BoardType.h"
#include "rules/NewTiles.h"

namespace {

// Indexed by Step::move, so the order must stay that of the log's direction numbers.
const char* const kDirections[] = {"left", "right", "down", "up"};

std::string TileText(const PlacedTile& t) {
    return std::to_string(t.value) + " on square " + std::to_string(t.square);
}

// Plays the record; with `source`, every tile must be the one it draws.
GameReplay::Result PlayFrom(const GameRecord& game, std::int32_t upTo, NewTileSource* source) {
    // ok starts false and is set only at the very end, so each early return is a failure with its
    // reason in error.
    GameReplay::Result r;
    const std::optional<BoardType> type = BoardType::FromIndex(game.type);
    if (!type) {
        r.error = "board type " + std::to_string(game.type) + " does not exist";
        return r;
    }
    if (!game.hasMoves) {
        r.error = "the record keeps no moves to replay";
        return r;
    }
    if (game.first.empty()) {
        r.error = "the record has no first tiles";
        return r;
    }
    r.grid = BoardModel(type->Side());
    r.grid.score = game.startScore;
    for (const GameRecord::Tile& t : game.first) {
        // The bound here is the real board's square count. A cell that is already filled means two
        // first tiles name the same square.
        if (t.square < 0 || static_cast<size_t>(t.square) >= r.grid.cells.size() || !TileRule::IsTile(t.value) ||
            r.grid.cells[static_cast<size_t>(t.square)] != 0) {
            r.error = "the first tile " + TileText(t) + " does not fit the " + std::string(type->Name()) + " board";
            return r;
        }
        r.grid.cells[static_cast<size_t>(t.square)] = t.value;
    }
    if (source) {
        // The source gives its tiles in sequence, so the first two must be drawn before any
        // move's. They are compared in order: the same two tiles swapped do not match.
        const auto drawn = NewTiles::DrawFirstTiles(*source, *type);
        if (game.startScore != 0 || game.first.size() != 2 || game.first[0] != drawn[0] || game.first[1] != drawn[1]) {
            r.error = "the first tiles are not the ticket's (" + TileText(drawn[0]) + " and " + TileText(drawn[1]) +
                      ", from no points)";
            return r;
        }
    }
    r.grid.biggest = r.grid.Largest();
    // With no moves to play, before is the board of the first tiles.
    r.before = r.grid;
    std::string error;
    const std::optional<std::int32_t> moves = GameRecord::LogMoves(game.log, error);
    if (!moves) {
        r.error = error;
        return r;
    }
    for (std::int32_t k = 0; k < *moves; ++k) {
        // A negative upTo plays everything, and 0 stops at the first tiles with ok true. Moves
        // beyond the limit are not even decoded.
        if (upTo >= 0 && r.moves >= upTo) break;
        const std::optional<GameRecord::Step> s = GameRecord::StepAt(game.log, k, error);
        if (!s) {
            r.error = error;
            return r;
        }
        const std::string which = "move " + std::to_string(r.moves + 1) + " (" + kDirections[s->move] + ")";
        // Taken before Apply changes the grid, both for the result and for undoing a move whose
        // tile is refused.
        r.before = r.grid;
        const BoardModel::MoveResult m = r.grid.Apply(s->move);
        if (!m.changed) {
            r.error = which + " changes nothing on the board";
            return r;
        }
        const PlacedTile tile{s->square, s->value};
        // Checked after the slide, so a square that the move itself has just emptied counts as
        // free.
        if (static_cast<size_t>(s->square) >= r.grid.cells.size() ||
            r.grid.cells[static_cast<size_t>(s->square)] != 0) {
            r.error = which + " puts its new tile on square " + std::to_string(s->square) + ", which is not free";
            // Apply has already moved the tiles, so the grid goes back to the last position that
            // was accepted; moves does not count the refused one.
            r.grid = r.before;
            return r;
        }
        if (source) {
            // Drawn before the cell is filled, so the draw sees the board as the move left it. One
            // draw is made for each move, which keeps the source in step with the game.
            const auto drawn = NewTiles::DrawNewTile(*source, r.grid, m.scoreAtNewTile, *type);
            if (!drawn || *drawn != tile) {
                r.error = which + " puts a new tile of " + TileText(tile) + " where the ticket puts " +
                          (drawn ? TileText(*drawn) : std::string("none"));
                r.grid = r.before;
                return r;
            }
        }
        r.grid.cells[static_cast<size_t>(s->square)] = s->value;
        ++r.moves;
    }
    r.ok = true;
    return r;
}

// Whether the first tiles and startScore are a board the rules can reach, and how it began.
bool StartIsReachable(const GameRecord& game, GameReplay::Result& r) {
    // Two tiles of 2 or 4 with no points count as a new game; any other start is marked as a saved
    // board and has to pass the score test.
    const bool fresh = game.first.size() == 2 && game.startScore == 0 &&
                       std::all_of(game.first.begin(), game.first.end(),
                                   [](const PlacedTile& t) { return t.value == 2 || t.value == 4; });
    if (fresh) return true;
    r.fromSavedBoard = true;
    // Every point ever scored went into a tile still on the board: the score of a board lies
    // between the fewest and the most points its tiles can have brought (held at the score's range).
    std::int64_t least = 0, most = 0;
    for (const PlacedTile& t : game.first) {
        const TileRule::Points p = TileRule::PointsToBuild(t.value);
        least += p.least;
        most += p.most;
    }
    constexpr std::int64_t top = std::numeric_limits<std::int32_t>::max();
    // The sums are 64-bit because many large tiles can pass the 32-bit score. Sums of 3000000000
    // and 4000000000 both become 2147483647, and then only that startScore is accepted.
    least = std::min(least, top);
    most = std::min(most, top);
    if (game.startScore >= least && game.startScore <= most) return true;
    r.error = "the record starts from a score of " + std::to_string(game.startScore) +
              ", which its first tiles cannot have made (they make " + std::to_string(least) + " to " +
              std::to_string(most) + ")";
    return false;
}

// Expects a replay that succeeded, since it overwrites ok. The comparisons form one chain, so
// error tells of the first mismatch only. Of the ways a game can stand, only a lost one is tested
// against the board.
void CheckClaims(const GameRecord& game, GameReplay::Result& r) {
    r.ok = false;
    if (r.moves != game.moves) {
        r.error = "the record claims " + std::to_string(game.moves) + " moves but holds " + std::to_string(r.moves);
    } else if (r.grid.score != game.score) {
        r.error = "the moves come to a score of " + std::to_string(r.grid.score) + ", not the " +
                  std::to_string(game.score) + " claimed";
    } else if (r.grid.Largest() != game.largestTile) {
        r.error = "the moves come to a largest tile of " + std::to_string(r.grid.Largest()) + ", not the " +
                  std::to_string(game.largestTile) + " claimed";
    } else if (game.ended == GameRecord::End::Lost && !r.grid.IsLost()) {
        r.error = "the record claims a lost game, but its last board still has a move";
    } else {
        r.ok = true;
    }
}

} // namespace

GameReplay::Result GameReplay::Play(const GameRecord& game, std::int32_t upTo) {
    return PlayFrom(game, upTo, nullptr);
}

GameReplay::Result GameReplay::Verify(const GameRecord& game) {
    Result start;
    if (!StartIsReachable(game, start)) return start;
    Result r = Play(game);
    // Play builds a result of its own, so what StartIsReachable found has to be carried over, also
    // for a replay that failed.
    r.fromSavedBoard = start.fromSavedBoard;
    if (!r.ok) return r;
    CheckClaims(game, r);
    return r;
}

// StartIsReachable is not needed here: with a source, PlayFrom accepts only the seed's own two
// first tiles and no points.
GameReplay::Result GameReplay::VerifyRanked(const GameRecord& game, std::uint64_t seed) {
    SeededTileSource source(seed);
    Result r = PlayFrom(game, -1, &source);
    if (!r.ok) return r;
    CheckClaims(game, r);
    return r;
}

// PlayFrom advances this source through the pointer, so after a game of 10 moves it stands past
// the first tiles and 10 new ones. The claimed totals play no part.
std::optional<SeededTileSource> GameReplay::RankedSourceAfter(const GameRecord& game, std::uint64_t seed) {
    SeededTileSource source(seed);
    if (!PlayFrom(game, -1, &source).ok) return std::nullopt;
    return source;
}
