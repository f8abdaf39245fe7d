#pragma once
// Keeps the record of the game in play as the board controller plays it: the first tiles, each
// move with its new tile, the time on the board. It hands the game to the leaderboard service the
// moment the game ends, lost or abandoned, and keeps the game in play in the store at every save
// of the board so that it goes on across runs. What it claims (score, largest tile) it reads from
// the board controller's model after each move, the same board the record replays to.

#include <cstdint>
#include <string>
#include <vector>

#include "rules/BoardModel.h"
#include "rules/GameRecord.h"

class GameRecorder {
public:
    // A new game on a board type with these first tiles. The game that was in play there is
    // recorded as abandoned first when it had at least one move.
    void Begin(std::int32_t type, const std::vector<GameRecord::Tile>& first);
    // The board of a type was restored from its saved record: the game in play there goes on, or
    // its loss is taken back (the board is the one before its losing move); a board the records
    // do not know begins a record of its own from where it stands.
    void Resume(std::int32_t type, const BoardModel& board);
    // A move was played and its new tile chosen; `after` is the board with that tile on it.
    void Moved(int move, const PlacedTile& tile, const BoardModel& after);
    // The game just begun is played on the online ticket of that id (its tiles come from the
    // ticket's seed); an empty id: a local game.
    void PlayOnTicket(const std::string& ticketId);
    // The game no longer follows its ticket (the service is gone): it goes on as a local game.
    void LeaveTicket();
    // A hint was shown, or the built-in player moved, in the game in play.
    void HintShown();
    void Autoplayed();
    // Time spent on the board with the game in play.
    void Tick(double seconds);
    // The game is lost: record it.
    void Lost();
    // The player starts over on this board: record the game as abandoned (when it had a move).
    void Abandon();
    // Keeps the game in play in the store (called at every save of the board).
    void Save() const;

    [[nodiscard]] bool Active() const { return active_; }
    [[nodiscard]] const GameRecord& Game() const { return game_; }

private:
    void Start(std::int32_t type, const BoardModel& board);
    void Finish(GameRecord::End how);
    void Submit();

    GameRecord game_;
    bool active_ = false;
    // Play time since the last move (or the first tiles), for the next move's time.
    double sinceMove_ = 0;
};
