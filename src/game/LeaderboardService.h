#pragma once
// Where finished games go and where the leaderboard screen reads them from. The game ships with
// the local service (LocalLeaderboard, the games in this device's store); an online service takes
// its place with Install and the screen does not change. A submitted game carries its compact
// moves when they are kept, so a service can replay it (GameReplay::Verify) before it trusts
// the score.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rules/GameRecord.h"

// What the statistics of a board type show.
struct BoardStats {
    std::int32_t gamesPlayed = 0;
    std::int32_t bestScore = 0;
    std::int32_t averageScore = 0; // rounded to the nearest point
    std::int32_t largestTile = 0;
    std::int64_t totalMoves = 0;
    double secondsPlayed = 0;
};

class LeaderboardService {
public:
    LeaderboardService() = default;
    virtual ~LeaderboardService() = default;
    LeaderboardService(const LeaderboardService&) = delete;
    LeaderboardService& operator=(const LeaderboardService&) = delete;

    // A game ended, or the record of one changed (the same uid: a taken-back loss). Returns the
    // game as kept, its number given.
    virtual GameRecord Submit(const GameRecord& game) = 0;
    // The best count games of a board type, best first.
    [[nodiscard]] virtual std::vector<GameRecord> Best(std::int32_t type, size_t count) = 0;
    // The statistics of a board type.
    [[nodiscard]] virtual BoardStats Stats(std::int32_t type) = 0;

    // The service in use: the local one unless another is installed.
    [[nodiscard]] static LeaderboardService& Current();
    // Puts a service in place of the local one (nullptr: the local one again). The caller keeps
    // the service alive while it is installed.
    static void Install(LeaderboardService* service);
};
