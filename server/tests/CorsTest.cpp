// The service as a browser sees it from the game's page on another origin: the preflight of a signed-in
// JSON POST, and Access-Control-Allow-Origin on the answers for the listed origins only (also on refusals,
// so the page can read why and when to try again), never a wildcard and never credentials.

#include <gtest/gtest.h>

#include <httplib.h>

#include "Cors.h"
#include "ServerOptions.h"
#include "Service.h"

namespace {

// Scheme, host and port together make an origin; the cases below change one of them at a time.
const std::string kPage = "http://127.0.0.1:8123";

// A request and what its answer must hold. Ask uses only the method, path and headers, so callers
// that check the answer themselves leave 0 and empty text in the rest.
struct Asked {
    const char* what;
    std::string method;
    std::string path;
    httplib::Headers headers;
    int status;
    std::string letIn; // the answer's Access-Control-Allow-Origin, empty for none
};

// Opens a new connection for each call and hands back the raw result, because the tests look at
// headers that ServiceClient drops. Any method other than OPTIONS and POST is sent as a GET.
httplib::Result Ask(int port, const Asked& a) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    if (a.method == "OPTIONS") return client.Options(a.path.c_str(), a.headers);
    if (a.method == "POST") return client.Post(a.path.c_str(), a.headers, "{}", "application/json");
    return client.Get(a.path.c_str(), a.headers);
}

// The three headers a browser sends ahead of a cross-origin request: who asks, with which method,
// and with which headers.
httplib::Headers Preflight(const std::string& origin, const std::string& method, const std::string& headers) {
    return {{"Origin", origin}, {"Access-Control-Request-Method", method}, {"Access-Control-Request-Headers", headers}};
}

TEST(CorsTest, TheListedPageIsLetInAndNoOtherOne) {
    // Two origins in one option, split at the comma, to show that each is answered with its own
    // name and not with the whole list.
    Service service(StoreKind::Sqlite, {"--allow-origin", "https://tesk.example.com," + kPage});
    // The allowed origin depends on the page alone and not on the outcome: a listed page gets it
    // on 403, 401 and 404 too, while an unlisted one gets a plain 200 without it, which its
    // browser then keeps from it.
    const std::vector<Asked> cases = {
        {"a signed-in JSON POST's preflight", "OPTIONS", "/v1/games",
         Preflight(kPage, "POST", "authorization,content-type"), 204, kPage},
        {"a GET's preflight, headers in any case and spacing", "OPTIONS", "/v1/leaderboards/0",
         Preflight(kPage, "GET", " Authorization "), 204, kPage},
        {"a preflight from a page not listed", "OPTIONS", "/v1/games",
         Preflight("http://127.0.0.1:8124", "POST", "content-type"), 403, ""},
        {"a preflight from a page of the same host over another scheme", "OPTIONS", "/v1/games",
         Preflight("https://127.0.0.1:8123", "POST", "content-type"), 403, ""},
        {"a preflight for a method the service does not take", "OPTIONS", "/v1/games", Preflight(kPage, "DELETE", ""),
         403, kPage},
        {"a preflight for a header the service does not take", "OPTIONS", "/v1/games",
         Preflight(kPage, "POST", "content-type, x-forwarded-for"), 403, kPage},
        {"an OPTIONS that is no preflight", "OPTIONS", "/v1/games", {}, 405, ""},
        {"a GET from the page", "GET", "/v1/health", {{"Origin", kPage}}, 200, kPage},
        {"a GET from the other listed page",
         "GET",
         "/v1/health",
         {{"Origin", "https://tesk.example.com"}},
         200,
         "https://tesk.example.com"},
        {"a GET from a page not listed", "GET", "/v1/health", {{"Origin", "https://evil.example"}}, 200, ""},
        {"a GET from no page at all (the desktop game)", "GET", "/v1/health", {}, 200, ""},
        {"a refusal of the service's own", "POST", "/v1/tickets", {{"Origin", kPage}}, 401, kPage},
        {"a refusal of the library's own", "GET", "/v1/nothing", {{"Origin", kPage}}, 404, kPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = Ask(service.Server().Port(), c);
        // Stops here when no answer came, as the result is read through a pointer below.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status);
        // A missing header reads as empty text, so an empty letIn checks that there is none.
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), c.letIn);
        EXPECT_FALSE(r->has_header("Access-Control-Allow-Credentials"));
        // Expected even where no origin was sent or let in: the answer differs by origin, and a
        // cache must not hand one page's answer to another.
        EXPECT_EQ(r->get_header_value("Vary"), "Origin");
        if (!c.letIn.empty()) {
            // Scripts can read only a few headers of a cross-origin answer unless the others are
            // named here.
            EXPECT_EQ(r->get_header_value("Access-Control-Expose-Headers"), "Retry-After");
        }
        // Only a granted preflight lists what is allowed; the refused ones are held to the checks
        // above.
        if (c.method == "OPTIONS" && c.status == 204) {
            EXPECT_EQ(r->get_header_value("Access-Control-Allow-Methods"), "GET, POST, PUT");
            EXPECT_EQ(r->get_header_value("Access-Control-Allow-Headers"), "Authorization, Content-Type");
            EXPECT_FALSE(r->get_header_value("Access-Control-Max-Age").empty());
        }
        if (c.status >= 400) {
            // Looked for as text, since the body comes unparsed here; it covers refused preflights
            // and unknown paths as well.
            EXPECT_NE(r->body.find("\"error\""), std::string::npos);
        }
    }
    // The other listed page is let in on its own requests.
    Asked other{"", "GET", "/v1/health", {{"Origin", "https://tesk.example.com"}}, 200, ""};
    EXPECT_EQ(Ask(service.Server().Port(), other)->get_header_value("Access-Control-Allow-Origin"),
              "https://tesk.example.com");
}

TEST(CorsTest, APageReadsWhenToTryAgain) {
    // The low rate makes a refusal come within a few requests.
    Service service(StoreKind::Sqlite, {"--allow-origin", kPage, "--address-rate", "1"});
    // A burst of twice the rate is let through; the one after is refused.
    for (int k = 0; k < 10; ++k) {
        const auto r = Ask(service.Server().Port(), {"", "GET", "/v1/health", {{"Origin", kPage}}, 0, ""});
        ASSERT_TRUE(r);
        // Requests let through prove nothing here; the first 429 is checked and ends the test.
        if (r->status != 429) continue;
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), kPage);
        EXPECT_FALSE(r->get_header_value("Retry-After").empty());
        return;
    }
    // Reached only when all ten were let through, so the test cannot pass without having seen a
    // refusal.
    FAIL() << "no request was refused";
}

// With no origin listed, a preflight is refused outright, while a plain GET is still answered but
// without the header that would let the page read it.
TEST(CorsTest, WithoutAListNoPageIsLetIn) {
    Service service(StoreKind::Sqlite);
    const auto r = Ask(service.Server().Port(), {"", "OPTIONS", "/v1/games", Preflight(kPage, "POST", ""), 0, ""});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    EXPECT_FALSE(r->has_header("Access-Control-Allow-Origin"));
    const auto g = Ask(service.Server().Port(), {"", "GET", "/v1/health", {{"Origin", kPage}}, 0, ""});
    EXPECT_FALSE(g->has_header("Access-Control-Allow-Origin"));
}

TEST(CorsTest, OnlyOriginsAreTakenOnTheCommandLine) {
    // Each breaks one rule: a wildcard, the "null" origin, no scheme, a trailing slash, a path, a
    // capital in the host, a scheme other than http and https, a port of 0 or past 65535, an empty
    // entry after a comma, and no host. Browsers send origins in lower case and without a slash,
    // so such entries would never match one.
    for (const std::string bad :
         {"*", "null", "127.0.0.1:8123", "http://127.0.0.1:8123/", "http://host/path", "http://Host.example",
          "ftp://host", "http://host:0", "http://host:99999", "http://a,", "https://"}) {
        SCOPED_TRACE(bad);
        std::string message;
        bool help = false;
        EXPECT_FALSE(ServerOptions::Parse({"--allow-origin", bad}, message, help));
        // The message has to name the option, so that whoever starts the server knows which
        // argument to mend.
        EXPECT_NE(message.find("--allow-origin"), std::string::npos);
    }
    std::string message;
    bool help = false;
    // A repeated option adds to the list and does not replace it, and the order given is kept. The
    // IPv6 host shows that colons inside brackets are not taken for the port's.
    const auto o = ServerOptions::Parse(
        {"--allow-origin", "https://a.example,http://[::1]:8000", "--allow-origin", "http://127.0.0.1:8123"}, message,
        help);
    ASSERT_TRUE(o) << message;
    EXPECT_EQ(o->allowOrigins,
              (std::vector<std::string>{"https://a.example", "http://[::1]:8000", "http://127.0.0.1:8123"}));
}

} // namespace
