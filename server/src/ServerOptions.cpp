/*
 * Turns the command line and a few environment variables into one set of options, or into a
 * message and no options. Parse walks the arguments as option and value pairs, has Number or
 * Origins check the values that have a fixed form, and stops at the first fault. Defaults that
 * depend on other options or on the environment are filled in after the loop, when those values
 * are final.
 */
#include "ServerOptions.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>

#include "Cors.h"

namespace {

// The defaults quoted here are plain text, so a default changed in the struct or in Parse has to
// be changed here too.
constexpr const char* kUsage =
    "usage: tesk-server [--port N] [--host ADDRESS] [--db URL] [--threads N] [--verifiers N]\n"
    "                   [--address-rate R] [--player-rate R] [--signup-rate R] [--ticket-days D] [--timeout S]\n"
    "                   [--address-connections N] [--allow-origin ORIGIN[,ORIGIN...]]\n"
    "\n"
    "  --port N          port to serve on (default 8080; 0 picks a free one)\n"
    "  --host ADDRESS    address to serve on (default 127.0.0.1)\n"
    "  --db URL          sqlite:PATH or postgresql://... (default sqlite: in $XDG_DATA_HOME/tesk-server/)\n"
    "  --threads N       request threads and database connections (default 8)\n"
    "  --verifiers N     games replayed and stored at once; other requests never wait for them\n"
    "                    (default 0: two for each CPU the server may run on)\n"
    "  --address-rate R  requests a second one address may make (default 50; 0 for no limit)\n"
    "  --player-rate R   signed-in requests a second one player may make (default 10; 0 for no limit)\n"
    "  --signup-rate R   new players a second one address may make (default 0.2; 0 for no limit)\n"
    "  --ticket-days D   days a ticket stays good for (default 30)\n"
    "  --timeout S       seconds a request may take to arrive whole, headers and body, counted from its\n"
    "                    first byte (the connection is closed after), and the most one write of an\n"
    "                    answer may wait (default 10)\n"
    "  --address-connections N\n"
    "                    connections one client address (an IPv6 /64) may hold at once; more are\n"
    "                    answered 429 (default: half of --threads, at least 2; 0 for no cap, as behind\n"
    "                    a proxy that connects for every client)\n"
    "  --allow-origin O  lets the game's page served from origin O (https://host[:port]) use the service\n"
    "                    from a browser; a comma-separated list, or the option again, for several (default none)\n";

// The whole text must be one number in lo..hi: from_chars skips no leading blanks and the end
// check refuses 80x. On false, out keeps its old value. T is deduced from lo, hi and out together,
// so a 64-bit field with plain int bounds has to name T.
template <class T> bool Number(const std::string& text, T lo, T hi, T& out) {
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Appends the origins of a comma-separated list; false when one is not an origin.
bool Origins(const std::string& list, std::vector<std::string>& out) {
    // The list a,b gives a, then b; a doubled or trailing comma hands an empty piece to IsOrigin.
    // Origins before a refused one stay in out, but Parse then returns no options at all.
    size_t from = 0;
    while (true) {
        const size_t comma = list.find(',', from);
        const std::string origin = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!Cors::IsOrigin(origin)) return false;
        out.push_back(origin);
        if (comma == std::string::npos) return true;
        from = comma + 1;
    }
}

} // namespace

std::string ServerOptions::DefaultDb() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    // A relative XDG_DATA_HOME is passed over, as the XDG rules ask. With HOME=/srv/tesk the
    // result is sqlite:/srv/tesk/.local/share/tesk-server/leaderboard.db; with neither variable
    // usable the file lies under the working directory.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        base = ".";
    }
    return "sqlite:" + base + "/tesk-server/leaderboard.db";
}

std::optional<ServerOptions> ServerOptions::Parse(const std::vector<std::string>& args, std::string& message,
                                                  bool& help) {
    ServerOptions o;
    help = false;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        // Help is looked for only where an option is expected: in --host --help the second word is
        // the host.
        if (a == "--help" || a == "-h") {
            help = true;
            message = kUsage;
            return std::nullopt;
        }
        // The last argument has nothing after it: a final --port needs a value, a final foo is an
        // unknown argument.
        if (k + 1 >= args.size()) {
            message =
                "tesk-server: " + a + (a.rfind("--", 0) == 0 ? " needs a value\n" : ": unknown argument\n") + kUsage;
            return std::nullopt;
        }
        // Moves k past the value, so the loop goes on at the next option. An option given twice
        // keeps its last value, except --allow-origin, which adds to the list.
        const std::string& v = args[++k];
        bool ok = true;
        if (a == "--port")
            ok = Number(v, 0, 65535, o.port);
        else if (a == "--host")
            o.host = v;
        else if (a == "--db")
            o.db = v;
        else if (a == "--threads")
            ok = Number(v, 1, 256, o.threads);
        else if (a == "--verifiers")
            ok = Number(v, 0, 256, o.verifiers);
        else if (a == "--address-rate")
            ok = Number(v, 0.0, 1e9, o.addressRate);
        else if (a == "--player-rate")
            ok = Number(v, 0.0, 1e9, o.playerRate);
        else if (a == "--signup-rate")
            ok = Number(v, 0.0, 1e9, o.signupRate);
        else if (a == "--ticket-days")
            ok = Number<std::int64_t>(v, 1, 3650, o.ticketDays);
        else if (a == "--timeout")
            ok = Number(v, 1, 3600, o.timeoutSeconds);
        else if (a == "--address-connections")
            ok = Number(v, 0, 65536, o.addressConnections);
        else if (a == "--allow-origin")
            ok = Origins(v, o.allowOrigins);
        else {
            message = "tesk-server: unknown argument " + a + "\n" + kUsage;
            return std::nullopt;
        }
        if (!ok) {
            message = "tesk-server: " + a + " does not take '" + v + "'\n" + kUsage;
            return std::nullopt;
        }
    }
    if (o.db.empty()) o.db = DefaultDb();
    // One address keeps the other half of the threads free for everyone else.
    if (o.addressConnections < 0) o.addressConnections = std::max(2, o.threads / 2);
    if (const char* now = std::getenv("TESK_SERVER_NOW"); now && *now) {
        std::int64_t seconds = 0;
        if (!Number<std::int64_t>(now, 0, 253402300799, seconds)) {
            message = "tesk-server: TESK_SERVER_NOW is not a time in seconds since 1970\n";
            return std::nullopt;
        }
        using namespace std::chrono;
        // The offset is fixed once, so the shifted clock keeps running from the given time. With
        // TESK_SERVER_NOW=1000 at system time 1700000000 s it is -1699999000 s, held in
        // microseconds.
        o.clockOffset = seconds * 1000000 - duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
    return o;
}
