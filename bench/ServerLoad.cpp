// Load generator for tesk-server, loopback only, bounded in count and time. For each store (SQLite, then a
// throwaway PostgreSQL) it starts a server pinned with its database to four cores, submits real verified
// games from many players through many connections, and meanwhile asks for the top 100 and around-me on a
// board that holds a million stored games. The server and its database take the first --cores of the CPUs
// this program may run on (`taskset -c 8-14` gives them 8-11), the load and the games' making the rest.
// Prints, per store:
//   submissions_per_s X p50_ms Y p99_ms Z
//   query p99_ms X (top100 p99_ms A, around p99_ms B)
// Usage: bench_server_load [--store sqlite|postgres|both] [--players N] [--games N] [--moves N]
//                          [--clients N] [--stored N] [--seconds S] [--cores N] [--verifiers N]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    int moves = 1500; // the testing player loses most games before; they average about 900 on 4x4
    int clients = 32;
    long stored = 1000000;
    int seconds = 120;
    int cores = 4;
    int verifiers = 0;     // the server's --verifiers (0: its default)
    std::vector<int> cpus; // the CPUs this program was started on
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// The CPUs this program was given, in order.
std::vector<int> OwnCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int k = 0; k < CPU_SETSIZE; ++k)
        if (CPU_ISSET(static_cast<size_t>(k), &set)) cpus.push_back(k);
    return cpus;
}

void Pin(const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int k : cpus)
        CPU_SET(static_cast<size_t>(k), &set);
    sched_setaffinity(0, sizeof set, &set);
}

std::string CpuList(const std::vector<int>& cpus) {
    std::string out;
    for (size_t k = 0; k < cpus.size(); ++k) {
        size_t run = k;
        while (run + 1 < cpus.size() && cpus[run + 1] == cpus[run] + 1)
            ++run;
        if (!out.empty()) out += ',';
        out += std::to_string(cpus[k]);
        if (run > k) {
            out += '-';
            out += std::to_string(cpus[run]);
        }
        k = run;
    }
    return out;
}

// The one-minute load average of the whole machine: other work on it shows in every figure.
double LoadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// A million games on board 4x4 of all time, written straight into the database: the board the queries run on.
// Their players' ids begin with every hex digit alike, as random ids do, and their scores spread like real
// ones; the counts the ranks read are written as the server keeps them (16 point buckets, and 1024 point ones
// in four shards by the id's first digit), so a rank reads as many rows as on a real board of a million players.
std::string SeededId(long i) {
    char id[32];
    std::snprintf(id, sizeof id, "p%lx%023lx", static_cast<unsigned long>(i % 16), static_cast<unsigned long>(i));
    return id;
}

const char* kSeedSql = R"(
INSERT INTO players (id, token_hash, created)
  SELECT 'p' || to_hex(i % 16) || lpad(to_hex(i), 23, '0'), 'seeded' || i, 0 FROM generate_series(1, $N) AS i;
INSERT INTO games (id, player, type, assisted, score, largest, moves, ended, flags, digest, ticket, record, received)
  SELECT 't' || lpad(to_hex(i), 32, '0'), 'p' || to_hex(i % 16) || lpad(to_hex(i), 23, '0'), 0, 0,
         (i::bigint * 7919) % 60000, 1024, 500 + (i::bigint * 31) % 1500, 1700000000000000 + i, '', '', '{}', '{}', 0
  FROM generate_series(1, $N) AS i;
INSERT INTO best (board, period, start, player, score, moves, ended, largest, game, flags)
  SELECT 0, 2, 0, player, score, moves, ended, largest, g.id, '' FROM games g WHERE g.record = '{}';
INSERT INTO best_count (board, period, start, level, bucket, shard, n)
  SELECT 0, 2, 0, 0, (i::bigint * 7919) % 60000 / 16, 0, COUNT(*) FROM generate_series(1, $N) AS i GROUP BY 5
  ON CONFLICT (board, period, start, level, bucket, shard) DO UPDATE SET n = best_count.n + excluded.n;
INSERT INTO best_count (board, period, start, level, bucket, shard, n)
  SELECT 0, 2, 0, 1, (i::bigint * 7919) % 60000 / 1024, i % 4, COUNT(*) FROM generate_series(1, $N) AS i
  GROUP BY 5, 6 ON CONFLICT (board, period, start, level, bucket, shard) DO UPDATE SET n = best_count.n + excluded.n;
)";

std::string SqliteSeed(long n) {
    // SQLite has no generate_series by default: a recursive count, and hex by printf.
    const std::string count =
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + std::to_string(n) + ") ";
    const auto tally = [](const char* level, const char* size, const char* shard) {
        std::string t = "INSERT INTO best_count SELECT 0, 2, 0, ";
        t += level;
        t += ", (i * 7919) % 60000 / ";
        t += size;
        t += ", ";
        t += shard;
        t += ", COUNT(*) FROM c GROUP BY 5, 6 ON CONFLICT (board, period, start, level, bucket, shard) "
             "DO UPDATE SET n = best_count.n + excluded.n;";
        return t;
    };
    const std::string fine = tally("0", "16", "0"), coarse = tally("1", "1024", "i % 4");
    return count +
           "INSERT INTO players (id, token_hash, created) SELECT printf('p%x%023x', i % 16, i), 'seeded' || i, 0 "
           "FROM c;" +
           count +
           "INSERT INTO games SELECT printf('t%032x', i), printf('p%x%023x', i % 16, i), 0, 0, (i * 7919) % 60000, "
           "1024, 500 + (i * 31) % 1500, 1700000000000000 + i, '', '', '{}', '{}', 0 FROM c;"
           "INSERT INTO best SELECT 0, 2, 0, player, score, moves, ended, largest, id, '' FROM games WHERE record = "
           "'{}';" +
           count + fine + count + coarse;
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
        PGresult* r = PQexec(c, ("BEGIN;" + sql + "COMMIT;").c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) std::cerr << "seeding: " << PQerrorMessage(c) << "\n";
        PQclear(r);
        // A board that has stood a while has been vacuumed: its pages are marked all-visible, so counts read
        // the index alone (autovacuum does the same on a live database).
        r = PQexec(c, "VACUUM ANALYZE");
        if (PQresultStatus(r) != PGRES_COMMAND_OK) std::cerr << "vacuum: " << PQerrorMessage(c) << "\n";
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
    std::string body; // what is sent, written before the clock starts
};

void Run(const Options& o, const std::string& name, const std::string& binary) {
    const std::vector<int>& own = o.cpus;
    const size_t serving = std::min(own.size(), static_cast<size_t>(o.cores));
    const std::vector<int> serverCpus(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(serving));
    std::vector<int> loadCpus(own.begin() + static_cast<std::ptrdiff_t>(serving), own.end());
    if (loadCpus.empty()) {
        std::fprintf(stderr, "  no CPU left for the load: it shares the server's\n");
        loadCpus = serverCpus;
    }
    std::cout << "== " << name << " (server and database on CPUs " << CpuList(serverCpus) << ", load on "
              << CpuList(loadCpus) << ", load average " << LoadAverage() << ")" << std::endl;
    std::unique_ptr<PgCluster> pg;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tesk-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The server and its database get the first cores; the load and the games' making get the rest.
    Pin(serverCpus);
    std::string url = "sqlite:" + (dir / "load.db").string();
    if (name == "postgres") {
        pg = std::make_unique<PgCluster>();
        url = pg->Url();
    }
    const std::vector<std::string> args = {"--db", url, "--threads", std::to_string(o.clients + 8), "--address-rate",
                                           "0", "--player-rate", "0", "--signup-rate", "0", "--verifiers",
                                           std::to_string(o.verifiers),
                                           // Every client of the load is this one address.
                                           "--address-connections", "0"};
    auto server = std::make_unique<ServerProcess>(binary, args);
    Pin(loadCpus);
    Seed(url, o.stored);

    // Players and their tickets, then the games played on them, made ahead on the load's cores.
    ServiceClient c(server->Port());
    std::vector<ServiceClient::Player> players;
    for (int k = 0; k < o.players; ++k)
        players.push_back(c.NewPlayer());
    // Game k is player k % players's: the players take turns, as a thousand players sending at once do, rather
    // than one player's games queueing on their own row.
    std::vector<Game> games(static_cast<size_t>(o.games));
    for (int p = 0; p < o.players && p < o.games; ++p) {
        const int count = (o.games - p + o.players - 1) / o.players;
        int k = p;
        for (int from = 0; from < count; from += 16)
            for (const auto& t : c.Tickets(players[static_cast<size_t>(p)], 0, std::min(16, count - from))) {
                games[static_cast<size_t>(k)] = {players[static_cast<size_t>(p)], t, {}, {}};
                k += o.players;
            }
    }
    {
        std::atomic<size_t> next{0};
        std::vector<std::thread> makers;
        for (size_t t = 0; t < loadCpus.size(); ++t)
            makers.emplace_back([&] {
                for (size_t k; (k = next++) < games.size();) {
                    games[k].record = RankedPlayer::Play(games[k].ticket, o.moves, k);
                    games[k].body = json{{"ticket", games[k].ticket}, {"record", games[k].record}}.dump();
                }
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
                const auto a = client.Send("POST", "/v1/games", games[k].body, games[k].player.token);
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
                const std::string id =
                    SeededId(static_cast<long>((x >> 33) % static_cast<std::uint64_t>(std::max(1L, o.stored)) + 1));
                t0 = Clock::now();
                client.Get("/v1/leaderboards/0/around/" + id + "?n=5&period=all");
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
    std::fprintf(stderr, "  %zu submitted in %.1f s, %d refused; %zu + %zu queries; load average %.2f\n",
                 submitMs.size(), seconds, refused.load(), topMs.size(), aroundMs.size(), LoadAverage());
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
    o.cpus = OwnCpus();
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
        else if (a == "--verifiers")
            o.verifiers = std::clamp(std::stoi(v), 0, 256);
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
