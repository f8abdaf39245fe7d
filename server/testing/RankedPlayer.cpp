#include "RankedPlayer.h"

#include <array>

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
    // Down and left first keeps the big tiles in a corner: long games without any search.
    std::array<int, 4> order = {BoardModel::Down, BoardModel::Left, BoardModel::Right, BoardModel::Up};
    if (style % 2 == 1) std::swap(order[0], order[1]);
    std::uint64_t clock = style * 7919 + 1;
    while (r.moves < maxMoves && !board.IsLost()) {
        for (const int move : order) {
            BoardModel next = board;
            const auto result = next.Apply(move);
            if (!result.changed) continue;
            const auto tile = NewTiles::DrawNewTile(source, next, result.scoreAtNewTile, type);
            if (tile) next.cells[static_cast<size_t>(tile->square)] = tile->value;
            board = std::move(next);
            r.log += GameRecord::EncodeStep({move, tile ? tile->square : 0, tile ? tile->value : 2});
            clock = clock * 6364136223846793005ull + 1442695040888963407ull;
            r.times.push_back(180 + static_cast<std::uint32_t>((clock >> 33) % 400));
            ++r.moves;
            break;
        }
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
