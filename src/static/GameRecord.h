#pragma once
// One game as the leaderboard keeps it: what it came to (board type, score, largest tile, moves,
// time, when it ended and how) and, for the games worth checking, the compact list of everything
// chance put on the board: the first tiles, then per move its direction and the new tile's square
// and value. With the move rules that list is the whole game, so a score can be proved by playing
// it again.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GameRecord {
    // A tile put on the board by chance (or found there when the record began).
    struct Tile {
        std::int32_t square = 0; // its order: row * side + column, row 0 at the bottom
        std::int32_t value = 0;
        bool operator==(const Tile&) const = default;
    };
    // One move as the log keeps it.
    struct Step {
        int move = 0; // 0 left, 1 right, 2 down, 3 up
        std::int32_t square = 0;
        std::int32_t value = 2; // 2 or 4
    };

    // Identifies the game from its first tile on: the microseconds since 1970 when it began.
    std::int64_t uid = 0;
    // Its number in the order games were first recorded, from 1 (0 until it is recorded).
    std::int64_t id = 0;
    std::int32_t type = 0;
    std::int32_t score = 0;
    std::int32_t largestTile = 0;
    std::int32_t moves = 0;
    double seconds = 0; // time played on the board
    std::string date;   // when it ended, UTC, as 2026-05-04T18:30:00Z
    bool takeBack = false;
    std::string ended = "playing"; // "lost" or "abandoned" once it ended
    // Points already on the board when the record began (0 for a game recorded from its start).
    std::int32_t startScore = 0;
    // The compact game: present only for the games whose moves are kept.
    bool hasMoves = false;
    std::vector<Tile> first;
    std::string log; // two characters a move (see EncodeStep)

    // The record as a JSON object text (the store's and the export file's shape).
    [[nodiscard]] std::string ToJson() const;
    // Reads a record written by ToJson; nullopt with the reason in error when it is not one.
    [[nodiscard]] static std::optional<GameRecord> FromJson(const std::string& text, std::string& error);

    // Two characters of the log for one move; the square must be below 64 and the value 2 or 4.
    [[nodiscard]] static std::string EncodeStep(const Step& step);
    // The moves of a log; nullopt with the reason when a character or the length is off.
    [[nodiscard]] static std::optional<std::vector<Step>> DecodeLog(const std::string& log, std::string& error);

    // The board's name for a type ("4x4" .. "8x8"), "?" outside 0..3.
    [[nodiscard]] static std::string BoardName(std::int32_t type);
    // Side of the board of a type (4, 5, 6, 8), 0 outside 0..3.
    [[nodiscard]] static std::int32_t Side(std::int32_t type);
    // The current time, UTC, in the record's date format.
    [[nodiscard]] static std::string NowUtc();
    // Microseconds since 1970, for a new game's uid.
    [[nodiscard]] static std::int64_t NowMicros();
};
