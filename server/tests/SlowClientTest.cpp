// Clients that try to keep the server's request threads or fill its memory: one that sends its request a byte
// at a time, one address that opens a crowd of connections and never finishes a request on them, requests
// larger than any the service takes. Everyone else is still answered within moments, and the server still
// stops promptly. Every source address used is on this machine (all of 127.0.0.0/8 is loopback), so one test
// can play several clients.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "BoundedServer.h"
#include "Service.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::vector<std::string> kNoRates = {"--address-rate", "0", "--player-rate", "0", "--signup-rate", "0"};

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A bare connection to the server from a loopback address of our choice.
class RawConnection {
public:
    RawConnection(int port, const std::string& from) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in me{};
        me.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &me.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<std::uint16_t>(port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = bind(fd_, reinterpret_cast<sockaddr*>(&me), sizeof me) == 0 &&
                     connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
    }
    ~RawConnection() { close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    [[nodiscard]] bool Connected() const { return connected_; }
    // False once the server has closed its side.
    bool Send(const std::string& text) {
        return !closed_ && send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // Reads what the server sends within `wait`, until it closes or `enough` holds of what came.
    std::string Read(std::chrono::milliseconds wait, size_t enough = SIZE_MAX) {
        const auto until = Clock::now() + wait;
        while (!closed_ && got_.size() < enough) {
            pollfd p{fd_, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) != 1) {
                if (left <= 0) break;
                continue;
            }
            char buffer[4096];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                closed_ = true; // closed, or reset
            else
                got_.append(buffer, static_cast<size_t>(n));
        }
        return got_;
    }
    // Whether the server has closed the connection (looks without waiting).
    bool Closed() {
        Read(0ms);
        return closed_;
    }

private:
    int fd_;
    bool connected_ = false;
    bool closed_ = false;
    std::string got_;
};

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Sends a request's first line at once and then its headers a byte every 200 ms (well inside the per-read
// timeout) until the server hangs up: when it hung up (seconds after the start, or -1 when it never did), and
// what it said.
struct Trickle {
    double closedAfter = -1;
    std::string said;
};
Trickle TrickleOnce(int port, const std::string& from, std::chrono::seconds giveUp) {
    RawConnection c(port, from);
    Trickle t;
    const auto start = Clock::now();
    const std::string headers = "Host: x\r\nX-Filler: " + std::string(200, 'a') + "\r\n\r\n";
    c.Send("GET /v1/health HTTP/1.1\r\n");
    for (size_t k = 0; k < headers.size() && SecondsSince(start) < static_cast<double>(giveUp.count()); ++k) {
        std::this_thread::sleep_for(200ms);
        if (c.Closed() || !c.Send(headers.substr(k, 1))) {
            t.closedAfter = SecondsSince(start);
            break;
        }
    }
    t.said = c.Read(0ms);
    return t;
}

// Four trickling clients, from four addresses, on a server of four threads: every thread is theirs.
TEST(SlowClientTest, TricklingClientsAreCutOffAtTheDeadlineAndHoldNoThreadBeyondIt) {
    auto args = kNoRates;
    args.insert(args.end(), {"--threads", "4", "--timeout", "2"});
    Service service(StoreKind::Sqlite, args);
    const int port = service.Server().Port();
    std::vector<Trickle> trickles(4);
    std::vector<std::thread> tricklers;
    for (size_t k = 0; k < 4; ++k)
        tricklers.emplace_back([&, k] { trickles[k] = TrickleOnce(port, "127.0.0." + std::to_string(2 + k), 15s); });
    std::this_thread::sleep_for(500ms);

    // An honest client waits at most for the first trickler's deadline.
    const auto asked = Clock::now();
    const auto health = ServiceClient(port, 8).Get("/v1/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_LT(SecondsSince(asked), 5.0);
    for (auto& t : tricklers)
        t.join();
    int told = 0;
    for (const auto& t : trickles) {
        // Cut off near its 2 s, though it never paused as long as a read's timeout, and told why (a byte sent
        // just as the server closes may reset the connection before the answer is read).
        EXPECT_GT(t.closedAfter, 1.5);
        EXPECT_LT(t.closedAfter, 6.0);
        if (t.said.empty()) continue;
        ++told;
        EXPECT_EQ(t.said.rfind("HTTP/1.1 408", 0), 0u) << t.said;
        EXPECT_NE(t.said.find(R"({"error":)"), std::string::npos) << t.said;
    }
    EXPECT_GE(told, 1);

    // An honest client keeps its connection for several requests, even two sent at once.
    RawConnection keeper(port, "127.0.0.1");
    ASSERT_TRUE(keeper.Connected());
    const std::string get = "GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_TRUE(keeper.Send(get + get));
    EXPECT_EQ(Count(keeper.Read(3s, 2 * 100), "HTTP/1.1 200"), 2u);
    ASSERT_TRUE(keeper.Send(get));
    EXPECT_EQ(Count(keeper.Read(3s, 3 * 100), "HTTP/1.1 200"), 3u);
    EXPECT_FALSE(keeper.Closed());

    // SIGTERM while trickling clients hold every thread: the server stops at once, not at their leisure.
    for (size_t k = 0; k < 4; ++k)
        tricklers[k] = std::thread([&, k] { TrickleOnce(port, "127.0.0." + std::to_string(6 + k), 4s); });
    std::this_thread::sleep_for(500ms);
    const auto stopping = Clock::now();
    EXPECT_EQ(service.Server().Stop(), 0);
    EXPECT_LT(SecondsSince(stopping), 1.5);
    for (auto& t : tricklers)
        t.join();
}

// One address opens 60 connections and sends half a request on each, with the default timeout of 10 s: it
// keeps only its share of the threads, the rest are turned away at once, and others are served meanwhile.
TEST(SlowClientTest, AFloodOfHalfSentConnectionsFromOneAddressLeavesTheServerToOthers) {
    auto args = kNoRates;
    args.insert(args.end(), {"--threads", "4", "--address-connections", "2"});
    Service service(StoreKind::Sqlite, args);
    const int port = service.Server().Port();
    const std::string half = "POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"a\":";
    std::vector<std::unique_ptr<RawConnection>> flood;
    for (int k = 0; k < 60; ++k) {
        flood.push_back(std::make_unique<RawConnection>(port, "127.0.0.2"));
        ASSERT_TRUE(flood.back()->Connected());
        flood.back()->Send(half);
    }

    const auto asked = Clock::now();
    ServiceClient honest(port, 8);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(honest.Get("/v1/leaderboards/0").status, 200);
    EXPECT_EQ(honest.Post("/v1/players", nlohmann::json::object()).status, 201);
    EXPECT_LT(SecondsSince(asked), 4.0);

    // All but the address's two places were answered 429 with a reason and a time to come back, or closed.
    std::this_thread::sleep_until(asked + 1s);
    int held = 0;
    int told = 0;
    for (auto& c : flood) {
        const std::string said = c->Read(100ms);
        if (!c->Closed()) {
            ++held;
            continue;
        }
        if (said.empty()) continue;
        ++told;
        EXPECT_EQ(said.rfind("HTTP/1.1 429", 0), 0u) << said;
        EXPECT_NE(said.find("Retry-After: 1"), std::string::npos) << said;
        EXPECT_NE(said.find(R"({"error":)"), std::string::npos) << said;
    }
    EXPECT_EQ(held, 2);
    EXPECT_GT(told, 0);

    // Once it lets go, the address is served again.
    flood.clear();
    std::string answer;
    for (int tries = 0; tries < 20 && answer.rfind("HTTP/1.1 200", 0) != 0; ++tries) {
        std::this_thread::sleep_for(100ms);
        RawConnection again(port, "127.0.0.2");
        again.Send("GET /v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        answer = again.Read(2s);
    }
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
}

// Requests larger than the service takes are cut off as they arrive, not kept whole first: header lines (the
// library bounds each line, not their number) and a chunked body (no length is said up front to refuse).
TEST(SlowClientTest, OversizedRequestsAreCutOffAsTheyArrive) {
    Service service(StoreKind::Sqlite, kNoRates);
    const int port = service.Server().Port();
    const std::string chunked =
        "POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string chunk = "100000\r\n" + std::string(0x100000, ' ') + "\r\n";
    struct Case {
        const char* what;
        std::string head;
        std::string piece;
        int pieces;
        std::string tail;
        const char* answer;
    };
    const std::vector<Case> cases = {
        {"120 KB of header lines", "GET /v1/health HTTP/1.1\r\nHost: x\r\n", "a: b\r\n", 20000, "", "HTTP/1.1 431"},
        {"a chunked body of 20 MiB", chunked, chunk, 20, "", "HTTP/1.1 413"},
        // Inside the bounds, both are taken as before.
        {"48 KB of header lines", "GET /v1/health HTTP/1.1\r\nHost: x\r\n", "a: b\r\n", 8000, "\r\n", "HTTP/1.1 200"},
        {"a small chunked body", chunked, "2\r\n{}\r\n", 1, "0\r\n\r\n", "HTTP/1.1 201"},
    };
    for (const Case& k : cases) {
        RawConnection c(port, "127.0.0.1");
        ASSERT_TRUE(c.Send(k.head)) << k.what;
        for (int n = 0; n < k.pieces && c.Send(k.piece); ++n) {
        }
        c.Send(k.tail);
        const std::string said = c.Read(5s, 12);
        EXPECT_EQ(said.substr(0, 12), k.answer) << k.what << ": " << said.substr(0, 200);
        if (std::string(k.answer) >= "HTTP/1.1 4") {
            EXPECT_NE(c.Read(3s).find(R"({"error":)"), std::string::npos) << k.what;
            EXPECT_TRUE(c.Closed()) << k.what;
        }
    }
    EXPECT_EQ(service.Client().Get("/v1/health").status, 200);
}

// Connections are counted by who is behind them: an IPv6 subscriber has a whole /64 to pick addresses from.
TEST(SlowClientTest, ConnectionsAreCountedByIpv4AddressOrIpv6Network) {
    const auto key = [](const char* text) {
        sockaddr_storage at{};
        if (inet_pton(AF_INET, text, &reinterpret_cast<sockaddr_in&>(at).sin_addr) == 1) {
            at.ss_family = AF_INET;
        } else {
            EXPECT_EQ(inet_pton(AF_INET6, text, &reinterpret_cast<sockaddr_in6&>(at).sin6_addr), 1) << text;
            at.ss_family = AF_INET6;
        }
        return BoundedServer::AddressKey(at);
    };
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"203.0.113.7", "203.0.113.7"},
        {"::ffff:203.0.113.7", "203.0.113.7"}, // an IPv4 client of a dual-stack socket
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
    };
    for (const auto& [address, counted] : cases)
        EXPECT_EQ(key(address), counted) << address;
}

} // namespace
