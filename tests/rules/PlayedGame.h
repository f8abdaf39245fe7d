#pragma once
// A game played by the rules alone, the way the board plays one: first tiles and every new tile
// drawn from a seeded source, moves chosen by a fixed preference (down, left, right, up), the
// record written as the recorder writes it. Honest by construction, so every check must pass it.

#include <string>

#include "rules/BoardModel.h"
#include "rules/BoardType.h"
#include "rules/GameRecord.h"
#include "rules/NewTileSource.h"
#include "rules/NewTiles.h"

namespace rulestest {

inline GameRecord PlayedGame(std::uint64_t seed, int typeIndex, int maxMoves) {
    const BoardType type = BoardType::FromIndexOr4x4(typeIndex);
    SeededTileSource source(seed);
    GameRecord g;
    g.type = type.Index();
    g.hasMoves = true;
    BoardModel board(type.Side());
    for (const PlacedTile& t : NewTiles::DrawFirstTiles(source, type)) {
        board.cells[static_cast<size_t>(t.square)] = t.value;
        g.first.push_back(t);
    }
    while (g.moves < maxMoves && !board.IsLost()) {
        for (int move : {BoardModel::Down, BoardModel::Left, BoardModel::Right, BoardModel::Up}) {
            if (!board.CanMove(move)) continue;
            const BoardModel::MoveResult r = board.Apply(move);
            const PlacedTile t = *NewTiles::DrawNewTile(source, board, r.scoreAtNewTile, type);
            board.cells[static_cast<size_t>(t.square)] = t.value;
            g.log += GameRecord::EncodeStep({move, t.square, t.value});
            g.times.push_back(250);
            ++g.moves;
            break;
        }
    }
    g.score = board.score;
    g.largestTile = board.Largest();
    g.ended = board.IsLost() ? GameRecord::End::Lost : GameRecord::End::Abandoned;
    return g;
}

} // namespace rulestest
