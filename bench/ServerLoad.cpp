// Load generator for tesk-server, loopback only, bounded in count and time. For each store (SQLite, then a
// throwaway PostgreSQL) it starts a server pinned with its database to four cores, submits real verified
// games from many players through many connections, and meanwhile asks for the top 100 and around-me on a
// board that holds a million stored games. Prints, per store:
//   submissions_per_s X p50_ms Y p99_ms Z
//   query p99_ms X (top100 p99_ms A, around p99_ms B)
// Usage: bench_server_load [--store sqlite|postgres|both] [--players N] [--games N] [--moves N]
//                          [--clients N] [--stored N] [--seconds S] [--cores N]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "PgCluster.h"
#include "RankedPlayer.h"
#include "ServerProcess.h"
#include "ServiceClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

struct Options {
    std::string store = "both";
    int players = 1000;
    int games = 8000;
    int moves = 1000;
    int clients = 32;
    long stored = 1000000;
    int seconds = 120;
    int cores = 4;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void Pin(int from, int count) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int k = from; k < from + count; ++k)
        CPU_SET(static_cast<size_t>(k), &set);
    sched_setaffinity(0, sizeof set, &set);
}

// A million games on board 4x4 of all time, written straight into the database: the board the queries run on.
// Their players have ids from p000...1 up; their scores spread like real ones.
const char* kSeedSql = R"(
INSERT INTO players (id, token_hash, created)
  SELECT 'p' || lpad(to_hex(i), 24, '0'), 'seeded' || i, 0 FROM generate_series(1, $N) AS i;
INSERT INTO games (id, player, type, assisted, score, largest, moves, ended, flags, digest, ticket, record, received)
  SELECT 't' || lpad(to_hex(i), 32, '0'), 'p' || lpad(to_hex(i), 24, '0'), 0, 0, (i::bigint * 7919) % 60000, 1024,
         500 + (i::bigint * 31) % 1500, 1700000000000000 + i, '', '', '{}', '{}', 0 FROM generate_series(1, $N) AS i;
INSERT INTO best (board, period, start, player, score, moves, ended, largest, game, flags)
  SELECT 0, 2, 0, player, score, moves, ended, largest, g.id, '' FROM games g WHERE g.record = '{}';
INSERT INTO best_tally (board, period, start, bucket, shard, n)
  SELECT 0, 2, 0, score / 128, 0, COUNT(*) FROM games WHERE record = '{}' GROUP BY score / 128
  ON CONFLICT (board, period, start, bucket, shard) DO UPDATE SET n = best_tally.n + excluded.n;
)";

std::string SqliteSeed(long n) {
    // SQLite has no generate_series by default: a recursive count, and hex by printf.
    return "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + std::to_string(n) +
           ") INSERT INTO players (id, token_hash, created) SELECT printf('p%024x', i), 'seeded' || i, 0 FROM c;"
           "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
           std::to_string(n) +
           ") INSERT INTO games SELECT printf('t%032x', i), printf('p%024x', i), 0, 0, (i * 7919) % 60000, 1024, "
           "500 + (i * 31) % 1500, 1700000000000000 + i, '', '', '{}', '{}', 0 FROM c;"
           "INSERT INTO best SELECT 0, 2, 0, player, score, moves, ended, largest, id, '' FROM games WHERE record = "
           "'{}';"
           "INSERT INTO best_tally SELECT 0, 2, 0, score / 128, 0, COUNT(*) FROM games WHERE record = '{}' "
           "GROUP BY score / 128 ON CONFLICT (board, period, start, bucket, shard) DO UPDATE SET n = best_tally.n + "
           "excluded.n;";
}

void Seed(const std::string& url, long n) {
    if (n <= 0) return;
    const auto start = Clock::now();
    if (url.rfind("sqlite:", 0) == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(url.substr(7).c_str(), &db);
        char* error = nullptr;
        if (sqlite3_exec(db, ("BEGIN;" + SqliteSeed(n) + "COMMIT;").c_str(), nullptr, nullptr, &error) != SQLITE_OK)
            std::cerr << "seeding: " << (error ? error : "?") << "\n";
        sqlite3_free(error);
        sqlite3_close(db);
    } else {
        PGconn* c = PQconnectdb(url.c_str());
        std::string sql = kSeedSql;
        for (size_t at; (at = sql.find("$N")) != std::string::npos;)
            sql.replace(at, 2, std::to_string(n));
        PGresult* r = PQexec(c, ("BEGIN;" + sql + "COMMIT; ANALYZE;").c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) std::cerr << "seeding: " << PQerrorMessage(c) << "\n";
        PQclear(r);
        PQfinish(c);
    }
    std::fprintf(stderr, "  seeded %ld stored games in %.1f s\n", n,
                 std::chrono::duration<double>(Clock::now() - start).count());
}

struct Game {
    ServiceClient::Player player;
    json ticket;
    json record;
};

void Run(const Options& o, const std::string& name, const std::string& binary) {
    std::cout << "== " << name << "\n";
    std::unique_ptr<PgCluster> pg;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tesk-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The server and its database get the first cores; the load and the games' making get the rest.
    Pin(0, o.cores);
    std::string url = "sqlite:" + (dir / "load.db").string();
    if (name == "postgres") {
        pg = std::make_unique<PgCluster>();
        url = pg->Url();
    }
    const std::vector<std::string> args = {"--db",           url, "--threads",     std::to_string(o.clients + 8),
                                           "--address-rate", "0", "--player-rate", "0",
                                           "--signup-rate",  "0"};
    auto server = std::make_unique<ServerProcess>(binary, args);
    Pin(o.cores, static_cast<int>(std::thread::hardware_concurrency()) - o.cores);
    Seed(url, o.stored);

    // Players and their tickets, then the games played on them, made ahead on the load's cores.
    ServiceClient c(server->Port());
    std::vector<ServiceClient::Player> players;
    for (int k = 0; k < o.players; ++k)
        players.push_back(c.NewPlayer());
    std::vector<Game> games(static_cast<size_t>(o.games));
    const int perPlayer = (o.games + o.players - 1) / o.players;
    for (int k = 0, made = 0; made < o.games; ++k)
        for (const auto& t : c.Tickets(players[static_cast<size_t>(k)], 0, std::min(perPlayer, o.games - made)))
            games[static_cast<size_t>(made++)] = {players[static_cast<size_t>(k)], t, {}};
    {
        std::atomic<size_t> next{0};
        std::vector<std::thread> makers;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency() - static_cast<unsigned>(o.cores));
             ++t)
            makers.emplace_back([&] {
                for (size_t k; (k = next++) < games.size();)
                    games[k].record = RankedPlayer::Play(games[k].ticket, o.moves, k);
            });
        for (auto& t : makers)
            t.join();
    }
    double moves = 0;
    for (const auto& g : games)
        moves += g.record["moves"].get<double>();
    std::fprintf(stderr, "  %zu games of %.0f moves on average from %d players\n", games.size(),
                 moves / static_cast<double>(games.size()), o.players);

    // Submissions through many connections, with top-100 and around-me queries running beside them.
    const auto deadline = Clock::now() + std::chrono::seconds(o.seconds);
    std::atomic<size_t> next{0};
    std::atomic<bool> done{false};
    std::atomic<int> refused{0};
    std::mutex mutex;
    std::vector<double> submitMs, topMs, aroundMs;
    std::vector<std::thread> threads;
    // Every connection opened before the clock starts: what is timed is the sending.
    std::vector<ServiceClient> clients;
    for (int t = 0; t < o.clients + 2; ++t) {
        clients.emplace_back(server->Port(), 30);
        clients.back().Get("/v1/health");
    }
    const auto start = Clock::now();
    for (int t = 0; t < o.clients; ++t)
        threads.emplace_back([&, t] {
            ServiceClient& client = clients[static_cast<size_t>(t)];
            std::vector<double> mine;
            for (size_t k; (k = next++) < games.size() && Clock::now() < deadline;) {
                const auto t0 = Clock::now();
                const auto a = client.Submit(games[k].player, games[k].ticket, games[k].record);
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (a.status != 201 && refused++ < 3)
                    std::fprintf(stderr, "  refused: %d %s\n", a.status, a.body.dump().c_str());
            }
            std::lock_guard lock(mutex);
            submitMs.insert(submitMs.end(), mine.begin(), mine.end());
        });
    std::vector<std::thread> askers;
    for (int t = 0; t < 2; ++t)
        askers.emplace_back([&, t] {
            ServiceClient& client = clients[static_cast<size_t>(o.clients + t)];
            std::vector<double> tops, arounds;
            std::uint64_t x = 12345u + static_cast<unsigned>(t);
            while (!done) {
                auto t0 = Clock::now();
                client.Get("/v1/leaderboards/0?period=all&limit=100");
                tops.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                x = x * 6364136223846793005ull + 1;
                char id[32];
                std::snprintf(
                    id, sizeof id, "p%024lx",
                    static_cast<unsigned long>((x >> 33) % static_cast<std::uint64_t>(std::max(1L, o.stored)) + 1));
                t0 = Clock::now();
                client.Get(std::string("/v1/leaderboards/0/around/") + id + "?n=5&period=all");
                arounds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            std::lock_guard lock(mutex);
            topMs.insert(topMs.end(), tops.begin(), tops.end());
            aroundMs.insert(aroundMs.end(), arounds.begin(), arounds.end());
        });
    for (auto& t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    done = true;
    for (auto& t : askers)
        t.join();
    std::fprintf(stderr, "  %zu submitted in %.1f s, %d refused; %zu + %zu queries\n", submitMs.size(), seconds,
                 refused.load(), topMs.size(), aroundMs.size());
    std::printf("submissions_per_s %.0f p50_ms %.2f p99_ms %.2f\n", static_cast<double>(submitMs.size()) / seconds,
                Percentile(submitMs, 0.5), Percentile(submitMs, 0.99));
    std::vector<double> all = topMs;
    all.insert(all.end(), aroundMs.begin(), aroundMs.end());
    std::printf("query p99_ms %.2f (top100 p99_ms %.2f, around p99_ms %.2f)\n", Percentile(all, 0.99),
                Percentile(topMs, 0.99), Percentile(aroundMs, 0.99));
    std::fflush(stdout);
    server->Stop();
    server.reset();
    pg.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string a = argv[k], v = argv[k + 1];
        if (a == "--store")
            o.store = v;
        else if (a == "--players")
            o.players = std::max(1, std::stoi(v));
        else if (a == "--games")
            o.games = std::clamp(std::stoi(v), 1, 200000);
        else if (a == "--moves")
            o.moves = std::clamp(std::stoi(v), 1, 100000);
        else if (a == "--clients")
            o.clients = std::clamp(std::stoi(v), 1, 256);
        else if (a == "--stored")
            o.stored = std::clamp(std::stol(v), 0L, 5000000L);
        else if (a == "--seconds")
            o.seconds = std::clamp(std::stoi(v), 1, 600);
        else if (a == "--cores")
            o.cores = std::clamp(std::stoi(v), 1, 64);
        else {
            std::cerr << "unknown option " << a << "\n";
            return 2;
        }
    }
    const std::string binary =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "server" / "tesk-server")
            .string();
    for (const char* name : {"sqlite", "postgres"})
        if (o.store == "both" || o.store == name) Run(o, name, binary);
    return 0;
}
