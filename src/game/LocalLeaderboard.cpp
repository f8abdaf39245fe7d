#include "game/LocalLeaderboard.h"
#include "rules/BoardType.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "rules/GameReplay.h"
#include "static/GameRecords.h"
#include "static/StaticData.h"

namespace {

LeaderboardService* installed = nullptr;

} // namespace

LeaderboardService& LeaderboardService::Current() {
    static LocalLeaderboard local;
    return installed ? *installed : local;
}

void LeaderboardService::Install(LeaderboardService* service) {
    installed = service;
}

GameRecord LocalLeaderboard::Submit(const GameRecord& game) {
    return GameRecords::Put(game);
}

std::vector<GameRecord> LocalLeaderboard::Best(std::int32_t type, size_t count) {
    // A game whose moves do not replay to what it claims is no row: an edit of the store cannot put
    // a score at the top that its moves never made. (A game kept without its moves has nothing to
    // check; the records keep the moves of the best games, so only an earlier version's leaves one.)
    std::vector<GameRecord> rows;
    for (GameRecord& g : GameRecords::Best(GameRecords::All(), type, SIZE_MAX)) {
        if (rows.size() >= count) break;
        if (!g.hasMoves || GameReplay::Verify(g).ok) rows.push_back(std::move(g));
    }
    return rows;
}

BoardStats LocalLeaderboard::Stats(std::int32_t type) {
    const auto known = BoardType::FromIndex(type);
    std::int32_t best = known ? StaticData::state.bestScore[static_cast<size_t>(known->Index())] : 0;
    // BEST is never below the leaderboard's first row: both are the best game of the board.
    if (const std::vector<GameRecord> top = Best(type, 1); !top.empty()) best = std::max(best, top.front().score);
    return StatsOf(GameRecords::All(), type, best);
}

BoardStats LocalLeaderboard::StatsOf(const std::vector<GameRecord>& games, std::int32_t type, std::int32_t bestScore) {
    BoardStats s;
    std::int64_t total = 0;
    for (const GameRecord& g : games) {
        if (g.type != type) continue;
        ++s.gamesPlayed;
        total += g.score;
        s.largestTile = std::max(s.largestTile, g.largestTile);
        s.totalMoves += g.moves;
        s.secondsPlayed += g.seconds;
    }
    s.bestScore = bestScore;
    if (s.gamesPlayed > 0)
        s.averageScore = static_cast<std::int32_t>(std::llround(static_cast<double>(total) / s.gamesPlayed));
    return s;
}
