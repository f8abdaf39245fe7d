#pragma once
// The leaderboard of this device: the games recorded in the store (GameRecords) whose moves replay
// to what they claim. The best score of a board type is the one the board shows as BEST, raised to
// the first row's when that is higher, so the two never disagree.

#include "game/LeaderboardService.h"

class LocalLeaderboard : public LeaderboardService {
public:
    GameRecord Submit(const GameRecord& game) override;
    [[nodiscard]] std::vector<GameRecord> Best(std::int32_t type, size_t count) override;
    [[nodiscard]] BoardStats Stats(std::int32_t type) override;

    // The statistics of a type over these games, with bestScore the board's BEST of that type.
    [[nodiscard]] static BoardStats StatsOf(const std::vector<GameRecord>& games, std::int32_t type,
                                            std::int32_t bestScore);
};
