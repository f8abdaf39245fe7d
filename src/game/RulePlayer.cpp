#include "game/RulePlayer.h"

#include <chrono>
#include <random>

#include "game/GameManager.h"
#include "game/GridManager.h"

namespace {

int Draw(std::mt19937& g, int n) {
    return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(g);
}

} // namespace

RulePlayer::Game RulePlayer::Play(int type, std::uint32_t seed, HintSearch& search, const HintSearch::Limits& limits,
                                  int maxMoves) {
    const auto t = static_cast<size_t>(type >= 0 && type < 4 ? type : 0);
    const std::array<std::int32_t, 4>& levels = GridManager::gridRandLevel[t];
    // The new-tile list of the board controller.
    const std::vector<std::int32_t> values = GameManager().rand_numb;
    std::mt19937 g(seed);
    BoardModel board(GridManager::sideLength[t]);
    const int n = board.side * board.side;
    // Two first tiles on two different squares, as a new game lays them.
    const int first = Draw(g, n);
    int second = Draw(g, n);
    while (second == first)
        second = Draw(g, n);
    board.cells[static_cast<size_t>(first)] = values[static_cast<size_t>(Draw(g, 5))];
    board.cells[static_cast<size_t>(second)] = values[static_cast<size_t>(Draw(g, 5))];

    Game game;
    while (game.moves < maxMoves) {
        const auto began = std::chrono::steady_clock::now();
        const HintSearch::Answer a = search.Find(board, levels, limits);
        game.searchMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        if (a.move < 0) break;
        const BoardModel::MoveResult r = board.Apply(a.move);
        if (!r.changed) break; // the search never answers so; kept so a fault cannot loop forever
        ++game.moves;
        const std::vector<int> empty = board.EmptyOrders();
        const int square = empty[static_cast<size_t>(Draw(g, static_cast<int>(empty.size())))];
        board.cells[static_cast<size_t>(square)] =
            values[static_cast<size_t>(Draw(g, BoardModel::NewTileCount(r.scoreAtNewTile, levels)))];
        if (board.IsLost()) break;
    }
    game.score = board.score;
    game.largest = board.Largest();
    return game;
}
