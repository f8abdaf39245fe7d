#pragma once
// Plays honest ranked games on a ticket's seed through the rules, as the game would, and writes their records:
// the tests' and the load generator's source of games the server must take.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

class RankedPlayer {
public:
    RankedPlayer() = delete;

    // Plays on the ticket (its "id", "type" and "seed") until the board is lost or `maxMoves` were made (then
    // the game is abandoned), choosing moves by a fixed preference varied by `style`. The record carries the
    // ticket's id, a time per move and the date it ended (now).
    [[nodiscard]] static nlohmann::json Play(const nlohmann::json& ticket, std::int32_t maxMoves,
                                             std::uint64_t style = 0);
};
