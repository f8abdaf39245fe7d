// Every kind of bad request we could think of, on both stores: each gets a clear 4xx with a JSON reason, and
// nothing it carried is stored.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "RankedPlayer.h"
#include "Service.h"

namespace {

using nlohmann::json;

// A rate of 0 turns a limit off, so the many requests sent from one address and one player are
// judged by their content and never answered 429.
const std::vector<std::string> kNoLimits = {"--address-rate", "0", "--player-rate", "0", "--signup-rate", "0"};

// Defaults suit the commonest case, a JSON POST of a game; an empty token or content type leaves
// that header out.
struct Request {
    std::string method = "POST";
    std::string path = "/v1/games";
    std::string body;
    std::string token;
    std::string contentType = "application/json";
};

// One row of the table. The request is made only when its turn comes, and a status of 0 means that
// either 400 or 422 will do. An empty says matches any reason.
struct Case {
    const char* what;
    std::function<Request()> make;
    int status;
    const char* says; // a piece of the reason
};

// Flips the new tile of move `index` from 2 to 4 or back: a forged tile.
std::string ForgeTile(std::string log, size_t index) {
    // The URL-safe base64 letters in an order of this log's own, where a letter's place is its
    // value; 'A' is 0 and '_' is 63.
    constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    // A move takes two characters, the second with the low bits: move 5 is at 10 and 11, and 11 is
    // changed. The log must reach that far.
    char& low = log[index * 2 + 1];
    // Flipping the lowest bit swaps neighbours in the alphabet, 'A' with 'B' or 'C' with 'D', so
    // the log stays well formed and only the replay can tell.
    low = digits[digits.find(low) ^ 1];
    return log;
}

class BadRequestTest : public ::testing::TestWithParam<StoreKind> {};

TEST_P(BadRequestTest, EachIsRefusedWithAReasonAndStoresNothing) {
    Service service(GetParam(), kNoLimits);
    auto c = service.Client();
    const auto ann = c.NewPlayer();
    // Bob is there to send a ticket that was given to Ann.
    const auto bob = c.NewPlayer();
    // A ticket that was good a month and a half ago, from another server over the same database (and key).
    json expired;
    {
        using namespace std::chrono;
        // 45 days of 86400 seconds is 3888000 seconds back, handed to the second server as its
        // clock.
        const auto past = duration_cast<seconds>(system_clock::now().time_since_epoch()).count() - 45 * 86400;
        const auto old = service.StartServer({}, {"TESK_SERVER_NOW=" + std::to_string(past)});
        ServiceClient oc(old->Port());
        // Bought from the server with the old clock but spent at the one with the real clock. The
        // signature holds, so age is the only thing wrong with it.
        expired = oc.Tickets(ann, 0, 1).at(0);
    }
    // The one honest game. It shows that an unchanged game is taken, gives the table a used
    // ticket, and is what the board must hold at the end.
    const auto used = PlayOne(c, ann, 30);
    ASSERT_EQ(c.Submit(ann, used.ticket, used.record).status, 201);

    std::vector<std::string> refusedTickets; // none of these may end up stored
    // A fresh honest game of Ann's, changed by `edit`, sent as {"ticket", "record"}.
    const auto game = [&](std::function<void(json & ticket, json & record)> edit, const std::string& token = "") {
        // The edit and the token are copied because they are parameters of the outer call and gone
        // by the time the case runs; the client, Ann and the list are locals of the test and
        // outlive the table.
        return [&, edit, token] {
            auto g = PlayOne(c, ann, 30);
            // Noted before the edit, which may change or erase parts of the ticket.
            refusedTickets.push_back(g.ticket["id"]);
            edit(g.ticket, g.record);
            // An empty token stands for Ann's own, so a case that means to send none has to use
            // raw.
            return Request{"POST", "/v1/games", json{{"ticket", g.ticket}, {"record", g.record}}.dump(),
                           token.empty() ? ann.token : token};
        };
    };
    const auto raw = [&](std::string method, std::string path, std::string body, std::string token = "",
                         std::string type = "application/json") {
        // Copies everything, as the arguments are gone when the request is made.
        return [=] { return Request{method, path, body, token, type}; };
    };
    // Balanced brackets, 5000 deep: valid JSON in only 10000 characters, so neither the syntax nor
    // the size cap can be what refuses it.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');

    // Each case breaks one thing and leaves the rest good, so that the reason names the check
    // meant. Some sit just past a limit: the seed 18446744073709551616 is 2 to the 64th, one more
    // than 64 bits hold, and the long log has 2 * 1048576 + 2 characters, one move over 1048576.
    // Its 2 MB stay well below the 17 MB body that meets the size cap, so the two 413 answers come
    // from different checks.
    const std::vector<Case> cases = {
        {"a forged new tile", game([](json&, json& r) { r["log"] = ForgeTile(r["log"], 5); }), 422, ""},
        {"forged first tiles", game([](json&, json& r) {
             r["first"] = {{0, 2048}, {1, 2048}};
         }),
         422, "first tile"},
        {"a first tile of 3", game([](json&, json& r) { r["first"][0][1] = 3; }), 0, ""},
        {"a higher score than played", game([](json&, json& r) { r["score"] = r["score"].get<int>() + 4; }), 422,
         "score"},
        {"more moves than played", game([](json&, json& r) { r["moves"] = r["moves"].get<int>() + 1; }), 422, "moves"},
        {"a larger tile than played", game([](json&, json& r) { r["largest"] = 4096; }), 422, "largest"},
        {"a lost game that is not lost", game([](json&, json& r) { r["ended"] = "lost"; }), 422, "lost"},
        {"points to start with", game([](json&, json& r) { r["startScore"] = 2000000000; }), 422, ""},
        {"a game still being played", game([](json&, json& r) { r["ended"] = "playing"; }), 422, "not ended"},
        {"a record of another ticket", game([&](json&, json& r) { r["ticket"] = used.ticket["id"]; }), 422, "ticket"},
        {"a record of another board", game([](json& t, json& r) {
             (void)t;
             // Only the record is changed; the ticket keeps its signature, so the mismatch between
             // the two is what gets refused.
             r["type"] = 1;
         }),
         422, "board"},
        {"a used ticket, another game",
         [&] {
             // Played by hand because game would buy a fresh ticket. Ten moves make it differ from
             // the stored game of 30; the same game again would be a repeat, not a conflict. The
             // id stays out of refusedTickets, since this ticket does hold a game.
             auto g = RankedPlayer::Play(used.ticket, 10);
             return Request{"POST", "/v1/games", json{{"ticket", used.ticket}, {"record", g}}.dump(), ann.token};
         },
         409, "used"},
        {"another player's ticket", game([](json&, json&) {}, bob.token), 403, "another player"},
        {"an expired ticket",
         [&] {
             // Listed here by hand, as this case does not go through game either.
             refusedTickets.push_back(expired["id"]);
             return Request{"POST", "/v1/games",
                            json{{"ticket", expired}, {"record", RankedPlayer::Play(expired, 10)}}.dump(), ann.token};
         },
         410, "expired"},
        {"a wrong signature", game([](json& t, json&) {
             std::string s = t["sig"];
             // Picks a letter that surely differs from the one there, so the signature is always
             // changed while its length and alphabet stay right.
             s[10] = s[10] == 'A' ? 'B' : 'A';
             t["sig"] = s;
         }),
         403, "signature"},
        {"a ticket with another seed", game([](json& t, json&) { t["seed"] = "12345"; }), 403, "signature"},
        {"a ticket pushed later", game([](json& t, json&) { t["expires"] = t["expires"].get<long long>() + 86400; }),
         403, "signature"},
        {"a ticket without its seed", game([](json& t, json&) { t.erase("seed"); }), 400, "ticket"},
        {"a ticket with a field more", game([](json& t, json&) { t["bonus"] = 1; }), 400, "ticket"},
        {"a seed that is no number", game([](json& t, json&) { t["seed"] = "12ab"; }), 400, "seed"},
        {"a seed past 64 bits", game([](json& t, json&) { t["seed"] = "18446744073709551616"; }), 400, "seed"},
        {"a score as text", game([](json&, json& r) { r["score"] = "100"; }), 400, "score"},
        {"a huge score", game([](json&, json& r) { r["score"] = 1e30; }), 400, "score"},
        {"a log that is no log", game([](json&, json& r) { r["log"] = "!!!!"; }), 0, ""},
        {"a record as text", game([](json&, json& r) { r = r.dump(); }), 400, "record"},
        {"more moves than a 4x4 board holds",
         game([](json&, json& r) { r["log"] = std::string(2 * (std::size_t{1} << 20) + 2, 'A'); }), 413, "more moves"},
        {"a body past the size cap",
         raw("POST", "/v1/games", "{\"a\":\"" + std::string(17 << 20, 'x') + "\"}", ann.token), 413, "too large"},
        {"a deeply nested body", raw("POST", "/v1/games", deep, ann.token), 400, "nested"},
        {"a body that is no JSON", raw("POST", "/v1/games", "{\"ticket\": ", ann.token), 400, "not JSON"},
        {"a body that is a list", raw("POST", "/v1/games", "[1, 2]", ann.token), 400, "object"},
        {"text that is not UTF-8", raw("PUT", "/v1/players/me", "{\"name\": \"Ann\xff\xfe\"}", ann.token), 400,
         "not JSON"},
        {"a form, not JSON",
         raw("POST", "/v1/tickets", "type=0&count=1", ann.token, "application/x-www-form-urlencoded"), 415, "json"},
        {"no token", raw("POST", "/v1/tickets", R"({"type": 0, "count": 1})"), 401, "sign in"},
        {"a token of no one", raw("POST", "/v1/tickets", R"({"type": 0, "count": 1})", "x' OR '1'='1"), 401,
         "no player"},
        {"an unknown board type", raw("POST", "/v1/tickets", R"({"type": 7, "count": 1})", ann.token), 400, "board"},
        {"a board type as text", raw("POST", "/v1/tickets", R"({"type": "0", "count": 1})", ann.token), 400, "type"},
        {"a thousand tickets", raw("POST", "/v1/tickets", R"({"type": 0, "count": 1000})", ann.token), 400, "1 to 16"},
        {"a huge ticket count", raw("POST", "/v1/tickets", R"({"type": 0, "count": 99999999999999999999})", ann.token),
         400, "count"},
        {"a name that is SQL", raw("PUT", "/v1/players/me", R"({"name": "x'); DROP TABLE players;--"})", ann.token),
         400, "name"},
        {"a name too long", raw("PUT", "/v1/players/me", R"({"name": "abcdefghijklmnopqrstuvwxyz"})", ann.token), 400,
         "name"},
        {"a name of spaces", raw("PUT", "/v1/players/me", R"({"name": "   "})", ann.token), 400, "name"},
        {"an unknown board", raw("GET", "/v1/leaderboards/9", "", "", ""), 404, "board"},
        {"a board by SQL", raw("GET", "/v1/leaderboards/0%20OR%201=1", "", "", ""), 404, "board"},
        {"an unknown period", raw("GET", "/v1/leaderboards/0?period=year", "", "", ""), 400, "period"},
        {"a page too long", raw("GET", "/v1/leaderboards/0?limit=1000", "", "", ""), 400, "limit"},
        {"a forged cursor", raw("GET", "/v1/leaderboards/0?cursor=MTsgRFJPUCBUQUJMRQ", "", "", ""), 400, "cursor"},
        {"an unknown parameter", raw("GET", "/v1/leaderboards/0?sort=name", "", "", ""), 400, "parameter"},
        {"a date that is no date", raw("GET", "/v1/leaderboards/0?period=day&at=2026-02-30", "", "", ""), 400, "date"},
        {"around no one", raw("GET", "/v1/leaderboards/0/around/p000000000000000000000000", "", "", ""), 404, "player"},
        {"a game by SQL", raw("GET", "/v1/games/t'%20OR%20'1'='1", "", "", ""), 404, "game"},
        {"a path of ours that is not", raw("GET", "/v1/admin", "", "", ""), 404, "no such"},
    };
    // Guards against a table that was cut down by mistake and would pass with little tested.
    ASSERT_GE(cases.size(), 30u);
    for (const Case& k : cases) {
        const Request r = k.make();
        // All cases share one client, so a refusal that spoiled the service for the next request
        // would show up as a failure in a later row.
        const auto a = c.Send(r.method, r.path, r.body, r.token, r.contentType);
        // This 0 is the table's "either of two". An answer's own 0, for no connection, still fails
        // here.
        if (k.status == 0) {
            EXPECT_TRUE(a.status == 400 || a.status == 422) << k.what << ": " << a.status << " " << a.body.dump();
        } else {
            EXPECT_EQ(a.status, k.status) << k.what << ": " << a.body.dump();
        }
        // The type is checked first, since a body that did not parse is no object and has no
        // members to look up. The assertion ends the test, as the lines below need the text.
        ASSERT_TRUE(a.body.is_object() && a.body["error"].is_string()) << k.what << ": " << a.body.dump();
        // Both sides are put in lower case, so "json" in the table also finds "JSON" in the
        // reason.
        std::string said = a.body["error"], want = k.says;
        for (auto* s : {&said, &want})
            std::transform(s->begin(), s->end(), s->begin(), [](unsigned char ch) { return std::tolower(ch); });
        EXPECT_NE(said.find(want), std::string::npos) << k.what << ": \"" << said << "\"";
    }
    // Nothing of them is stored: only the one honest game is on the board, none of the refused tickets holds
    // a game, and the players' table is whole.
    const auto board = c.Get("/v1/leaderboards/0?limit=100").body["entries"];
    // Must stop the test on a mismatch, because the next line reads the first entry.
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0]["game"], used.ticket["id"]);
    // A game is looked up by the id of its ticket, so 404 means that nothing was stored under it.
    for (const auto& id : refusedTickets)
        EXPECT_EQ(c.Get("/v1/games/" + id).status, 404) << id;
    EXPECT_EQ(c.Get("/v1/players/" + ann.id).status, 200);
    // The name is still null, so none of the refused renames went through even in part.
    EXPECT_TRUE(c.Get("/v1/players/" + ann.id).body["name"].is_null());
}

// A client that opens a connection and sends half a request: the server lets it go after its timeout and
// goes on serving everyone else meanwhile.
TEST_P(BadRequestTest, SlowClientsAreCutOffWithoutHoldingTheServer) {
    auto args = kNoLimits;
    args.insert(args.end(), {"--timeout", "1"});
    Service service(GetParam(), args);
    // A plain socket, as an HTTP client would send the whole request.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(service.Server().Port()));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    // Promises 100 bytes of body and sends 5, which leaves the server waiting for 95 that never
    // come.
    const std::string half = "POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"a\":";
    ASSERT_EQ(write(fd, half.data(), half.size()), static_cast<ssize_t>(half.size()));
    auto c = service.Client();
    // Asked while the half request is still open, to show that it does not block others.
    EXPECT_EQ(c.Get("/v1/health").status, 200);
    // Within a few seconds the server answers 4xx or simply closes; it never waits for the rest.
    pollfd p{fd, POLLIN, 0};
    // Five seconds for a timeout of one. A closed connection also counts as readable, so both
    // endings wake the poll.
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    char answer[512] = {};
    // One byte less than the buffer, which was zeroed, so the text stays terminated.
    const ssize_t n = read(fd, answer, sizeof answer - 1);
    close(fd);
    // Nothing to read means the server closed without a word, which is accepted too; when there is
    // an answer, it must begin with a 4xx status line.
    if (n > 0) {
        EXPECT_EQ(std::string(answer).substr(0, 10), "HTTP/1.1 4") << answer;
    }
    EXPECT_EQ(service.Client().Get("/v1/leaderboards/0").status, 200);
}

TEST_P(BadRequestTest, TooManyRequestsAreToldWhenToComeBack) {
    // The address rate is set far above what the test sends, so that the limits met are the
    // player's and the signup's.
    Service service(GetParam(), {"--address-rate", "1000", "--player-rate", "2", "--signup-rate", "0.5"});
    auto c = service.Client();
    const auto ann = c.NewPlayer();
    int limited = 0;
    for (int k = 0; k < 10; ++k) {
        const auto a = c.Post("/v1/tickets", {{"type", 0}, {"count", 1}}, ann.token);
        if (a.status == 429) {
            ++limited;
            // stoi throws on an empty or wordy header, so this also demands a number, and at least
            // 1 keeps clients from coming back at once.
            EXPECT_GE(std::stoi(a.retryAfter), 1);
            EXPECT_TRUE(a.body["error"].is_string());
        }
    }
    // Less than the ten sent, since some pass at first and more are allowed as time goes by; the
    // bound leaves room for a slow run.
    EXPECT_GE(limited, 5);
    // New players from one address are held to their own, slower rate.
    int refused = 0;
    for (int k = 0; k < 15; ++k)
        refused += c.Post("/v1/players", json::object()).status == 429 ? 1 : 0;
    // NewPlayer above already used up part of this allowance.
    EXPECT_GE(refused, 4);
}

// Runs each test above once per store, with the store's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Stores, BadRequestTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const ::testing::TestParamInfo<StoreKind>& p) { return StoreName(p.param); });

} // namespace
