#pragma once
// Everything the server keeps: players, stored games and, per board and period, each player's best game.
// The same statements run on SQLite and PostgreSQL; a small pool of connections serves the request threads.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Db.h"

class Store {
public:
    struct Player {
        std::string id;
        std::optional<std::string> name;
    };
    // One stored game and what the leaderboards need of it.
    struct Game {
        std::string id; // the ticket's id: one game a ticket
        std::string player;
        std::int32_t type = 0;
        bool assisted = false;
        std::int32_t score = 0;
        std::int32_t largest = 0;
        std::int32_t moves = 0;
        std::int64_t ended = 0; // microseconds since 1970, UTC
        std::string flags;      // comma-separated notes on the game ("fast-moves"), empty for none
        std::string digest;     // of the submitted record, to tell a repeat from another game on the same ticket
        std::string ticket;     // JSON text
        std::string record;     // JSON text
        std::int64_t received = 0;
    };
    // One leaderboard: a board type, plain or assisted games, a period kind and the period's first second.
    struct Board {
        std::int32_t type = 0;
        bool assisted = false;
        int period = 2; // 0 day, 1 week, 2 all time
        std::int64_t start = 0;
    };
    // Where an entry stands in a board's order: score, then fewer moves, then earlier end, then game id.
    struct Place {
        std::int64_t score = 0;
        std::int64_t moves = 0;
        std::int64_t ended = 0;
        std::string game;
    };
    struct Entry {
        std::int64_t rank = 0;
        std::string player;
        std::optional<std::string> name;
        std::int32_t largest = 0;
        std::string flags;
        Place place;
    };
    enum class Stored { New, Repeat, TicketTaken };
    struct Submitted {
        Stored stored = Stored::New;
        std::int64_t rank = 0; // a new game's player's rank on the last board it went on; 0 otherwise
    };

    // Opens the database behind the URL (sqlite:PATH or postgresql://...), creates the tables it lacks and
    // prepares every statement; throws DbError when it cannot.
    static std::unique_ptr<Store> Open(const std::string& url, int connections);

    // A setting kept in the database (the signing key), written only if it is not there yet: every server
    // over one database ends up with the first one written.
    std::string SettingOrPut(const std::string& key, const std::string& value);
    void CreatePlayer(const std::string& id, const std::string& tokenHash, std::int64_t now);
    std::optional<Player> PlayerByTokenHash(const std::string& tokenHash);
    std::optional<Player> PlayerById(const std::string& id);
    // False when another player holds a name with the same key.
    bool SetName(const std::string& id, const std::string& name, const std::string& key);
    // Stores a new game and raises the player's best on each board; a game already stored under that id is a
    // Repeat when it is the same player's same record, else TicketTaken.
    Submitted SubmitGame(const Game& game, const std::vector<Board>& boards);
    std::optional<Game> GameById(const std::string& id);
    // Who sent the game stored under that id and its record's digest; nullopt when none is.
    std::optional<std::pair<std::string, std::string>> GameOwner(const std::string& id);
    // Entries after `after` (from the top without), best first, with exact ranks.
    std::vector<Entry> Top(const Board& board, const std::optional<Place>& after, int limit);
    // The player's entry with up to n entries on each side; empty when the player has none on that board,
    // nullopt when there is no such player.
    std::optional<std::vector<Entry>> Around(const Board& board, const std::string& player, int n);
    // The player's rank on that board, 0 when the player has no entry there.
    std::int64_t RankOf(const Board& board, const std::string& player);

    explicit Store(std::vector<std::unique_ptr<Db>> connections);

private:
    // Runs fn on a free connection; a connection that broke (the database restarted) is opened again and fn
    // tried once more on it.
    template <class Fn> auto With(Fn&& fn) -> decltype(fn(std::declval<Db&>()));
    // Held while writing to a database that takes one writer at a time; empty for the others.
    std::unique_lock<std::mutex> Writer(const Db& db);
    // The statement that counts the entries ahead of a place on a board.
    static Db::Call AheadCall(const Board& board, const Place& place);
    // Entries from rows of the entry columns, without ranks.
    static std::vector<Entry> Entries(const std::vector<Db::Row>& rows);

    std::mutex writeMutex_; // SQLite's writers take turns here rather than in its busy loop
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Db>> all_;
    std::vector<Db*> free_;
};
