/*
 * Turns the program's arguments into a CommandLine, or into one message that says why they were
 * refused. ParseCommandLine walks the arguments once from left to right, hands numbers and sizes
 * to two small parsers, and checks rules between options only when the walk is over. It does not
 * look at the disk; CheckPaths does that afterwards, on the result of a successful parse. The
 * caller prints the messages and chooses the exit code.
 */
#include "app/CommandLine.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "engine/platform/Catalog.h"
#include "engine/platform/HttpClient.h"

namespace {

// Takes plain decimal digits and nothing else, up to and including max. Trust out only when this
// returns true: with max 16384, "20000" is refused but has already put 20000 in out.
bool ParseUnsigned(const std::string& s, unsigned long long max, unsigned long long& out) {
    if (s.empty() || s[0] == '+' || s[0] == '-') return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // Three tests in one: ec catches text without a leading digit and numbers too big for the
    // type, p == end catches leftovers ("12x" stops at the x), and the last keeps the caller's
    // limit.
    return ec == std::errc() && p == end && out <= max;
}

// "WxH" with both sides from 64 to 16384 pixels.
bool ParseWindowSize(const std::string& s, int& w, int& h) {
    // Splits at the first x, so "540x960" gives "540" and "960". "1x2x3" leaves "2x3" for the
    // height, which ParseUnsigned refuses, as it does the empty half of "x960".
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    unsigned long long a = 0, b = 0;
    if (!ParseUnsigned(s.substr(0, x), 16384, a) || !ParseUnsigned(s.substr(x + 1), 16384, b)) return false;
    if (a < 64 || b < 64) return false;
    // Both sides are written only once both have passed, so a refused size leaves the caller's
    // width and height as they were.
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

} // namespace

// One string literal, so the pointer stays good for the whole run and nobody frees it. The ranges
// in the text are written by hand: a limit changed in ParseCommandLine, such as the 3 for --type,
// must be changed here too.
const char* UsageText() {
    return "usage: tesk [--data-dir DIR] [--window WxH] [--fullscreen] [--seed N] [--lang CODE] [--headless]\n"
           "            [--script FILE] [--autoplay N [--type 0..3] [--rules]] [--server URL]\n"
           "            [--version] [--help]\n"
           "       tesk [--data-dir DIR] --export-stats FILE.csv | --export-game N FILE\n"
           "       tesk --replay FILE\n"
           "\n"
           "  --data-dir DIR   keep the saved game in DIR (default: the per-user data folder)\n"
           "  --window WxH     window size in pixels (default 540x960)\n"
           "  --fullscreen     start in full screen (F11 toggles)\n"
           "  --seed N         seed the random generator, for repeatable runs\n"
           "  --lang CODE      speak this language for the run: en, fr, de, es, it, nl, pt, pl, el,\n"
           "                   hu, bg, ro, cs, sh (default: the one chosen in the settings, else the\n"
           "                   system's)\n"
           "  --headless       no window and no sound; runs as fast as the machine allows\n"
           "  --script FILE    feed the game the commands in FILE (wait, click, tap, swipe, key,\n"
           "                   shot, dump, quit), one per line\n"
           "  --export-stats FILE.csv  write every recorded game to FILE.csv, one row a game\n"
           "  --export-game N FILE     write recorded game N (its number in the CSV) to FILE\n"
           "  --replay FILE    replay an exported game through the rules and print its score\n"
           "  --autoplay N     the hint plays N games through the game (with --headless: as fast as\n"
           "                   it can), one line a game, then a summary\n"
           "  --type T         board type for --autoplay: 0 4x4 (default), 1 5x5, 2 6x6, 3 8x8\n"
           "  --rules          --autoplay on the rules alone, without the screens (much faster)\n"
           "  --server URL     send finished games to the online leaderboard at URL (http://HOST:PORT)\n"
           "                   for this run; TESK_SERVER does the same. Without either, and with the\n"
           "                   settings' Online switch off, nothing leaves the machine\n"
           "  --version        print the version and exit\n"
           "  --help           print this text and exit\n"
           "\n"
           "Play: swipe with the mouse or use the arrow keys / WASD. Escape goes back.\n";
}

// Stops at the first bad argument with error set. An option given twice keeps its last value, so
// "--seed 1 --seed 2" runs with 2. --help and --version only set a flag and the walk goes on, so a
// bad option after them is still reported.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    // Needed because autoplayType is 0 by default: its value alone cannot tell "--type 0" from no
    // --type.
    bool typeGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i on to the value, so the loop's own ++i then lands on the next option. The next
        // argument is taken as it stands, even with a leading dash: "--seed -5" reaches
        // ParseUnsigned and is refused there.
        const auto value = [&](const char* flag) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(flag) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--help" || a == "-h") {
            cl.showHelp = true;
        } else if (a == "--version") {
            cl.showVersion = true;
        } else if (a == "--headless") {
            cl.config.headless = true;
        } else if (a == "--fullscreen") {
            cl.config.fullscreen = true;
        } else if (a == "--data-dir") {
            const auto* v = value("--data-dir");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--data-dir needs a folder";
                return std::nullopt;
            }
            cl.config.dataDir = *v;
        } else if (a == "--script") {
            const auto* v = value("--script");
            if (!v) return std::nullopt;
            cl.config.scriptPath = *v;
        } else if (a == "--window") {
            const auto* v = value("--window");
            if (!v) return std::nullopt;
            if (!ParseWindowSize(*v, cl.config.width, cl.config.height)) {
                error = "--window wants WIDTHxHEIGHT in pixels, each 64 to 16384 (got '" + *v + "')";
                return std::nullopt;
            }
        } else if (a == "--replay" || a == "--export-stats") {
            // a is a reference to the option's own string, so it still names the option after
            // value() has moved i; the message and the choice of field below rely on that.
            const auto* v = value(a.c_str());
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = a + " needs a file";
                return std::nullopt;
            }
            (a == "--replay" ? cl.replayPath : cl.exportStatsPath) = *v;
        } else if (a == "--export-game") {
            // This option takes two values, so value() runs twice: for "--export-game 7 out" at i
            // = 0, i goes to 1, then 2, and the loop moves on to 3.
            const auto* n = value("--export-game");
            if (!n) return std::nullopt;
            unsigned long long id = 0;
            // The limit is the largest signed 64-bit number, so the cast to std::int64_t below
            // cannot turn negative.
            if (!ParseUnsigned(*n, 0x7FFFFFFFFFFFFFFFull, id) || id == 0) {
                error = "--export-game wants a game number from 1 up (got '" + *n + "')";
                return std::nullopt;
            }
            const auto* v = value("--export-game N");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--export-game N needs a file";
                return std::nullopt;
            }
            cl.exportGameId = static_cast<std::int64_t>(id);
            cl.exportGamePath = *v;
        } else if (a == "--server") {
            const auto* v = value("--server");
            if (!v) return std::nullopt;
            if (!eng::HttpClient::IsServiceUrl(*v)) {
                error = "--server wants the leaderboard's address, http://HOST:PORT (got '" + *v + "')";
                return std::nullopt;
            }
            cl.server = *v;
        } else if (a == "--lang") {
            const auto* v = value("--lang");
            if (!v) return std::nullopt;
            // The same list decides the check and fills the error message, so the two cannot
            // disagree.
            const std::vector<std::string> known = eng::Catalog::Languages();
            if (std::find(known.begin(), known.end(), *v) == known.end()) {
                error = "--lang wants one of";
                for (const std::string& code : known)
                    error += " " + code;
                error += " (got '" + *v + "')";
                return std::nullopt;
            }
            cl.config.language = *v;
        } else if (a == "--seed") {
            const auto* v = value("--seed");
            if (!v) return std::nullopt;
            unsigned long long n = 0;
            // The limit is the largest 32-bit value, so the cast below loses nothing; 0 is a valid
            // seed.
            if (!ParseUnsigned(*v, 0xFFFFFFFFull, n)) {
                error = "--seed wants a whole number from 0 to 4294967295 (got '" + *v + "')";
                return std::nullopt;
            }
            cl.config.seed = static_cast<std::uint32_t>(n);
        } else if (a == "--autoplay") {
            const auto* v = value("--autoplay");
            if (!v) return std::nullopt;
            unsigned long long n = 0;
            // 0 is refused because autoplayGames == 0 means no autoplay, both in the checks after
            // the loop and in main.
            if (!ParseUnsigned(*v, 1000000, n) || n == 0) {
                error = "--autoplay wants a number of games from 1 to 1000000 (got '" + *v + "')";
                return std::nullopt;
            }
            cl.autoplayGames = static_cast<int>(n);
        } else if (a == "--type") {
            const auto* v = value("--type");
            if (!v) return std::nullopt;
            unsigned long long n = 0;
            if (!ParseUnsigned(*v, 3, n)) {
                error = "--type wants a board type from 0 to 3 (got '" + *v + "')";
                return std::nullopt;
            }
            cl.autoplayType = static_cast<int>(n);
            typeGiven = true;
        } else if (a == "--rules") {
            cl.autoplayRules = true;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // Checked after the loop so that order does not matter: "--type 2 --autoplay 5" is fine. With
    // both --type and --rules but no --autoplay, the message names --type.
    if ((typeGiven || cl.autoplayRules) && cl.autoplayGames == 0) {
        error = std::string(typeGiven ? "--type" : "--rules") + " goes with --autoplay N";
        return std::nullopt;
    }
    // main runs either a script or autoplay and returns, so one of the two would be silently
    // skipped.
    if (cl.autoplayGames > 0 && !cl.config.scriptPath.empty()) {
        error = "--autoplay and --script cannot run together";
        return std::nullopt;
    }
    return cl;
}

bool CheckPaths(const CommandLine& cl, std::string& error) {
    const std::string& dir = cl.config.dataDir;
    // An empty folder means the per-user default, and "-" and ":memory:" stand for no folder at
    // all, so there is no path to look at.
    if (!dir.empty() && dir != "-" && dir != ":memory:") {
        // A folder that is not there yet is made when the store opens; anything else there is refused.
        struct stat st {};
        if (stat(dir.c_str(), &st) != 0) {
            // Only a missing path passes. Other failures, such as a parent that is a file or may
            // not be searched, are reported with the system's reason.
            if (errno == ENOENT) return true;
            error = "--data-dir " + dir + ": " + std::strerror(errno);
            return false;
        }
        // stat follows links, so a link to a folder is accepted as a folder.
        if (!S_ISDIR(st.st_mode)) {
            error = "--data-dir " + dir + ": this is not a folder";
            return false;
        }
    }
    return true;
}
