/*
 * Keeps players, their games and each player's best result per board and period, and turns them
 * into ranks and pages. Open creates the tables and prepares the statements on each connection
 * before any work is taken. Operations then run inside With, which lends one connection and tries
 * once more if it was lost; writes also take Writer's lock where the database has one writer.
 * SubmitGame changes game, bests and bucket counts in one transaction, because the ranks built on
 * AheadCall are sums of those counts and would go wrong if they drifted from the best rows.
 */
#include "Store.h"

#include <filesystem>
#include <limits>
#include <map>
#include <tuple>

#include "PgDb.h"
#include "SqliteDb.h"

namespace {

// The same text on both databases: types both know, ON CONFLICT upserts, row-value comparisons.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS players (
  id TEXT PRIMARY KEY, token_hash TEXT NOT NULL UNIQUE, name TEXT, name_key TEXT UNIQUE, created BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS games (
  id TEXT PRIMARY KEY, player TEXT NOT NULL REFERENCES players(id), type INTEGER NOT NULL,
  assisted INTEGER NOT NULL, score INTEGER NOT NULL, largest INTEGER NOT NULL, moves INTEGER NOT NULL,
  ended BIGINT NOT NULL, flags TEXT NOT NULL, digest TEXT NOT NULL, ticket TEXT NOT NULL, record TEXT NOT NULL,
  received BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS best (
  board INTEGER NOT NULL, period INTEGER NOT NULL, start BIGINT NOT NULL, player TEXT NOT NULL,
  score INTEGER NOT NULL, moves INTEGER NOT NULL, ended BIGINT NOT NULL, largest INTEGER NOT NULL,
  game TEXT NOT NULL, flags TEXT NOT NULL, PRIMARY KEY (board, period, start, player));
CREATE INDEX IF NOT EXISTS best_order ON best (board, period, start, score DESC, moves, ended, game);
CREATE TABLE IF NOT EXISTS best_count (
  board INTEGER NOT NULL, period INTEGER NOT NULL, start BIGINT NOT NULL, level INTEGER NOT NULL,
  bucket INTEGER NOT NULL, shard INTEGER NOT NULL, n BIGINT NOT NULL,
  PRIMARY KEY (board, period, start, level, bucket, shard));
INSERT INTO best_count (board, period, start, level, bucket, shard, n)
  SELECT board, period, start, 0, score / 16, 0, COUNT(*) FROM best
  WHERE NOT EXISTS (SELECT 1 FROM best_count WHERE level = 0) GROUP BY board, period, start, score / 16;
INSERT INTO best_count (board, period, start, level, bucket, shard, n)
  SELECT board, period, start, 1, score / 1024, 0, COUNT(*) FROM best
  WHERE NOT EXISTS (SELECT 1 FROM best_count WHERE level = 1) GROUP BY board, period, start, score / 1024;
)";

// Entries are counted by score in buckets of two sizes: fine ones of 16 points and coarse ones of 1024. A rank
// is the sum of the coarse counts above the entry's coarse bucket, the fine counts above it inside that one,
// and a count of the rows inside its own fine bucket: a few hundred index entries read, however many players
// a board holds. (An older server's one-size counts, best_tally, are no longer read.)
constexpr std::int64_t kFine = 16;
// The schema divides by the same 16 and 1024 when it first fills best_count, so these must change
// together with it and with the counts already stored. A coarse bucket must be a whole number of
// fine ones: 1024 / 16 = 64.
constexpr std::int64_t kCoarse = 1024;
// Each coarse bucket's count is kept in this many shards by player, so that games of players with like scores
// do not all wait on one row; a rank sums the shards. A fine bucket is narrow enough that few games meet on
// one, so its count is one row (shard 0) and a rank reads a quarter as many of them.
constexpr std::int64_t kShards = 4;

// Entries reads these columns by position, so their order is fixed. The WHERE clause is left open
// for each statement to extend with AND; $1 to $3 are the values Key returns.
constexpr const char* kEntryColumns =
    "SELECT b.player, p.name, b.score, b.moves, b.ended, b.game, b.largest, b.flags FROM best b "
    "JOIN players p ON p.id = b.player WHERE b.board = $1 AND b.period = $2 AND b.start = $3 ";

struct Statement {
    const char* name;
    std::string sql;
};

// A board is ordered by score down, then moves, ended and game up, as in the best_order index; the
// game id settles the last ties, so no two places are equal. Score runs against the other three,
// so one row comparison cannot say "after this place". Each direction is therefore split into a
// query for the same score and one for the other scores.
std::vector<Statement> Statements() {
    const std::string entries = kEntryColumns;
    return {
        {"setting_get", "SELECT value FROM settings WHERE key = $1"},
        {"setting_put", "INSERT INTO settings (key, value) VALUES ($1, $2) ON CONFLICT (key) DO NOTHING"},
        {"player_new", "INSERT INTO players (id, token_hash, created) VALUES ($1, $2, $3)"},
        {"player_by_token", "SELECT id, name FROM players WHERE token_hash = $1"},
        {"player_by_id", "SELECT id, name FROM players WHERE id = $1"},
        {"player_name", "UPDATE players SET name = $2, name_key = $3 WHERE id = $1 AND NOT EXISTS "
                        "(SELECT 1 FROM players o WHERE o.name_key = $3 AND o.id <> $1)"},
        {"game_new", "INSERT INTO games (id, player, type, assisted, score, largest, moves, ended, flags, digest, "
                     "ticket, record, received) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) "
                     "ON CONFLICT (id) DO NOTHING"},
        {"game_owner", "SELECT player, digest FROM games WHERE id = $1"},
        {"game_get", "SELECT id, player, type, assisted, score, largest, moves, ended, flags, digest, ticket, "
                     "record, received FROM games WHERE id = $1"},
        // Taken first in a submission: the player's row lock keeps two of their games from racing on a best.
        {"player_lock", "UPDATE players SET created = created WHERE id = $1"},
        {"best_get", "SELECT score, moves, ended, game FROM best WHERE board = $1 AND period = $2 AND start = $3 "
                     "AND player = $4"},
        {"best_new", "INSERT INTO best (board, period, start, player, score, moves, ended, largest, game, flags) "
                     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"},
        {"best_set", "UPDATE best SET score = $5, moves = $6, ended = $7, largest = $8, game = $9, flags = $10 "
                     "WHERE board = $1 AND period = $2 AND start = $3 AND player = $4"},
        {"count_add",
         "INSERT INTO best_count (board, period, start, level, bucket, shard, n) VALUES ($1, $2, $3, $4, $5, $6, $7) "
         "ON CONFLICT (board, period, start, level, bucket, shard) DO UPDATE SET n = best_count.n + excluded.n"},
        {"entry_of", entries + "AND b.player = $4"},
        // The coarse buckets above, the fine ones above inside the entry's coarse bucket, the higher scores in
        // its own fine bucket, then the equal score's better tail.
        {"ahead", "SELECT COALESCE((SELECT SUM(n) FROM best_count WHERE board = $1 AND period = $2 AND start = $3 "
                  "AND level = 1 AND bucket > $8), 0) + COALESCE((SELECT SUM(n) FROM best_count WHERE board = $1 "
                  "AND period = $2 AND start = $3 AND level = 0 AND bucket > $9 AND bucket < $10), 0) + "
                  "(SELECT COUNT(*) FROM best WHERE board = $1 AND period = $2 AND start = $3 "
                  "AND score > CAST($4 AS BIGINT) AND score < CAST($11 AS BIGINT)) + (SELECT COUNT(*) FROM best "
                  "WHERE board = $1 AND period = $2 AND start = $3 AND score = CAST($4 AS BIGINT) "
                  "AND (moves, ended, game) < ($5, $6, $7))"},
        {"after_same", entries + "AND b.score = CAST($4 AS BIGINT) AND (b.moves, b.ended, b.game) > ($5, $6, $7) "
                                 "ORDER BY b.moves, b.ended, b.game LIMIT $8"},
        {"after_lower",
         entries + "AND b.score < CAST($4 AS BIGINT) ORDER BY b.score DESC, b.moves, b.ended, b.game LIMIT $5"},
        {"before_same", entries + "AND b.score = CAST($4 AS BIGINT) AND (b.moves, b.ended, b.game) < ($5, $6, $7) "
                                  "ORDER BY b.moves DESC, b.ended DESC, b.game DESC LIMIT $8"},
        {"before_higher",
         entries +
             "AND b.score > CAST($4 AS BIGINT) ORDER BY b.score, b.moves DESC, b.ended DESC, b.game DESC LIMIT $5"},
    };
}

// Columns arrive as text. Null reads as 0; text that does not start with a number makes stoll
// throw.
std::int64_t Number(const std::optional<std::string>& text) {
    return text ? std::stoll(*text) : 0;
}

// Type and assistance share one number: type 3 gives 6 unassisted and 7 assisted.
std::int64_t BoardCode(const Store::Board& b) {
    return b.type * 2 + (b.assisted ? 1 : 0);
}

std::vector<Db::Value> Key(const Store::Board& b) {
    return {BoardCode(b), std::int64_t{b.period}, b.start};
}

// RAII hold on one pooled connection.
class Lease {
public:
    // Waits without a time limit for a free connection. A callback in With must not call another
    // Store operation: it would hold one connection while waiting for a second, and with all of
    // them held that way none would come back.
    Lease(std::mutex& m, std::condition_variable& cv, std::vector<Db*>& pool) : mutex_(m), cv_(cv), pool_(pool) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return !pool_.empty(); });
        db_ = pool_.back();
        pool_.pop_back();
    }
    ~Lease() {
        {
            std::lock_guard lock(mutex_);
            pool_.push_back(db_);
        }
        cv_.notify_one();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Db& operator*() const { return *db_; }

private:
    std::mutex& mutex_;
    std::condition_variable& cv_;
    std::vector<Db*>& pool_;
    Db* db_ = nullptr;
};

// A transaction that rolls back unless committed; `begin` false when the caller's first batch begins it.
class Transaction {
public:
    // With begin false the caller's batch opens the transaction itself; this object then only
    // guards the end, and rolls back if that batch fails.
    explicit Transaction(Db& db, bool begin = true) : db_(db) {
        if (begin) db_.Begin();
    }
    ~Transaction() {
        if (!done_) db_.Rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        db_.Commit();
        done_ = true;
    }
    // The caller's last batch committed it.
    void Committed() { done_ = true; }

private:
    Db& db_;
    bool done_ = false;
};

} // namespace

Store::Store(std::vector<std::unique_ptr<Db>> connections) : all_(std::move(connections)) {
    // all_ owns the connections; free_ holds plain pointers to those not lent out.
    for (auto& c : all_)
        free_.push_back(c.get());
}

std::unique_ptr<Store> Store::Open(const std::string& url, int connections) {
    std::vector<std::unique_ptr<Db>> dbs;
    const bool postgres = url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
    if (!postgres && url.rfind("sqlite:", 0) != 0)
        throw DbError("the database URL must start with sqlite: or postgresql://");
    std::string path;
    if (!postgres) {
        path = url.substr(7);
        if (path.empty()) throw DbError("the sqlite: URL names no file");
        std::error_code ec;
        const auto parent = std::filesystem::path(path).parent_path();
        // An error stays unread in ec: if the folder is still missing, opening the file fails next
        // and throws.
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    }
    for (int k = 0; k < std::max(1, connections); ++k) {
        if (postgres)
            dbs.push_back(std::make_unique<PgDb>(url));
        else
            dbs.push_back(std::make_unique<SqliteDb>(path));
        // The tables must exist before Prepare, as SQLite compiles the SQL against them. The first
        // connection makes them for all the others.
        if (k == 0) dbs[0]->Execute(kSchema);
        for (const Statement& s : Statements())
            dbs.back()->Prepare(s.name, s.sql);
    }
    return std::make_unique<Store>(std::move(dbs));
}

std::unique_lock<std::mutex> Store::Writer(const Db& db) {
    // Where the database has one writer, this process's writers queue on the mutex instead of on
    // the file's lock. Elsewhere the returned lock owns nothing, which SubmitGame checks later.
    return db.OneWriter() ? std::unique_lock(writeMutex_) : std::unique_lock<std::mutex>();
}

template <class Fn> auto Store::With(Fn&& fn) -> decltype(fn(std::declval<Db&>())) {
    Lease lease(mutex_, freed_, free_);
    Db& db = *lease;
    if (!db.Healthy()) throw DbError("the database is not reachable");
    try {
        return fn(db);
    } catch (const DbError&) {
        // A connection the database dropped since its last use: open it again and try once more. A statement
        // the database refused on a sound connection is not tried again.
        db.Rollback();
        if (!db.Broken()) throw;
        if (!db.Healthy()) throw DbError("the database is not reachable");
        // fn starts over, so it may meet what its first run already committed before the answer
        // was lost. Its locals, the writer lock included, were released when the exception left
        // it, so it can take them again.
        return fn(db);
    }
}

std::string Store::SettingOrPut(const std::string& key, const std::string& value) {
    return With([&](Db& db) {
        const auto writer = Writer(db);
        // An existing key is left alone, so the first value stored wins, and the read that follows
        // returns that one whatever value this caller offered.
        db.Run("setting_put", {key, value});
        const auto rows = db.Run("setting_get", {key});
        if (rows.empty() || !rows[0][0]) throw DbError("the setting " + key + " was not kept");
        return *rows[0][0];
    });
}

void Store::CreatePlayer(const std::string& id, const std::string& tokenHash, std::int64_t now) {
    With([&](Db& db) {
        const auto writer = Writer(db);
        db.Run("player_new", {id, tokenHash, now});
        return 0;
    });
}

namespace {
// Nullopt when there is no row. The name is null until SetName has stored one.
std::optional<Store::Player> PlayerRow(const std::vector<Db::Row>& rows) {
    if (rows.empty() || !rows[0][0]) return std::nullopt;
    return Store::Player{*rows[0][0], rows[0][1]};
}
} // namespace

std::optional<Store::Player> Store::PlayerByTokenHash(const std::string& tokenHash) {
    return With([&](Db& db) { return PlayerRow(db.Run("player_by_token", {tokenHash})); });
}

std::optional<Store::Player> Store::PlayerById(const std::string& id) {
    return With([&](Db& db) { return PlayerRow(db.Run("player_by_id", {id})); });
}

bool Store::SetName(const std::string& id, const std::string& name, const std::string& key) {
    return With([&](Db& db) {
        const auto writer = Writer(db);
        try {
            db.Run("player_name", {id, name, key});
        } catch (const DbError&) {
            // Two players taking the same name at once: the unique key refuses the second.
            if (!db.Healthy()) throw;
            return false;
        }
        // No row changed means that another player holds the key or that the id is unknown. A
        // player's own key does not count against them, so storing it again goes through.
        return db.Changed() > 0;
    });
}

Store::Submitted Store::SubmitGame(const Game& g, const std::vector<Board>& boards) {
    return With([&](Db& db) -> Submitted {
        // Declared before tx and so released after it: on a failure the rollback happens while
        // this thread still has the writer's turn.
        auto writer = Writer(db);
        Transaction tx(db, false);
        // First the game, the player's row lock (it keeps two of their games from racing on a best) and their
        // bests on every board, in one exchange.
        std::vector<Db::Call> first = {Db::Call::BeginTransaction(),
                                       {Db::Call::Kind::Statement,
                                        "game_new",
                                        {g.id, g.player, std::int64_t{g.type}, std::int64_t{g.assisted ? 1 : 0},
                                         std::int64_t{g.score}, std::int64_t{g.largest}, std::int64_t{g.moves}, g.ended,
                                         g.flags, g.digest, g.ticket, g.record, g.received}},
                                       {Db::Call::Kind::Statement, "player_lock", {g.player}}};
        // The results in got line up with the calls: 0 begin, 1 game_new, 2 player_lock, then one
        // best_get per board from 3 on. The bests are read after the lock, so no other submission
        // of this player can change them before the commit.
        for (const Board& b : boards) {
            auto key = Key(b);
            key.push_back(g.player);
            first.push_back({Db::Call::Kind::Statement, "best_get", std::move(key)});
        }
        const auto got = db.RunAll(first);
        // The id is already stored, since game_new does nothing on a conflict. The same player and
        // digest make it a repeat, which is also what a second run by With finds after a commit
        // whose answer was lost. Bests and counts stay untouched, so a repeat is not counted
        // twice.
        if (got[1].changed == 0) {
            const auto rows = db.Run("game_owner", {g.id});
            tx.Commit();
            if (!rows.empty() && rows[0][0] == g.player && rows[0][1] == g.digest) return {Stored::Repeat, 0};
            return {Stored::TicketTaken, 0};
        }
        // The second character of the player id, read as a hex digit, picks the shard: b is 11,
        // and 11 % 4 = 3. An id of one character or none gets 0. A player keeps one shard, so
        // taking a count out meets the row it was added to.
        const std::int64_t shard = (g.player.size() > 1 ? std::stoll(g.player.substr(1, 1), nullptr, 16) : 0) % kShards;
        // Bucket counts to change, by key, applied in key order at the end: every transaction takes the
        // count rows in one order (no deadlock), and they go in the same exchange as the commit, so their
        // locks are held for the least time.
        std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t>, std::int64_t> counts;
        // Adds delta at both sizes: a score of 2500 goes to fine bucket 2500 / 16 = 156 and coarse
        // bucket 2500 / 1024 = 2. Changes to the same bucket add up in the map.
        const auto count = [&](const Board& b, std::int64_t score, std::int64_t delta) {
            counts[std::tuple(BoardCode(b), std::int64_t{b.period}, b.start, 0, score / kFine)] += delta;
            counts[std::tuple(BoardCode(b), std::int64_t{b.period}, b.start, 1, score / kCoarse)] += delta;
        };
        std::vector<Db::Call> second;
        // The place whose rank is returned: this game's, unless the player's standing best on the
        // last board is kept.
        Place ranked{g.score, g.moves, g.ended, g.id};
        for (size_t k = 0; k < boards.size(); ++k) {
            const Board& b = boards[k];
            auto row = Key(b);
            // The order matches $4 to $10 of both best_new and best_set, so one row serves either.
            row.insert(row.end(), {g.player, std::int64_t{g.score}, std::int64_t{g.moves}, g.ended,
                                   std::int64_t{g.largest}, g.id, g.flags});
            const auto& old = got[3 + k].rows;
            if (old.empty()) {
                second.push_back({Db::Call::Kind::Statement, "best_new", std::move(row)});
                count(b, g.score, 1);
                continue;
            }
            const Place was{Number(old[0][0]), Number(old[0][1]), Number(old[0][2]), old[0][3].value_or("")};
            // Higher score, then fewer moves, then the earlier end. On a full tie the standing
            // game stays; the game id is not compared.
            const bool better =
                g.score > was.score ||
                (g.score == was.score && (g.moves < was.moves || (g.moves == was.moves && g.ended < was.ended)));
            if (!better) {
                if (k + 1 == boards.size()) ranked = was;
                continue;
            }
            second.push_back({Db::Call::Kind::Statement, "best_set", std::move(row)});
            // The old score leaves its buckets and the new one enters. Going from 2500 to 2505
            // stays in fine bucket 156 and coarse bucket 2, so both deltas cancel to 0 and no
            // count row is written.
            count(b, was.score, -1);
            count(b, g.score, 1);
        }
        // Only the sum over the shards has to be right, and one shard may go below zero: the
        // schema's first fill puts all counts in shard 0, so a player of shard 3 whose best moves
        // up can leave -1 there.
        for (const auto& [key, delta] : counts)
            if (delta != 0)
                second.push_back({Db::Call::Kind::Statement,
                                  "count_add",
                                  {std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key),
                                   std::get<4>(key), std::get<3>(key) == 0 ? 0 : shard, delta}});
        second.push_back(Db::Call::CommitTransaction());
        // The player's rank on the last board, read once the game is in: in the same exchange, or, where
        // writers take turns, after this one has given up its turn.
        const bool rank = !boards.empty();
        const bool apart = writer.owns_lock();
        if (rank && !apart) second.push_back(AheadCall(boards.back(), ranked));
        auto done = db.RunAll(second);
        tx.Committed();
        if (!rank) return {Stored::New, 0};
        if (apart) {
            writer.unlock();
            // done is replaced so that the count ahead is its last result in both cases, as the
            // return needs. Other games may have gone in since the unlock, and the rank includes
            // them.
            done = db.RunAll({AheadCall(boards.back(), ranked)});
        }
        // The places ahead plus 1, so with none ahead the rank is 1.
        return {Stored::New, Number(done.back().rows.at(0).at(0)) + 1};
    });
}

std::optional<std::pair<std::string, std::string>> Store::GameOwner(const std::string& id) {
    return With([&](Db& db) -> std::optional<std::pair<std::string, std::string>> {
        const auto rows = db.Run("game_owner", {id});
        if (rows.empty()) return std::nullopt;
        return std::pair(rows[0][0].value_or(""), rows[0][1].value_or(""));
    });
}

std::optional<Store::Game> Store::GameById(const std::string& id) {
    return With([&](Db& db) -> std::optional<Game> {
        const auto rows = db.Run("game_get", {id});
        if (rows.empty()) return std::nullopt;
        // Columns are read by their position in the SELECT list of game_get, so a column put in
        // the middle there shifts the numbers here.
        const auto& r = rows[0];
        Game g;
        g.id = r[0].value_or("");
        g.player = r[1].value_or("");
        g.type = static_cast<std::int32_t>(Number(r[2]));
        g.assisted = Number(r[3]) != 0;
        g.score = static_cast<std::int32_t>(Number(r[4]));
        g.largest = static_cast<std::int32_t>(Number(r[5]));
        g.moves = static_cast<std::int32_t>(Number(r[6]));
        g.ended = Number(r[7]);
        g.flags = r[8].value_or("");
        g.digest = r[9].value_or("");
        g.ticket = r[10].value_or("");
        g.record = r[11].value_or("");
        g.received = Number(r[12]);
        return g;
    });
}

Db::Call Store::AheadCall(const Board& board, const Place& p) {
    auto params = Key(board);
    // For a score of 2500, coarse is 2 and fine is 156. The last two values are the ends of its
    // buckets: (2 + 1) * 64 = 192 as a fine bucket and (156 + 1) * 16 = 2512 as a score. The query
    // then adds coarse buckets from 3 up, fine buckets 157 to 191, rows scoring 2501 to 2511, and
    // rows at 2500 with a better tail. No entry falls into two parts.
    const std::int64_t coarse = p.score / kCoarse, fine = p.score / kFine;
    params.insert(params.end(), {p.score, p.moves, p.ended, p.game, coarse, fine, (coarse + 1) * (kCoarse / kFine),
                                 (fine + 1) * kFine});
    return {Db::Call::Kind::Statement, "ahead", std::move(params)};
}

// Ranks are not set here: callers that return entries fill them in. A player without a name keeps
// a null name.
std::vector<Store::Entry> Store::Entries(const std::vector<Db::Row>& rows) {
    std::vector<Entry> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        Entry e;
        e.player = r[0].value_or("");
        e.name = r[1];
        e.place = {Number(r[2]), Number(r[3]), Number(r[4]), r[5].value_or("")};
        e.largest = static_cast<std::int32_t>(Number(r[6]));
        e.flags = r[7].value_or("");
        out.push_back(std::move(e));
    }
    return out;
}

namespace {

// The entries after a place: the rest of its own score, then the lower scores (each asked for `limit`, the
// two together cut to it).
std::vector<Db::Call> AfterCalls(const std::vector<Db::Value>& key, const Store::Place& from, int limit) {
    auto same = key;
    same.insert(same.end(), {from.score, from.moves, from.ended, from.game, std::int64_t{limit}});
    auto lower = key;
    lower.insert(lower.end(), {from.score, std::int64_t{limit}});
    return {{Db::Call::Kind::Statement, "after_same", std::move(same)},
            {Db::Call::Kind::Statement, "after_lower", std::move(lower)}};
}

// Takes entries until the list holds limit of them and drops the rest: with a limit of 10 and 4
// already there, 6 are taken. Order is kept, so the group nearer to the place must be in first.
void Append(std::vector<Store::Entry>& to, std::vector<Store::Entry>&& more, size_t limit) {
    for (auto& e : more) {
        if (to.size() >= limit) break;
        to.push_back(std::move(e));
    }
}

} // namespace

std::vector<Store::Entry> Store::Top(const Board& board, const std::optional<Place>& after, int limit) {
    return With([&](Db& db) {
        const auto n = static_cast<size_t>(std::max(0, limit));
        if (!after) {
            // From the top: nothing is ahead of the first entry, and no entry shares a score above every score.
            auto lower = Key(board);
            // The bound is 2147483648, one above the largest 32-bit score, so the query's strict
            // less-than still lets that score in.
            lower.insert(lower.end(),
                         {std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1, std::int64_t{limit}});
            auto entries = Entries(db.Run("after_lower", lower));
            for (size_t k = 0; k < entries.size(); ++k)
                entries[k].rank = static_cast<std::int64_t>(k) + 1;
            return entries;
        }
        const auto got = db.RunAll(AfterCalls(Key(board), *after, limit));
        auto entries = Entries(got[0].rows);
        Append(entries, Entries(got[1].rows), n);
        if (!entries.empty()) {
            // Only the first entry's rank is counted; the others follow one by one, as the page
            // has no gaps. Counting from that entry rather than from the given place works even
            // when that place is no longer on the board.
            const auto ahead = db.RunAll({AheadCall(board, entries[0].place)});
            const std::int64_t first = Number(ahead[0].rows.at(0).at(0)) + 1;
            for (size_t k = 0; k < entries.size(); ++k)
                entries[k].rank = first + static_cast<std::int64_t>(k);
        }
        return entries;
    });
}

std::optional<std::vector<Store::Entry>> Store::Around(const Board& board, const std::string& player, int n) {
    return With([&](Db& db) -> std::optional<std::vector<Entry>> {
        auto key = Key(board);
        key.push_back(player);
        const auto first = db.RunAll(
            {{Db::Call::Kind::Statement, "player_by_id", {player}}, {Db::Call::Kind::Statement, "entry_of", key}});
        // An unknown player gives nullopt; a known one with no entry on this board gives an empty
        // list.
        if (first[0].rows.empty()) return std::nullopt;
        auto mine = Entries(first[1].rows);
        if (mine.empty()) return mine;
        const Place p = mine[0].place;
        auto same = Key(board);
        same.insert(same.end(), {p.score, p.moves, p.ended, p.game, std::int64_t{n}});
        auto higher = Key(board);
        higher.insert(higher.end(), {p.score, std::int64_t{n}});
        std::vector<Db::Call> calls = {{Db::Call::Kind::Statement, "before_same", std::move(same)},
                                       {Db::Call::Kind::Statement, "before_higher", std::move(higher)}};
        // The results are read by position below: 0 and 1 hold entries above, 2 and 3 entries
        // below, and 4 the count ahead.
        for (auto& c : AfterCalls(Key(board), p, n))
            calls.push_back(std::move(c));
        calls.push_back(AheadCall(board, p));
        const auto got = db.RunAll(calls);
        const auto count = static_cast<size_t>(std::max(0, n));
        auto above = Entries(got[0].rows);
        Append(above, Entries(got[1].rows), count);
        // The queries for entries above run upwards from the player, so the limit keeps the
        // nearest ones; walking them backwards puts the best first.
        std::vector<Entry> out(std::make_move_iterator(above.rbegin()), std::make_move_iterator(above.rend()));
        out.push_back(std::move(mine[0]));
        auto below = Entries(got[2].rows);
        Append(below, Entries(got[3].rows), count);
        for (auto& e : below)
            out.push_back(std::move(e));
        // Moving entries out of above leaves its size as it was. With 5 ahead and n = 3 the list
        // starts at rank 5 + 1 - 3 = 3, and the player, fourth in it, gets rank 6.
        const std::int64_t top = Number(got[4].rows.at(0).at(0)) + 1 - static_cast<std::int64_t>(above.size());
        for (size_t k = 0; k < out.size(); ++k)
            out[k].rank = top + static_cast<std::int64_t>(k);
        return out;
    });
}

std::int64_t Store::RankOf(const Board& board, const std::string& player) {
    return With([&](Db& db) -> std::int64_t {
        auto key = Key(board);
        key.push_back(player);
        const auto mine = Entries(db.Run("entry_of", key));
        // 0 stands for no entry, as ranks start at 1.
        if (mine.empty()) return 0;
        const auto ahead = db.RunAll({AheadCall(board, mine[0].place)});
        return Number(ahead[0].rows.at(0).at(0)) + 1;
    });
}
