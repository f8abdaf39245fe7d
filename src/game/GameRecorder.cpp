/*
 * Builds up one GameRecord as a game goes on, and submits it when the game ends. Begin or Resume
 * must come first, since they fill the record and set the active flag that the later calls test.
 * Moves, hints and time are then added only while the record is marked as playing. A loss or an
 * abandoned game goes through Finish, which stamps the end and submits the record.
 */
#include "game/GameRecorder.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/LeaderboardService.h"
#include "global/OnlineService.h"
#include "rules/BoardType.h"
#include "rules/GameReplay.h"
#include "static/GameRecords.h"

namespace {

// Compares the side, the tiles and the score, so equal tiles with a different score count as
// different boards.
bool SameBoard(const BoardModel& a, const BoardModel& b) {
    return a.side == b.side && a.cells == b.cells && a.score == b.score;
}

} // namespace

void GameRecorder::Begin(std::int32_t type, const std::vector<GameRecord::Tile>& first) {
    if (active_) {
        Abandon();
    } else if (auto open = GameRecords::Open(type);
               open && open->ended == GameRecord::End::Playing && open->moves > 0) {
        // The board over which this one begins was left in play on an earlier screen or run.
        game_ = std::move(*open);
        // Finish submits the record as it stands, so this has to happen before Start replaces it.
        // Abandon would do nothing here because the recorder is not active.
        Finish(GameRecord::End::Abandoned);
    }
    BoardModel board = BoardModel(BoardType::FromIndexOr4x4(type).Side());
    // A negative square turns into a huge size_t and fails the same bounds test as one past the
    // end.
    for (const GameRecord::Tile& t : first)
        if (static_cast<size_t>(t.square) < board.cells.size()) board.cells[static_cast<size_t>(t.square)] = t.value;
    Start(type, board);
    game_.first = first;
}

void GameRecorder::Resume(std::int32_t type, const BoardModel& board) {
    if (auto open = GameRecords::Open(type)) {
        // The stored record is trusted to go on only if replaying its moves ends on exactly the
        // restored board.
        const GameReplay::Result replay = GameReplay::Play(*open);
        if (replay.ok && open->ended == GameRecord::End::Playing && SameBoard(replay.grid, board)) {
            game_ = std::move(*open);
            active_ = true;
            sinceMove_ = 0;
            return;
        }
        if (replay.ok && open->ended == GameRecord::End::Lost && replay.moves > 0 && SameBoard(replay.before, board)) {
            // The losing move taken back: the record says so at once, and the game plays on under
            // the same record, which its next end amends.
            game_ = std::move(*open);
            game_.takeBack = true;
            Submit();
            game_.ended = GameRecord::End::Playing;
            game_.moves = replay.moves - 1;
            // Cuts the losing step, the last two characters of the log, to match the lowered move
            // count: a replay of 12 moves leaves 11. The test for at least one replayed move
            // ensures there is a step to cut.
            game_.log.resize(game_.log.size() - 2);
            if (game_.times.size() > static_cast<size_t>(game_.moves))
                game_.times.resize(static_cast<size_t>(game_.moves));
            active_ = true;
            sinceMove_ = 0;
            Save();
            return;
        }
        eng::Log::Info("games: the saved board of type " + std::to_string(type) +
                       " is not the recorded game in play; recording it from here");
    }
    // The tiles now on the board become the first tiles and its score the start score, so a later
    // replay starts from this position.
    Start(type, board);
    game_.startScore = board.score;
    for (size_t k = 0; k < board.cells.size(); ++k)
        if (board.cells[k] != 0) game_.first.push_back({static_cast<std::int32_t>(k), board.cells[k]});
}

void GameRecorder::Start(std::int32_t type, const BoardModel& board) {
    game_ = GameRecord{};
    game_.uid = GameRecord::NowMicros();
    game_.type = type;
    game_.hasMoves = true;
    game_.score = board.score;
    game_.largestTile = board.Largest();
    active_ = true;
    sinceMove_ = 0;
}

void GameRecorder::Moved(int move, const PlacedTile& tile, const BoardModel& after) {
    // A lost game stays active but is no longer playing, so this test keeps moves out of it while
    // Save can still store it for a take-back.
    if (!active_ || game_.ended != GameRecord::End::Playing) return;
    if (game_.moves >= GameRecord::maxMoves) {
        eng::Log::Warn("games: the game in play has more moves than a record holds; it is no longer recorded");
        active_ = false;
        return;
    }
    game_.log += GameRecord::EncodeStep({move, tile.square, tile.value});
    // Only records with a time for every move keep times: one begun before they were kept has none.
    if (game_.times.size() == static_cast<size_t>(game_.moves)) {
        // Clamped at both ends before the cast, as a double out of range has no defined conversion
        // to an unsigned integer. A wait of 1.25 seconds is kept as 1250.
        const double ms = std::min(sinceMove_ * 1000.0, static_cast<double>(GameRecord::maxMoveMillis));
        game_.times.push_back(static_cast<std::uint32_t>(std::max(ms, 0.0)));
    }
    sinceMove_ = 0;
    ++game_.moves;
    game_.score = after.score;
    game_.largestTile = after.Largest();
}

void GameRecorder::HintShown() {
    if (active_ && game_.ended == GameRecord::End::Playing) game_.hint = true;
}

void GameRecorder::Autoplayed() {
    if (active_ && game_.ended == GameRecord::End::Playing) game_.autoplay = true;
}

void GameRecorder::Tick(double seconds) {
    if (!active_ || game_.ended != GameRecord::End::Playing) return;
    game_.seconds += seconds;
    sinceMove_ += seconds;
}

void GameRecorder::Lost() {
    if (active_ && game_.ended == GameRecord::End::Playing) Finish(GameRecord::End::Lost);
}

void GameRecorder::Abandon() {
    if (active_ && game_.ended == GameRecord::End::Playing && game_.moves > 0) Finish(GameRecord::End::Abandoned);
    active_ = false;
}

void GameRecorder::Finish(GameRecord::End how) {
    game_.ended = how;
    game_.date = GameRecord::NowUtc();
    Submit();
}

void GameRecorder::PlayOnTicket(const std::string& ticketId) {
    // Start clears the ticket with the rest of the record, so this must follow Begin and come
    // before the first move.
    if (active_ && game_.moves == 0) game_.ticket = ticketId;
}

void GameRecorder::LeaveTicket() {
    game_.ticket.clear();
}

void GameRecorder::Submit() {
    // The id handed back stays in the record, so a later submission of the same game carries it.
    game_.id = LeaderboardService::Current().Submit(game_).id;
    // A game played on a ticket goes to the online leaderboard too, once, when it ends.
    if (!game_.ticket.empty() && game_.ended != GameRecord::End::Playing && OnlineService::instance)
        OnlineService::instance->Send(game_.ticket, OnlineService::Json::parse(game_.ToJson(), nullptr, false));
}

void GameRecorder::Save() const {
    if (active_) GameRecords::SetOpen(game_.type, game_);
}
