#include "Referee.h"

#include <algorithm>
#include <numeric>

#include <nlohmann/json.hpp>

#include "Ticket.h"
#include "rules/BoardType.h"
#include "rules/GameRecord.h"
#include "rules/GameReplay.h"

namespace {

// A move made faster than this is beyond a hand on a screen or keyboard; a few happen (a double tap), most
// moves of a game that fast say a program played it.
constexpr std::uint32_t kFastMoveMillis = 30;

void FlagTimes(const GameRecord& r, Referee::Verdict& v) {
    if (r.times.empty()) {
        if (r.moves > 0) v.flags.push_back("untimed");
        return;
    }
    const auto fast =
        std::count_if(r.times.begin(), r.times.end(), [](std::uint32_t t) { return t < kFastMoveMillis; });
    if (r.moves >= 50 && fast * 2 > static_cast<std::int64_t>(r.times.size())) v.flags.push_back("fast-moves");
    const double played = std::accumulate(r.times.begin(), r.times.end(), 0.0) / 1000.0;
    if (r.seconds > 0 && std::abs(played - r.seconds) > 5.0 + 0.1 * r.seconds) v.flags.push_back("time-mismatch");
}

} // namespace

bool Referee::BoardExists(std::int64_t type) {
    return type >= 0 && type <= 3 && BoardType::FromIndex(static_cast<int>(type));
}

std::string Referee::BoardName(std::int32_t type) {
    const auto board = BoardType::FromIndex(type);
    return board ? std::string(board->Name()) : "?";
}

std::int64_t Referee::MaxMoves(std::int32_t type) {
    const auto board = BoardType::FromIndex(type);
    if (!board) return 0;
    // No tile passes 2^(squares + 1), so the board's sum stays below squares * 2^(squares + 1), and the sum
    // grows by at least 2 a move.
    const std::int64_t squares = board->Squares();
    const std::int64_t bound = squares >= 40 ? GameRecord::maxMoves : squares << squares;
    return std::min<std::int64_t>(bound, GameRecord::maxMoves);
}

Referee::Verdict Referee::Judge(const nlohmann::json& recordJson, const Ticket& ticket) {
    Verdict v;
    std::string error;
    const auto record = GameRecord::FromJsonValue(recordJson, error);
    if (!record) {
        v.status = 400;
        v.error = error;
        return v;
    }
    if (record->ticket != ticket.id) {
        v.error = "the record was not played on this ticket";
        return v;
    }
    if (record->type != ticket.type) {
        v.error = "the record's board is not the ticket's";
        return v;
    }
    if (record->ended == GameRecord::End::Playing) {
        v.error = "the game has not ended";
        return v;
    }
    const auto replay = GameReplay::VerifyRanked(*record, ticket.seed);
    if (!replay.ok) {
        v.error = replay.error;
        return v;
    }
    v.ok = true;
    v.score = record->score;
    v.largest = record->largestTile;
    v.moves = record->moves;
    v.date = record->date;
    v.assisted = record->hint || record->autoplay || record->takeBack;
    FlagTimes(*record, v);
    return v;
}
