#pragma once
// Every finished game, kept in the key-value store under keys of its own, apart from the saved
// board records:
//   "json_games"       {"v":1,"games":[...]}: every game that ended, in the order recorded; the
//                      compact moves only for the ten best games of each board type and the last
//                      fifty (the rest keep their numbers for the statistics)
//   "json_games_open"  {"v":1,"open":{"0":{...}}}: the game in play on each board type, as of the
//                      last save of the board, so a game goes on across runs and a taken-back loss
//                      is known for what it is
// Each is one text rewritten whole in one durable transaction, so a game is recorded entirely or
// not at all. Text that cannot be read is set aside under the key + "_damaged" (each distinct
// damaged text under a slot of its own: key_damaged_2, ...) and the records start again from what
// could be read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/GameRecord.h"

class GameRecords {
public:
    GameRecords() = delete;

    static constexpr const char* key = "json_games";
    static constexpr const char* openKey = "json_games_open";
    static constexpr int shapeVersion = 1;
    // Compact moves are kept for this many best games of each type, and for this many last games.
    static constexpr int keptBest = 10;
    static constexpr int keptLast = 50;

    // Every recorded game, oldest first.
    [[nodiscard]] static std::vector<GameRecord> All();
    // Records a game that ended, or replaces the record of the same game (same uid): a taken-back
    // loss that ends again amends its record. Returns the game as stored (its id given).
    static GameRecord Put(GameRecord game);
    // The recorded game with that number.
    [[nodiscard]] static std::optional<GameRecord> Find(std::int64_t id);
    // The ten (count) best games of a type, best first; equal scores in the order they were made.
    [[nodiscard]] static std::vector<GameRecord> Best(const std::vector<GameRecord>& games, std::int32_t type,
                                                      size_t count);

    // The game in play on a board type as last saved (ended "playing", or "lost" while its loss
    // can still be taken back).
    [[nodiscard]] static std::optional<GameRecord> Open(std::int32_t type);
    // Stores (or, with nullopt, forgets) the game in play on a board type.
    static void SetOpen(std::int32_t type, const std::optional<GameRecord>& game);

    // Every recorded game as CSV: one header line, one row a game.
    [[nodiscard]] static std::string Csv(const std::vector<GameRecord>& games);
};
