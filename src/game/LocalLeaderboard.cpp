#include "game/LocalLeaderboard.h"
#include "rules/BoardType.h"

#include <algorithm>
#include <cmath>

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
    return GameRecords::Best(GameRecords::All(), type, count);
}

BoardStats LocalLeaderboard::Stats(std::int32_t type) {
    const auto known = BoardType::FromIndex(type);
    const std::int32_t best = known ? StaticData::state.bestScore[static_cast<size_t>(known->Index())] : 0;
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
