#pragma once
// The one place the server meets the game's rules: it reads a submitted record and plays it again with every
// tile drawn from the ticket's seed. Everything else in the server knows records only as JSON.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct Ticket;

class Referee {
public:
    Referee() = delete;

    struct Verdict {
        bool ok = false;
        int status = 422;  // the answer when not ok: 400 for a record that is no record, 422 for a false claim
        std::string error; // why, in words a player's client can show
        std::int32_t score = 0;
        std::int32_t largest = 0;
        std::int32_t moves = 0;
        std::string date; // when the record says the game ended
        bool assisted = false;
        std::vector<std::string> flags; // notes on an odd game: "untimed", "fast-moves", "time-mismatch"
    };

    // Whether the board type exists.
    [[nodiscard]] static bool BoardExists(std::int64_t type);
    // "4x4" .. "8x8".
    [[nodiscard]] static std::string BoardName(std::int32_t type);
    // The most moves a game on that board can have: every move adds a tile of 2 or 4 to the board's sum,
    // which its squares bound; held to what a record can hold at all.
    [[nodiscard]] static std::int64_t MaxMoves(std::int32_t type);
    // Reads the record (the body's parsed "record") strictly and replays it on the ticket's seed; ok only when
    // every claim holds.
    [[nodiscard]] static Verdict Judge(const nlohmann::json& record, const Ticket& ticket);
};
