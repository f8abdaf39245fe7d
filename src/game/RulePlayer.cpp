/*
 * Alternates the search's move with one random tile until the search finds no move, the board is
 * lost or the move cap is reached. One seeded generator feeds both the opening tiles and the later
 * ones, so the order of draws shapes the result. Score and largest tile are read off the board
 * once the loop ends.
 */
#include "game/RulePlayer.h"

#include <chrono>
#include <random>

#include "rules/BoardType.h"
#include "rules/NewTiles.h"

namespace {

// The strength runs' generator, kept as it was so their figures stay comparable between runs.
struct TwisterSource final : NewTileSource {
    std::mt19937 g;
    explicit TwisterSource(std::uint32_t seed) : g(seed) {}
    std::uint32_t Below(std::uint32_t bound) override {
        // Bounds 0 and 1 return 0 without advancing the generator. The distribution includes both
        // ends, so bound 4 gives 0 to 3.
        return bound <= 1
                   ? 0
                   : static_cast<std::uint32_t>(std::uniform_int_distribution<int>(0, static_cast<int>(bound) - 1)(g));
    }
};

} // namespace

RulePlayer::Game RulePlayer::Play(int type, std::uint32_t seed, HintSearch& search, const HintSearch::Limits& limits,
                                  int maxMoves) {
    const BoardType boardType = BoardType::FromIndexOr4x4(type);
    TwisterSource source(seed);
    BoardModel board(boardType.Side());
    for (const PlacedTile& t : NewTiles::DrawFirstTiles(source, boardType))
        board.cells[static_cast<size_t>(t.square)] = t.value;

    Game game;
    while (game.moves < maxMoves) {
        const auto began = std::chrono::steady_clock::now();
        const HintSearch::Answer a = search.Find(board, boardType.RandLevel(), limits);
        game.searchMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        if (a.move < 0) break;
        const BoardModel::MoveResult r = board.Apply(a.move);
        if (!r.changed) break; // the search never answers so; kept so a fault cannot loop forever
        ++game.moves;
        const auto tile = NewTiles::DrawNewTile(source, board, r.scoreAtNewTile, boardType);
        if (tile) board.cells[static_cast<size_t>(tile->square)] = tile->value;
        // Tested after the new tile, since that tile may take the last free square.
        if (board.IsLost()) break;
    }
    game.score = board.score;
    game.largest = board.Largest();
    return game;
}
