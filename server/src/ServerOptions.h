#pragma once
// What `tesk-server` is started with.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string db;               // sqlite:PATH or postgresql://...; empty for the default file in the data folder
    int threads = 8;              // request threads, and database connections
    int verifiers = 0;            // games checked and stored at once (0: two for each CPU the server may use)
    double addressRate = 50;      // requests a second from one address (0: no limit)
    double playerRate = 10;       // authenticated requests a second from one player (0: no limit)
    double signupRate = 0.2;      // new players a second from one address (0: no limit)
    std::int64_t ticketDays = 30; // how long a ticket may wait for its game
    int timeoutSeconds = 10;      // for a request to arrive whole, and for each write of an answer
    int addressConnections = -1;  // connections one address may hold at once (0: no cap; -1: half the threads)
    // Origins of the pages a browser may let use the service (the web build's page), exact; none by default.
    std::vector<std::string> allowOrigins;
    // Microseconds added to the system clock: TESK_SERVER_NOW (seconds since 1970) sets the server's clock,
    // for tests of expiry and of past periods.
    std::int64_t clockOffset = 0;

    // Reads the command line; nullopt with the message (usage or the fault) in `message`; `help` is set
    // when --help was asked for.
    static std::optional<ServerOptions> Parse(const std::vector<std::string>& args, std::string& message, bool& help);
    // The default database: sqlite: and $XDG_DATA_HOME/tesk-server/leaderboard.db (else ~/.local/share/...).
    static std::string DefaultDb();
};
