/*
 * Turns a game into JSON text and back, and packs its moves into a log of two characters each. The
 * two readers, one for text and one for a parsed value, gather the move times in their own way and
 * then meet in Read, which checks the fields and fills the record. Read checks the length of the
 * log alone; its characters are checked when StepAt decodes them, one move at a time. Failures
 * come back as nullopt with the reason in error.
 */
#include "rules/GameRecord.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json; // written in the record's own key order
using Parsed = nlohmann::json;       // read: the order of keys does not matter

// URL-safe base-64 digits: a log pastes into a mail or a URL unchanged.
constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The position in kDigits is the value, 0 to 63, so reordering the alphabet would change the
// meaning of every stored log.
int DigitValue(char c) {
    const auto at = kDigits.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// A missing field, a number written with a fraction such as 5.0 and a value outside lo..hi all
// give nullopt, so the caller cannot tell them apart.
std::optional<std::int64_t> Int(const Parsed& o, const char* name, std::int64_t lo, std::int64_t hi) {
    const auto it = o.find(name);
    if (it == o.end() || !it->is_number_integer()) return std::nullopt;
    const auto v = it->get<std::int64_t>();
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

constexpr std::int64_t kMaxInt = std::numeric_limits<std::int32_t>::max();
// A record nests three deep (the object, its first tiles, one tile); deeper text is no record, and
// is turned away before the parser builds it.
constexpr int kMaxDepth = 8;

// Counts open brackets without checking that they pair up, which is left to the parser. A record's
// {"first":[[3,2]]} reaches a count of 3.
bool NestsWithin(const std::string& text, int depth) {
    int open = 0;
    bool inString = false;
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        // Brackets inside a string do not count. A backslash skips the character after it, so an
        // escaped quote does not end the string.
        if (inString) {
            if (c == '\\')
                ++k;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++open > depth) return false;
        } else if (c == ']' || c == '}') {
            --open;
        }
    }
    return true;
}

// What a record's "times" held: whether it was there, an array, with any value that is no time.
struct Times {
    bool seen = false;
    bool array = false;
    bool bad = false;
    std::vector<std::uint32_t> values;
};

// The fields of a parsed record, checked; its times are read apart (the text's parser takes them as it meets
// them, without a JSON value each).
std::optional<GameRecord> Read(const Parsed& o, Times&& t, std::string& error) {
    using End = GameRecord::End;
    GameRecord r;
    const auto need = [&](const char* name, std::int64_t lo, std::int64_t hi) -> std::optional<std::int64_t> {
        auto v = Int(o, name, lo, hi);
        if (!v) error = std::string("the game record's \"") + name + "\" is missing or out of range";
        return v;
    };
    // Each field is asked for only when the one before it passed, so error names the first that
    // failed, and a set moves proves that all four are set.
    const auto type = need("type", 0, 3);
    const auto score = type ? need("score", 0, kMaxInt) : std::nullopt;
    const auto largest = score ? need("largest", 0, kMaxInt) : std::nullopt;
    const auto moves = largest ? need("moves", 0, kMaxInt) : std::nullopt;
    if (!moves) return std::nullopt;
    r.type = static_cast<std::int32_t>(*type);
    r.score = static_cast<std::int32_t>(*score);
    r.largestTile = static_cast<std::int32_t>(*largest);
    r.moves = static_cast<std::int32_t>(*moves);
    // These three are lenient: missing, of the wrong type or out of range, they become 0 and the
    // record is still read.
    r.uid = Int(o, "uid", 0, std::numeric_limits<std::int64_t>::max()).value_or(0);
    r.id = Int(o, "id", 0, std::numeric_limits<std::int64_t>::max()).value_or(0);
    r.startScore = static_cast<std::int32_t>(Int(o, "startScore", 0, kMaxInt).value_or(0));
    // Infinity and NaN leave the default of 0, and a negative time is raised to 0.
    if (const auto it = o.find("seconds"); it != o.end() && it->is_number() && std::isfinite(it->get<double>()))
        r.seconds = std::max(0.0, it->get<double>());
    if (const auto it = o.find("date"); it != o.end() && it->is_string()) r.date = it->get<std::string>();
    if (const auto it = o.find("takeBack"); it != o.end() && it->is_boolean()) r.takeBack = it->get<bool>();
    const auto ended = o.find("ended");
    // A missing "ended", or one that is not text, ends in the same refusal as an unknown word.
    const std::optional<End> end =
        ended != o.end() && ended->is_string() ? GameRecord::EndOf(ended->get_ref<const std::string&>()) : std::nullopt;
    if (!end) {
        error = "the game record's \"ended\" is not \"lost\", \"abandoned\" or \"playing\"";
        return std::nullopt;
    }
    r.ended = *end;
    // The ticket may be absent, but one that is there must be text of at most 256 bytes.
    if (const auto it = o.find("ticket"); it != o.end()) {
        if (!it->is_string() || it->get_ref<const std::string&>().size() > 256) {
            error = "the game record's \"ticket\" is not a ticket id";
            return std::nullopt;
        }
        r.ticket = it->get<std::string>();
    }
    // Absent flags stay false. One that is present but not a boolean refuses the record, whereas
    // such a "takeBack" is passed over.
    for (const auto& [name, flag] : {std::pair{"hint", &r.hint}, std::pair{"autoplay", &r.autoplay}}) {
        const auto it = o.find(name);
        if (it == o.end()) continue;
        if (!it->is_boolean()) {
            error = std::string("the game record's \"") + name + "\" is not true or false";
            return std::nullopt;
        }
        *flag = it->get<bool>();
    }

    const auto log = o.find("log");
    // Without a log this is a summary: hasMoves stays false, and "first" and "times" are not
    // looked at.
    if (log == o.end()) return r;
    const auto first = o.find("first");
    if (!log->is_string() || first == o.end() || !first->is_array()) {
        error = "the game record's moves (\"first\" and \"log\") are damaged";
        return std::nullopt;
    }
    for (const Parsed& tile : *first) {
        if (!tile.is_array() || tile.size() != 2 || !tile[0].is_number_integer() || !tile[1].is_number_integer()) {
            error = "a first tile of the game record is not a [square, value] pair";
            return std::nullopt;
        }
        const auto square = tile[0].get<std::int64_t>();
        const auto value = tile[1].get<std::int64_t>();
        // 64 is the square count of the largest board, 8x8. The record's own type is not
        // consulted, so square 40 passes here for a 4x4 game and is refused only when the game is
        // replayed.
        if (square < 0 || square >= 64 || !TileRule::IsTile(value)) {
            error = "a first tile of the game record is off the board or is no tile";
            return std::nullopt;
        }
        // Repeated squares are not looked for here, so this cap is what bounds the list.
        if (r.first.size() >= 64) {
            error = "the game record has more first tiles than a board has squares";
            return std::nullopt;
        }
        r.first.push_back({static_cast<std::int32_t>(square), static_cast<std::int32_t>(value)});
    }
    r.log = log->get<std::string>();
    const auto logMoves = GameRecord::LogMoves(r.log, error);
    if (!logMoves) return std::nullopt;
    // The times can be judged only now, since their number has to equal the moves in the log.
    // Absent times leave the list empty, but an empty "times" array beside a log with moves is
    // refused.
    if (t.seen) {
        if (!t.array) {
            error = "the game record's \"times\" are not one a move";
            return std::nullopt;
        }
        if (t.bad) {
            error = "a time of the game record's \"times\" is not a number of milliseconds";
            return std::nullopt;
        }
        if (t.values.size() != static_cast<size_t>(*logMoves)) {
            error = "the game record's \"times\" are not one a move";
            return std::nullopt;
        }
        r.times = std::move(t.values);
    }
    r.hasMoves = true;
    return r;
}

} // namespace

// Packs the move into nine bits: direction in the top two, square in the next six, and the lowest
// bit set for a 4. Direction 3, square 10, value 4 gives 384 + 20 + 1 = 405, which splits into the
// digits 6 and 21, "GV". A square of 64 or more would spill into the direction bits.
std::string GameRecord::EncodeStep(const Step& step) {
    const int code = step.move * 128 + static_cast<int>(step.square) * 2 + (step.value == 4 ? 1 : 0);
    std::string s(2, 'A');
    s[0] = kDigits[static_cast<size_t>((code >> 6) & 63)];
    s[1] = kDigits[static_cast<size_t>(code & 63)];
    return s;
}

// Works from the length alone, so it costs the same for any log and says nothing about the
// characters.
std::optional<std::int32_t> GameRecord::LogMoves(const std::string& log, std::string& error) {
    if (log.size() % 2 != 0) {
        error = "the move log has an odd number of characters";
        return std::nullopt;
    }
    if (log.size() / 2 > static_cast<size_t>(maxMoves)) {
        error = "the move log holds more than " + std::to_string(maxMoves) + " moves";
        return std::nullopt;
    }
    return static_cast<std::int32_t>(log.size() / 2);
}

std::optional<GameRecord::Step> GameRecord::StepAt(const std::string& log, std::int32_t index, std::string& error) {
    const size_t k = static_cast<size_t>(index) * 2;
    // Both characters must exist; past the end of the log the digits become -1 and take the error
    // path below.
    const int hi = k + 1 < log.size() ? DigitValue(log[k]) : -1;
    const int lo = k + 1 < log.size() ? DigitValue(log[k + 1]) : -1;
    // The largest code is 511, whose first digit is 7, so a first digit of 8 or more would give a
    // direction above 3.
    if (hi < 0 || lo < 0 || hi >= 8) {
        // The position is held at the log's length because substr throws when it starts beyond the
        // end. Moves are numbered from 1 in messages.
        error = "move " + std::to_string(index + 1) + " of the log is not a move ('" +
                log.substr(std::min(k, log.size()), 2) + "')";
        return std::nullopt;
    }
    const int code = hi * 64 + lo;
    // Undoes EncodeStep: "GV" is 6 * 64 + 21 = 405, so direction 405 / 128 = 3, square 21 / 2 =
    // 10, and the odd code means a 4.
    return Step{code / 128, (code % 128) / 2, code % 2 == 1 ? 4 : 2};
}

// All or nothing: one bad move drops the steps already decoded. LogMoves runs first, so the
// reserve is bounded by maxMoves.
std::optional<std::vector<GameRecord::Step>> GameRecord::DecodeLog(const std::string& log, std::string& error) {
    const auto moves = LogMoves(log, error);
    if (!moves) return std::nullopt;
    std::vector<Step> steps;
    steps.reserve(static_cast<size_t>(*moves));
    for (std::int32_t k = 0; k < *moves; ++k) {
        const auto step = StepAt(log, k, error);
        if (!step) return std::nullopt;
        steps.push_back(*step);
    }
    return steps;
}

// Times, ticket, hint and autoplay are left out at their defaults, which Read gives back when the
// keys are missing.
std::string GameRecord::ToJson() const {
    Json o;
    o["uid"] = uid;
    o["id"] = id;
    o["type"] = type;
    o["score"] = score;
    o["largest"] = largestTile;
    o["moves"] = moves;
    // Kept to the millisecond: 12.34567 is written as 12.346.
    o["seconds"] = std::round(seconds * 1000.0) / 1000.0;
    o["date"] = date;
    o["takeBack"] = takeBack;
    o["ended"] = EndText(ended);
    o["startScore"] = startScore;
    if (hasMoves) {
        Json tiles = Json::array();
        for (const Tile& t : first)
            tiles.push_back(Json::array({t.square, t.value}));
        o["first"] = std::move(tiles);
        o["log"] = log;
        if (!times.empty()) o["times"] = times;
    }
    if (!ticket.empty()) o["ticket"] = ticket;
    if (hint) o["hint"] = true;
    if (autoplay) o["autoplay"] = true;
    // Written on one line. Bytes that are not valid UTF-8 are replaced, where the library's
    // default handling would throw.
    return o.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The size and nesting checks come before the parse, so text that fails them never reaches the
// parser.
std::optional<GameRecord> GameRecord::FromJson(const std::string& text, std::string& error) {
    if (text.size() > maxTextSize) {
        error = "not a game record (longer than " + std::to_string(maxTextSize / 1000000) + " MB)";
        return std::nullopt;
    }
    if (!NestsWithin(text, kMaxDepth)) {
        error = "not a game record (nested deeper than a record is)";
        return std::nullopt;
    }
    // The times, one a move, are taken as the parser meets them rather than kept in the parsed
    // tree, where each would cost a whole JSON value.
    std::vector<std::uint32_t> times;
    bool timesSeen = false, timesArray = false, timesBad = false, inTimes = false;
    std::string key;
    // At depth 1 come the record's own keys and their values, at depth 2 the elements of an array
    // among them. The callback only collects: "log" may come later in the text, so the count is
    // left to Read.
    const Parsed::parser_callback_t takeTimes = [&](int depth, Parsed::parse_event_t event, Parsed& parsed) {
        using Event = Parsed::parse_event_t;
        if (depth == 1 && event == Event::key) {
            // Later events do not carry the name of their key, so it is remembered here.
            key = parsed.get<std::string>();
        } else if (depth == 1 && key == "times" && !inTimes) {
            if (event == Event::array_start) {
                timesSeen = timesArray = inTimes = true;
            } else if (event == Event::value || event == Event::object_start) {
                timesSeen = true;
            }
        } else if (inTimes && depth == 1 && event == Event::array_end) {
            // The end of an array nested inside the times comes at depth 2, so only the end of
            // "times" itself clears the flag.
            inTimes = false;
        } else if (inTimes && depth == 2 && event == Event::value) {
            if (parsed.is_number_integer() && parsed.get<std::int64_t>() >= 0 &&
                parsed.get<std::int64_t>() <= std::int64_t{maxMoveMillis})
                times.push_back(static_cast<std::uint32_t>(parsed.get<std::int64_t>()));
            else
                timesBad = true;
            // Returning false makes the parser drop the value, so the array in the tree stays
            // empty.
            return false;
        } else if (inTimes && depth >= 2) {
            timesBad = true; // an array or object where a time belongs
        }
        return true;
    };
    // The last argument turns exceptions off; broken text yields a discarded value instead.
    const Parsed o = Parsed::parse(text, takeTimes, false);
    if (o.is_discarded() || !o.is_object()) {
        error = "not a game record (no JSON object)";
        return std::nullopt;
    }
    return Read(o, {timesSeen, timesArray, timesBad, std::move(times)}, error);
}

std::optional<GameRecord> GameRecord::FromJsonValue(const nlohmann::json& o, std::string& error) {
    if (!o.is_object()) {
        error = "not a game record (no JSON object)";
        return std::nullopt;
    }
    // Fills the same Times as the text reader does, so Read gives the same errors for both. An
    // unfit value sets bad and the loop goes on.
    Times t;
    if (const auto it = o.find("times"); it != o.end()) {
        t.seen = true;
        t.array = it->is_array();
        if (t.array) {
            t.values.reserve(it->size());
            for (const auto& v : *it) {
                if (v.is_number_integer() && v.get<std::int64_t>() >= 0 &&
                    v.get<std::int64_t>() <= std::int64_t{maxMoveMillis})
                    t.values.push_back(static_cast<std::uint32_t>(v.get<std::int64_t>()));
                else
                    t.bad = true;
            }
        }
    }
    return Read(o, std::move(t), error);
}

std::string GameRecord::NowUtc() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    // gmtime_r fills the caller's own struct, where gmtime would use storage shared between
    // threads.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Reads the system clock, which can be set back, so a later call may return a smaller number.
std::int64_t GameRecord::NowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// These words are stored in records and must match those in EndOf, or records already written
// would no longer read.
const char* GameRecord::EndText(End end) {
    switch (end) {
    case End::Lost: return "lost";
    case End::Abandoned: return "abandoned";
    case End::Playing: break;
    }
    return "playing";
}

// The match is exact and case-sensitive.
std::optional<GameRecord::End> GameRecord::EndOf(std::string_view text) {
    if (text == "playing") return End::Playing;
    if (text == "lost") return End::Lost;
    if (text == "abandoned") return End::Abandoned;
    return std::nullopt;
}
