#pragma once
// One game as the leaderboard keeps it: what it came to (board type, score, largest tile, moves,
// time, when it ended and how) and, for the games worth checking, the compact list of everything
// chance put on the board: the first tiles, then per move its direction and the new tile's square
// and value. With the move rules that list is the whole game, so a score can be proved by playing
// it again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "rules/TileRule.h"

struct GameRecord {
    // A tile put on the board by chance (or found there when the record began).
    using Tile = PlacedTile;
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
    // How the game stands: in play, or how it ended. Stored as "playing", "lost" or "abandoned".
    enum class End { Playing, Lost, Abandoned };
    End ended = End::Playing;
    // Points already on the board when the record began (0 for a game recorded from its start).
    std::int32_t startScore = 0;
    // The compact game: present only for the games whose moves are kept.
    bool hasMoves = false;
    std::vector<Tile> first;
    std::string log; // two characters a move (see EncodeStep)
    // Per move, the milliseconds of play since the move before (since the first tiles for the
    // first); empty for records from before they were kept.
    std::vector<std::uint32_t> times;
    // The ranked ticket the game was played on; empty for a local game.
    std::string ticket;
    bool hint = false;     // a hint was shown during the game
    bool autoplay = false; // the built-in player made moves in it

    // The most moves a record holds (1 048 576): past any game played by hand (days of play
    // without a pause) and small enough that no record costs much to read. A game that goes on past
    // it plays on unrecorded.
    static constexpr std::int32_t maxMoves = std::int32_t{1} << 20;
    // The longest wait between two moves a record keeps (an hour); a longer one is held at this.
    static constexpr std::uint32_t maxMoveMillis = 3600000;
    // The longest record text read: the log and a time for each of maxMoves, and room for the rest.
    static constexpr std::size_t maxTextSize = std::size_t{maxMoves} * 12 + 65536;

    // The stored word for how a game stands ("playing", "lost", "abandoned").
    [[nodiscard]] static const char* EndText(End end);
    // The end a stored word names; nullopt for any other text.
    [[nodiscard]] static std::optional<End> EndOf(std::string_view text);

    // The record as a JSON object text (the store's and the export file's shape).
    [[nodiscard]] std::string ToJson() const;
    // Reads a record written by ToJson, strictly: a text past maxTextSize or nested deeper than a
    // record is, a field of the wrong type or out of its range, a first tile that is no tile or a log
    // that is no log is refused; nullopt with the reason in error. Fields of older records that are
    // missing take their defaults.
    [[nodiscard]] static std::optional<GameRecord> FromJson(const std::string& text, std::string& error);
    // The same, from a record already parsed (a part of a larger document): the same checks but the text's
    // size and nesting, which its reader bounds.
    [[nodiscard]] static std::optional<GameRecord> FromJsonValue(const nlohmann::json& object, std::string& error);

    // Two characters of the log for one move; the square must be below 64 and the value 2 or 4.
    [[nodiscard]] static std::string EncodeStep(const Step& step);
    // The number of moves in a log; nullopt with the reason when its length is odd or too long.
    [[nodiscard]] static std::optional<std::int32_t> LogMoves(const std::string& log, std::string& error);
    // Move `index` of a log (below LogMoves), read in place; nullopt with the reason when its
    // characters are no move.
    [[nodiscard]] static std::optional<Step> StepAt(const std::string& log, std::int32_t index, std::string& error);
    // Every move of a log; nullopt with the reason when a character or the length is off.
    [[nodiscard]] static std::optional<std::vector<Step>> DecodeLog(const std::string& log, std::string& error);
    // The current time, UTC, in the record's date format.
    [[nodiscard]] static std::string NowUtc();
    // Microseconds since 1970, for a new game's uid.
    [[nodiscard]] static std::int64_t NowMicros();
};
