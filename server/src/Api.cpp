/*
 * Turns HTTP requests into store calls and JSON answers for a game score service: sign-up,
 * tickets, submitted games and leaderboards. Mount installs the limits, the error handlers and the
 * routes, and each route runs a handler on one of the server's threads. Handlers that need a
 * player call SignedIn first, then Body, and stop when either returns nothing, since the refusal
 * is already written by then. A submitted game goes through signature, owner, expiry, size and
 * repeat checks before Referee replays it and the store files it on three boards. Threads share
 * the rate limiters, the semaphore of replay turns and a mutex-guarded memory of token hashes.
 */
#include "Api.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sched.h>

#include <httplib.h>

#include "BoundedServer.h"
#include "JsonBody.h"
#include "Periods.h"
#include "Referee.h"
#include "Secrets.h"

using nlohmann::json;

namespace {

// Bytes that are not valid UTF-8 are replaced instead of making dump throw, so an answer that
// quotes client text, such as an unknown parameter's name, can still be written.
void Reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void Fail(httplib::Response& res, int status, const std::string& error) {
    Reply(res, status, {{"error", error}});
}

// The wait goes out twice, in the Retry-After header for generic HTTP clients and as "retry" in
// the body, both in seconds.
void TooMany(httplib::Response& res, std::int64_t seconds) {
    res.set_header("Retry-After", std::to_string(seconds));
    Reply(res, 429, {{"error", "too many requests; try again later"}, {"retry", seconds}});
}

// Two turns for each CPU this process may run on (one replays while the other waits on the database).
std::ptrdiff_t Verifiers(int asked) {
    // A positive setting is used as given. Otherwise 7 usable CPUs give 14 turns, and a failed
    // affinity call counts as 4 CPUs, giving 8.
    if (asked > 0) return asked;
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 4;
    return std::clamp(2 * cpus, 2, 1024);
}

// One turn of a semaphore, given back however the holder leaves.
class Turn {
public:
    // Blocks the calling thread until a turn is free. Copying is deleted because a second
    // destructor would give back a turn that was taken once.
    explicit Turn(std::counting_semaphore<1024>& s) : s_(s) { s_.acquire(); }
    ~Turn() { s_.release(); }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    std::counting_semaphore<1024>& s_;
};

// Takes microseconds since 1970 and drops the fraction of a second. The date comes from Periods,
// the time of day from the remainder.
std::string IsoTime(std::int64_t micros) {
    const std::int64_t s = micros / 1000000;
    // The remainder is made non-negative for times before 1970: s = -1 gives 86399, which prints
    // as T23:59:59Z, where a plain % would give -1.
    const std::int64_t inDay = ((s % 86400) + 86400) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "T%02d:%02d:%02dZ", static_cast<int>(inDay / 3600),
                  static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
    return Periods::Date(s) + text;
}

// Splits the comma-joined text that SubmitGame builds back into an array: "a,b" gives two entries,
// and an empty string gives an empty array, not one empty flag.
json Flags(const std::string& joined) {
    json out = json::array();
    size_t from = 0;
    while (from < joined.size()) {
        const size_t comma = joined.find(',', from);
        out.push_back(joined.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return out;
}

// Accepts the prefix followed by exactly the given number of lowercase hex digits. Handlers call
// it before a lookup, so a malformed id costs no query. The digit counts they pass must match what
// Secrets::NewId produces, or real ids would be refused.
bool IsId(const std::string& s, char prefix, size_t digits) {
    if (s.size() != digits + 1 || s[0] != prefix) return false;
    for (size_t k = 1; k < s.size(); ++k)
        if (!((s[k] >= '0' && s[k] <= '9') || (s[k] >= 'a' && s[k] <= 'f'))) return false;
    return true;
}

// A small whole number from a query parameter; nullopt when it is not one in [lo, hi].
std::optional<std::int64_t> SmallNumber(const std::string& text, std::int64_t lo, std::int64_t hi) {
    // At most nine characters, so v stays below 1000000000 and cannot overflow. A sign, a space or
    // a decimal point is refused, while leading zeros pass.
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::int64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

// A display name: 3 to 20 of letters, digits, space, '-', '_' and '.', beginning and ending with a letter or a
// digit, no two spaces together. Its key, for uniqueness, ignores case.
bool NameKey(const std::string& name, std::string& key) {
    // The length is checked first, since front() and back() need a non-empty string.
    if (name.size() < 3 || name.size() > 20) return false;
    const auto alnum = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    if (!alnum(name.front()) || !alnum(name.back())) return false;
    key.clear();
    for (size_t k = 0; k < name.size(); ++k) {
        const char c = name[k];
        if (!alnum(c) && c != ' ' && c != '-' && c != '_' && c != '.') return false;
        // Reading name[k - 1] is in range because the first character is already known to be a
        // letter or digit, so k is at least 1 whenever c is a space.
        if (c == ' ' && name[k - 1] == ' ') return false;
        // Only A to Z is folded, whatever the locale: "Ann Lee" and "ann LEE" both give the key
        // "ann lee" and so compete for one name.
        key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return true;
}

// Packs the place of the last entry shown as score.moves.ended.game. Field order and separator
// must match ParseCursor, and a change to either invalidates cursors clients still hold.
std::string Cursor(const Store::Place& p) {
    return Secrets::ToBase64(std::to_string(p.score) + "." + std::to_string(p.moves) + "." + std::to_string(p.ended) +
                             "." + p.game);
}

// Reads back what Cursor wrote. The text comes from the client, so each field is checked again and
// any mismatch gives nullopt.
std::optional<Store::Place> ParseCursor(const std::string& text) {
    const auto raw = text.size() <= 200 ? Secrets::FromBase64(text) : std::nullopt;
    if (!raw) return std::nullopt;
    Store::Place p;
    size_t from = 0;
    for (std::int64_t* field : {&p.score, &p.moves, &p.ended}) {
        const size_t dot = raw->find('.', from);
        if (dot == std::string::npos) return std::nullopt;
        const std::string digits = raw->substr(from, dot - from);
        // Eighteen digits always fit in a signed 64-bit number, so stoll below cannot throw. An
        // end time in microseconds, such as 1700000000000000, has sixteen.
        if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        *field = std::stoll(digits);
        from = dot + 1;
    }
    // The rest of the text is the game's id, which holds no dot, so trailing extra fields fail the
    // id check.
    p.game = raw->substr(from);
    if (!IsId(p.game, 't', 32)) return std::nullopt;
    return p;
}

} // namespace

std::int64_t Api::Now() const {
    using namespace std::chrono;
    // Microseconds since 1970. The offset is added in the same unit, and callers that compare with
    // ticket times divide by 1000000 first.
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() + options_.clockOffset;
}

Api::Api(Store& store, const TicketSigner& signer, const ServerOptions& options)
    : store_(store), signer_(signer), options_(options), byAddress_(options.addressRate, options.addressRate * 2),
      byPlayer_(options.playerRate, options.playerRate * 2), signups_(options.signupRate, 10),
      verifying_(Verifiers(options.verifiers)) {}

// Call this before the server starts to listen. The handlers keep a pointer to this Api, so it
// must outlive the server.
void Api::Mount(httplib::Server& s) {
    s.set_payload_max_length(maxBody);
    // The read timeout bounds a whole request (BoundedServer), the write timeout each write of an answer.
    s.set_read_timeout(options_.timeoutSeconds);
    s.set_write_timeout(options_.timeoutSeconds);
    // An idle kept-alive connection holds a thread: let it go soon, and let SIGTERM finish soon.
    s.set_keep_alive_timeout(std::min(options_.timeoutSeconds, 2));
    // Sends small answers at once instead of letting the system hold them back to fill a packet.
    s.set_tcp_nodelay(true);
    s.set_keep_alive_max_count(1000);
    // Runs before a route is chosen, so requests for unknown paths and for /v1/health also count
    // against their address.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (const auto wait = byAddress_.Take(req.remote_addr)) {
            TooMany(res, wait);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Every answer of ours carries a JSON body; these are the library's own (no route, a body too large).
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // The library calls this handler for answers of ours with status 400 and above too. A body
        // already set means a handler has explained itself, and it must not be overwritten.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        // A request the connection cut off: say why (the library saw only a failed read).
        if (const auto cut = BoundedServer::RequestCut(); cut != DeadlineStream::Cut::None) {
            // Part of the request may still be unread, and on a kept connection those bytes would
            // be taken for the start of the next request.
            res.set_header("Connection", "close");
            if (cut == DeadlineStream::Cut::Late) Fail(res, 408, "the request took too long to arrive");
            if (cut == DeadlineStream::Cut::HeadTooLarge) Fail(res, 431, "the request's headers are too large");
            if (cut == DeadlineStream::Cut::BodyTooLarge) Fail(res, 413, "the request is too large");
            return httplib::Server::HandlerResponse::Handled;
        }
        const char* why = res.status == 404   ? "no such resource"
                          : res.status == 413 ? "the request is too large"
                          : res.status == 414 ? "the address is too long"
                          : res.status == 405 ? "that method is not allowed here"
                                              : "the request is malformed";
        Fail(res, res.status, why);
        return httplib::Server::HandlerResponse::Handled;
    }));
    // Receives what handlers let escape. Details go to stderr and the client gets a general
    // sentence. A database failure is told apart as 503 with a one-second retry, since asking
    // again may work, while other failures give 500.
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        try {
            std::rethrow_exception(ep);
        } catch (const DbError& e) {
            std::fprintf(stderr, "tesk-server: database: %s\n", e.what());
            res.set_header("Retry-After", "1");
            Fail(res, 503, "the database is not available; try again shortly");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tesk-server: %s\n", e.what());
            Fail(res, 500, "the server failed");
        } catch (...) {
            Fail(res, 500, "the server failed");
        }
    });
    // Wraps a member function as the callable the library wants, so each route below names just
    // its method.
    const auto bind = [this](void (Api::*handler)(const httplib::Request&, httplib::Response&)) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) { (this->*handler)(req, res); };
    };
    s.Post("/v1/players", bind(&Api::NewPlayer));
    s.Put("/v1/players/me", bind(&Api::SetName));
    // The group takes one path segment and the pattern must match the whole path, so the plain
    // leaderboard route below does not catch the longer "around" addresses. A GET of
    // /v1/players/me lands here with "me" as the id and gets 404.
    s.Get(R"(/v1/players/([^/]+))", bind(&Api::GetPlayer));
    s.Post("/v1/tickets", bind(&Api::NewTickets));
    s.Post("/v1/games", bind(&Api::SubmitGame));
    s.Get(R"(/v1/games/([^/]+))", bind(&Api::GetGame));
    s.Get(R"(/v1/leaderboards/([^/]+))", bind(&Api::Leaderboard));
    s.Get(R"(/v1/leaderboards/([^/]+)/around/([^/]+))", bind(&Api::Around));
    s.Get("/v1/key", [this](const httplib::Request&, httplib::Response& res) {
        Reply(res, 200, {{"scheme", "ed25519"}, {"key", signer_.PublicKey()}});
    });
    s.Get("/v1/health", [](const httplib::Request&, httplib::Response& res) { Reply(res, 200, {{"ok", true}}); });
}

// Returns the player whose token the request carries, or nullopt once the refusal is written. A
// player found in memory has just the id filled in, so callers must not read the name from the
// result.
std::optional<Store::Player> Api::SignedIn(const httplib::Request& req, httplib::Response& res) {
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view bearer = "Bearer ";
    // A header of just "Bearer " is refused for its empty token, and one over 200 characters is
    // refused before any hashing.
    if (header.size() <= bearer.size() || header.compare(0, bearer.size(), bearer) != 0 || header.size() > 200) {
        res.set_header("WWW-Authenticate", "Bearer");
        Fail(res, 401, "sign in: send Authorization: Bearer TOKEN");
        return std::nullopt;
    }
    const std::string hash = Secrets::HashToken(header.substr(bearer.size()));
    std::optional<Store::Player> player;
    {
        // The lock covers the lookup and not the database call, so one slow query does not hold up
        // other sign-ins. Two threads may then both query the same new token, and the second
        // emplace changes nothing.
        const std::lock_guard lock(signedInMutex_);
        if (const auto known = signedIn_.find(hash); known != signedIn_.end())
            player = Store::Player{known->second, {}};
    }
    if (!player) {
        player = store_.PlayerByTokenHash(hash);
        // A token never changes hands, so whose it is can be kept: most requests then ask the database nothing
        // before their own work. A full memory starts again empty.
        const std::lock_guard lock(signedInMutex_);
        // Only tokens that belong to a player are remembered, so unknown ones cannot fill the
        // memory. Clearing it costs known players one more query each.
        if (player && signedIn_.size() >= kSignedInKept) signedIn_.clear();
        if (player) signedIn_.emplace(hash, player->id);
    }
    if (!player) {
        res.set_header("WWW-Authenticate", "Bearer");
        Fail(res, 401, "the token belongs to no player");
        return std::nullopt;
    }
    // The player's own limit comes after the lookup because it is counted by player id, so all
    // requests with that token share it.
    if (const auto wait = byPlayer_.Take(player->id)) {
        TooMany(res, wait);
        return std::nullopt;
    }
    return player;
}

// Returns the body as a JSON object, or nullopt once the refusal is written. A missing
// Content-Type is accepted, and so are parameters after the type, as in "application/json;
// charset=utf-8".
std::optional<json> Api::Body(const httplib::Request& req, httplib::Response& res) {
    const std::string type = req.get_header_value("Content-Type");
    if (!type.empty() && type.rfind("application/json", 0) != 0) {
        Fail(res, 415, "the body must be application/json");
        return std::nullopt;
    }
    std::string error;
    auto body = JsonBody::Parse(req.body, error);
    if (!body) {
        Fail(res, 400, error);
        return std::nullopt;
    }
    if (!body->is_object()) {
        Fail(res, 400, "the body must be a JSON object");
        return std::nullopt;
    }
    return body;
}

void Api::NewPlayer(const httplib::Request& req, httplib::Response& res) {
    // Sign-ups have a limit of their own on top of the one each request already passed for its
    // address.
    if (const auto wait = signups_.Take(req.remote_addr)) return TooMany(res, wait);
    const std::string id = Secrets::NewId("p", 12);
    const std::string token = Secrets::NewToken();
    // The store is given the hash, not the token. The answer below is the one place the token is
    // sent, so a client that loses it cannot ask for it again.
    store_.CreatePlayer(id, Secrets::HashToken(token), Now());
    Reply(res, 201, {{"player", id}, {"token", token}, {"name", nullptr}});
}

void Api::SetName(const httplib::Request& req, httplib::Response& res) {
    const auto player = SignedIn(req, res);
    if (!player) return;
    const auto body = Body(req, res);
    if (!body) return;
    const auto name = body->find("name");
    std::string key;
    // The order matters: the name must be present and a string before get reads it, or the library
    // would throw and the client would see 500. Size 1 refuses extra fields.
    if (body->size() != 1 || name == body->end() || !name->is_string() || !NameKey(name->get<std::string>(), key))
        return Fail(res, 400,
                    "a name is 3 to 20 letters, digits, spaces, '-', '_' or '.', starting and ending with a letter or "
                    "a digit");
    // The name is kept as typed and the key decides whether it is taken. The store makes that
    // decision, so there is no separate check here that another request could overtake.
    if (!store_.SetName(player->id, name->get<std::string>(), key)) return Fail(res, 409, "that name is taken");
    Reply(res, 200, {{"player", player->id}, {"name", *name}});
}

void Api::GetPlayer(const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    // A malformed id and an unknown one get the same 404, the first without a query.
    const auto player = IsId(id, 'p', 24) ? store_.PlayerById(id) : std::nullopt;
    if (!player) return Fail(res, 404, "no such player");
    Reply(res, 200, {{"player", player->id}, {"name", player->name ? json(*player->name) : json(nullptr)}});
}

void Api::NewTickets(const httplib::Request& req, httplib::Response& res) {
    const auto player = SignedIn(req, res);
    if (!player) return;
    const auto body = Body(req, res);
    if (!body) return;
    const auto type = body->find("type");
    const auto count = body->find("count");
    // Numbers must be JSON integers: 1.0 and "1" are refused. The size check refuses extra fields.
    if (body->size() != 2 || type == body->end() || count == body->end() || !type->is_number_integer() ||
        !count->is_number_integer())
        return Fail(res, 400, "ask for tickets with {\"type\": 0..3, \"count\": 1..16}");
    if (!Referee::BoardExists(type->get<std::int64_t>())) return Fail(res, 400, "no such board type");
    const auto n = count->get<std::int64_t>();
    if (n < 1 || n > maxTickets) return Fail(res, 400, "ask for 1 to 16 tickets at a time");
    // Seconds here, unlike SubmitGame, where now is in microseconds. Ticket times are in seconds.
    const std::int64_t now = Now() / 1000000;
    json tickets = json::array();
    for (std::int64_t k = 0; k < n; ++k) {
        Ticket t;
        t.id = Secrets::NewId("t", 16);
        t.player = player->id;
        t.type = type->get<std::int32_t>();
        t.seed = Secrets::RandomSeed();
        t.issued = now;
        // With ticketDays at 7 a ticket lasts 604800 seconds from its issue.
        t.expires = now + options_.ticketDays * 86400;
        // Signing comes last, once the other fields are set. A field changed after this would not
        // be what was signed.
        signer_.Sign(t);
        tickets.push_back(t.ToJson());
    }
    Reply(res, 201, {{"tickets", std::move(tickets)}});
}

// Checks run from cheap to costly, and the replay comes after the ones that can refuse a request
// without it.
void Api::SubmitGame(const httplib::Request& req, httplib::Response& res) {
    const auto player = SignedIn(req, res);
    if (!player) return;
    // Taken after sign-in, so a request without a valid token does not wait for or hold a turn. It
    // is held until the method returns, through parsing, replay and storing, which bounds how many
    // submissions do that work at once.
    const Turn turn(verifying_);
    const auto body = Body(req, res);
    if (!body) return;
    const auto ticketJson = body->find("ticket");
    const auto record = body->find("record");
    if (body->size() != 2 || ticketJson == body->end() || record == body->end())
        return Fail(res, 400, "send {\"ticket\": TICKET, \"record\": RECORD}");
    if (!record->is_object()) return Fail(res, 400, "the record must be a JSON object");
    std::string error;
    const auto ticket = Ticket::FromJson(*ticketJson, error);
    if (!ticket) return Fail(res, 400, error);
    // The ticket comes back from the client, so its player, expiry and type mean nothing until the
    // signature is verified.
    if (!signer_.Verify(*ticket)) return Fail(res, 403, "the ticket's signature is not ours");
    if (ticket->player != player->id) return Fail(res, 403, "the ticket is another player's");
    const std::int64_t now = Now();
    // The expiry second itself is already too late.
    if (now / 1000000 >= ticket->expires) return Fail(res, 410, "the ticket has expired");
    // A record longer than its board can hold is turned away before its moves are read at all.
    const auto log = record->find("log");
    const auto times = record->find("times");
    const std::int64_t most = Referee::MaxMoves(ticket->type);
    // Two log characters count as one move: with a limit of 100, 202 characters are refused here,
    // while 201 still pass because the division rounds down. A log or times field that is missing
    // or of another type is left to Referee::Judge.
    if ((log != record->end() && log->is_string() &&
         log->get_ref<const std::string&>().size() / 2 > static_cast<size_t>(most)) ||
        (times != record->end() && times->is_array() && times->size() > static_cast<size_t>(most)))
        return Fail(res, 413,
                    "the record holds more moves than a " + Referee::BoardName(ticket->type) + " board can (at most " +
                        std::to_string(most) + ")");
    // The digest is taken from the re-written text, with spacing dropped and keys in sorted order,
    // so the same record sent with other spacing or key order still counts as a repeat.
    const std::string recordText = record->dump();
    const std::string digest = Secrets::Digest(recordText);
    // Answers a repeat with the player's current all-time rank, which may differ from the rank
    // first reported.
    const auto answer = [&](int status, const Store::Game& g) {
        const Store::Board all{g.type, g.assisted, Periods::All, 0};
        const std::int64_t rank = store_.RankOf(all, g.player);
        Reply(res, status, {{"game", g.id}, {"rank", rank}, {"assisted", g.assisted}, {"flags", Flags(g.flags)}});
    };
    // A repeat of a stored game is answered without playing it again.
    if (const auto owner = store_.GameOwner(ticket->id)) {
        if (owner->first != player->id || owner->second != digest)
            return Fail(res, 409, "the ticket was used for another game");
        if (const auto stored = store_.GameById(ticket->id)) return answer(200, *stored);
    }
    // The record is read from the body as parsed, once; what is kept is its text.
    const Referee::Verdict verdict = Referee::Judge(*record, *ticket);
    if (!verdict.ok) return Fail(res, verdict.status, verdict.error);

    Store::Game g;
    g.id = ticket->id;
    g.player = player->id;
    g.type = ticket->type;
    g.assisted = verdict.assisted;
    g.score = verdict.score;
    g.largest = verdict.largest;
    g.moves = verdict.moves;
    // The game ended when its record says, if that lies between its ticket and now; else now.
    const auto claimed = Periods::ParseTime(verdict.date);
    // Claimed and issued are in seconds, now in microseconds. With a ticket issued at 1000 and now
    // at 2000000000, a claim of 1500 is kept as 1500000000, while 900 or 2500 gives way to now.
    g.ended = claimed && *claimed >= ticket->issued && *claimed * 1000000 <= now ? *claimed * 1000000 : now;
    for (const auto& f : verdict.flags)
        g.flags += (g.flags.empty() ? "" : ",") + f;
    g.digest = digest;
    g.ticket = ticketJson->dump();
    g.record = recordText;
    g.received = now;
    // Boards follow the end of the game, not its arrival: one that ended just before midnight and
    // was sent just after counts for the earlier day.
    const std::int64_t endSeconds = g.ended / 1000000;
    // Readers build their board in BoardOf from the same fields, so Periods::Start must also give
    // 0 for All there, or the two would not meet.
    const std::vector<Store::Board> boards = {
        {g.type, g.assisted, Periods::Day, Periods::Start(Periods::Day, endSeconds)},
        {g.type, g.assisted, Periods::Week, Periods::Start(Periods::Week, endSeconds)},
        {g.type, g.assisted, Periods::All, 0}};
    // Another request with the same ticket may have been stored since the check above, so the
    // store's verdict is the one that counts, and a repeat or a taken ticket is handled again
    // here.
    const auto stored = store_.SubmitGame(g, boards);
    switch (stored.stored) {
    case Store::Stored::New:
        return Reply(res, 201,
                     {{"game", g.id}, {"rank", stored.rank}, {"assisted", g.assisted}, {"flags", Flags(g.flags)}});
    case Store::Stored::Repeat: return answer(200, g);
    case Store::Stored::TicketTaken: return Fail(res, 409, "the ticket was used for another game");
    }
}

// Ticket and record are stored as text and parsed here so that they appear as objects in the
// answer, not as quoted strings. The name needs a second lookup because the game holds just the
// player's id.
void Api::GetGame(const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    const auto g = IsId(id, 't', 32) ? store_.GameById(id) : std::nullopt;
    if (!g) return Fail(res, 404, "no such game");
    const auto player = store_.PlayerById(g->player);
    Reply(res, 200,
          {{"game", g->id},
           {"player", g->player},
           {"name", player && player->name ? json(*player->name) : json(nullptr)},
           {"ticket", json::parse(g->ticket)},
           {"record", json::parse(g->record)},
           {"assisted", g->assisted},
           {"flags", Flags(g->flags)},
           {"received", IsoTime(g->received)}});
}

// Builds the board from the path and query for both leaderboard handlers, or returns nullopt once
// the refusal is written. Each handler passes its own list of parameters, so a misspelled one is
// reported instead of ignored.
std::optional<Store::Board> Api::BoardOf(const httplib::Request& req, httplib::Response& res,
                                         std::initializer_list<const char*> allowed) {
    for (const auto& [name, value] : req.params) {
        bool known = false;
        for (const char* a : allowed)
            known = known || name == a;
        if (!known) {
            Fail(res, 400, "unknown parameter \"" + name + "\"");
            return std::nullopt;
        }
        // The parameters are a multimap and a lookup would read just one of the values, so a
        // repeated name is refused.
        if (req.params.count(name) > 1) {
            Fail(res, 400, "the parameter \"" + name + "\" is given twice");
            return std::nullopt;
        }
    }
    // The type is part of the address, so a bad one is 404, while bad query values are 400.
    const auto type = SmallNumber(req.matches[1], 0, 3);
    if (!type) {
        Fail(res, 404, "no such board type");
        return std::nullopt;
    }
    Store::Board b;
    b.type = static_cast<std::int32_t>(*type);
    const auto period = Periods::Parse(req.has_param("period") ? req.get_param_value("period") : "all");
    if (!period) {
        Fail(res, 400, "the period is day, week or all");
        return std::nullopt;
    }
    b.period = *period;
    // Any moment inside a period selects it: "at" gives a date, its absence means now, and
    // Periods::Start turns either into the start that identifies the board.
    std::int64_t at = Now() / 1000000;
    if (req.has_param("at")) {
        const auto date = Periods::ParseDate(req.get_param_value("at"));
        if (!date) {
            Fail(res, 400, "\"at\" is a date, as 2026-12-25");
            return std::nullopt;
        }
        at = *date;
    }
    b.start = Periods::Start(*period, at);
    if (req.has_param("assisted")) {
        const std::string a = req.get_param_value("assisted");
        if (a != "true" && a != "false") {
            Fail(res, 400, "\"assisted\" is true or false");
            return std::nullopt;
        }
        b.assisted = a == "true";
    }
    return b;
}

json Api::EntryJson(const Store::Entry& e) const {
    return {{"rank", e.rank},
            {"player", e.player},
            {"name", e.name ? json(*e.name) : json(nullptr)},
            {"score", e.place.score},
            {"largest", e.largest},
            {"moves", e.place.moves},
            {"game", e.place.game},
            {"ended", IsoTime(e.place.ended)},
            {"flags", Flags(e.flags)}};
}

namespace {

// The all-time board has no bounds, so "start" and "end" are left out for it.
json PeriodJson(const Store::Board& b) {
    const auto kind = static_cast<Periods::Kind>(b.period);
    json p = {{"period", Periods::Name(kind)}, {"type", b.type}, {"assisted", b.assisted}};
    if (kind != Periods::All) {
        p["start"] = Periods::Date(b.start);
        p["end"] = Periods::Date(Periods::End(kind, b.start));
    }
    return p;
}

} // namespace

void Api::Leaderboard(const httplib::Request& req, httplib::Response& res) {
    const auto board = BoardOf(req, res, {"period", "at", "assisted", "limit", "cursor"});
    if (!board) return;
    const auto limit = req.has_param("limit") ? SmallNumber(req.get_param_value("limit"), 1, maxPage) : 20;
    if (!limit) return Fail(res, 400, "\"limit\" is 1 to 100");
    std::optional<Store::Place> after;
    if (req.has_param("cursor")) {
        after = ParseCursor(req.get_param_value("cursor"));
        if (!after) return Fail(res, 400, "the cursor is not one of ours");
    }
    // One more than asked tells whether a next page exists.
    auto entries = store_.Top(*board, after, static_cast<int>(*limit) + 1);
    json next = nullptr;
    // With a limit of 20 the store is asked for 21. If 21 come back, the last is dropped and the
    // cursor marks the 20th, after which the next page begins. With 20 or fewer, "next" stays
    // null.
    if (entries.size() > static_cast<size_t>(*limit)) {
        entries.pop_back();
        next = Cursor(entries.back().place);
    }
    json out = PeriodJson(*board);
    out["entries"] = json::array();
    for (const auto& e : entries)
        out["entries"].push_back(EntryJson(e));
    out["next"] = next;
    Reply(res, 200, out);
}

void Api::Around(const httplib::Request& req, httplib::Response& res) {
    const auto board = BoardOf(req, res, {"period", "at", "assisted", "n"});
    if (!board) return;
    const auto n = req.has_param("n") ? SmallNumber(req.get_param_value("n"), 0, 50) : 5;
    if (!n) return Fail(res, 400, "\"n\" is 0 to 50");
    const std::string player = req.matches[2];
    // A malformed id is answered like an unknown player. An empty list is not an error and still
    // gives 200.
    const auto entries = IsId(player, 'p', 24) ? store_.Around(*board, player, static_cast<int>(*n)) : std::nullopt;
    if (!entries) return Fail(res, 404, "no such player");
    json out = PeriodJson(*board);
    out["entries"] = json::array();
    // Stays null when the player is not among the entries returned.
    json rank = nullptr;
    for (const auto& e : *entries) {
        if (e.player == player) rank = e.rank;
        out["entries"].push_back(EntryJson(e));
    }
    out["rank"] = rank;
    Reply(res, 200, out);
}
