#include "RankedPlayer.h"

#include <array>
#include <cmath>

#include "rules/BoardType.h"
#include "rules/GameRecord.h"
#include "rules/NewTileSource.h"
#include "rules/NewTiles.h"

nlohmann::json RankedPlayer::Play(const nlohmann::json& ticket, std::int32_t maxMoves, std::uint64_t style) {
    const auto type = BoardType::FromIndexOr4x4(ticket.at("type").get<int>());
    SeededTileSource source(std::stoull(ticket.at("seed").get<std::string>()));
    GameRecord r;
    r.type = type.Index();
    r.uid = GameRecord::NowMicros();
    r.hasMoves = true;
    r.ticket = ticket.at("id").get<std::string>();
    BoardModel board(type.Side());
    for (const PlacedTile& t : NewTiles::DrawFirstTiles(source, type)) {
        r.first.push_back(t);
        board.cells[static_cast<size_t>(t.square)] = t.value;
    }
    board.biggest = board.Largest();
    // One look ahead, weighing a board by its empty squares and by how its tiles snake down from one corner:
    // games of a thousand moves and more without any real search.
    const auto weigh = [&](const BoardModel& m) {
        double w = 0;
        const int side = m.side;
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side; ++column) {
                const int along = row % 2 == 0 ? column : side - 1 - column;
                const double place = std::pow(0.5, row * side + along);
                w += m.At(column, row) * place;
            }
        return w + 8.0 * static_cast<double>(m.EmptyCount()) * (1 + static_cast<double>(style % 3));
    };
    std::uint64_t clock = style * 7919 + 1;
    while (r.moves < maxMoves && !board.IsLost()) {
        int best = -1;
        double bestWeight = -1;
        BoardModel chosen;
        BoardModel::MoveResult chosenResult;
        for (const int move : {BoardModel::Left, BoardModel::Down, BoardModel::Right, BoardModel::Up}) {
            BoardModel next = board;
            const auto result = next.Apply(move);
            if (!result.changed) continue;
            const double w = weigh(next) - (move == BoardModel::Up ? 1e9 : 0);
            if (w > bestWeight || best < 0) {
                best = move;
                bestWeight = w;
                chosen = std::move(next);
                chosenResult = result;
            }
        }
        const auto tile = NewTiles::DrawNewTile(source, chosen, chosenResult.scoreAtNewTile, type);
        if (tile) chosen.cells[static_cast<size_t>(tile->square)] = tile->value;
        board = std::move(chosen);
        r.log += GameRecord::EncodeStep({best, tile ? tile->square : 0, tile ? tile->value : 2});
        clock = clock * 6364136223846793005ull + 1442695040888963407ull;
        r.times.push_back(180 + static_cast<std::uint32_t>((clock >> 33) % 400));
        ++r.moves;
    }
    r.score = board.score;
    r.largestTile = board.Largest();
    r.ended = board.IsLost() ? "lost" : "abandoned";
    double seconds = 0;
    for (const auto t : r.times)
        seconds += t / 1000.0;
    r.seconds = seconds;
    r.date = GameRecord::NowUtc();
    return nlohmann::json::parse(r.ToJson());
}
