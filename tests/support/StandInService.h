#pragma once
// A stand-in for the online leaderboard service on 127.0.0.1, with just the answers the game reads
// (the network is the platform's edge): an account, tickets of one seed, games taken and counted,
// one board. `gamesDown` makes it answer games with 503 as an overloaded service would.

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace test {

// A leaderboard service with just the answers the game reads, counting what it was sent.
class StandInService {
public:
    StandInService() {
        server_.Post("/v1/players", [this](const httplib::Request&, httplib::Response& res) {
            ++players;
            res.status = 201;
            res.set_content(R"({"player":"p1","token":"secret"})", "application/json");
        });
        server_.Post("/v1/tickets", [this](const httplib::Request& req, httplib::Response& res) {
            if (req.get_header_value("Authorization") != "Bearer secret") {
                res.status = 401;
                return;
            }
            const nlohmann::ordered_json body = nlohmann::ordered_json::parse(req.body, nullptr, false);
            nlohmann::ordered_json tickets = nlohmann::ordered_json::array();
            for (int k = 0; k < body.value("count", 0); ++k)
                tickets.push_back({{"id", "t" + std::to_string(nextTicket++)},
                                   {"type", body.value("type", 0)},
                                   {"seed", std::to_string(seed)}});
            res.status = 201;
            res.set_content(nlohmann::ordered_json{{"tickets", tickets}}.dump(), "application/json");
        });
        server_.Post("/v1/games", [this](const httplib::Request& req, httplib::Response& res) {
            if (gamesDown) {
                res.status = 503;
                return;
            }
            std::lock_guard lock(mutex_);
            games.push_back(nlohmann::ordered_json::parse(req.body, nullptr, false));
            res.status = 201;
            res.set_content(R"({"game":1,"rank":1})", "application/json");
        });
        server_.Get(R"(/v1/leaderboards/(\d+))", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"entries":[{"rank":1,"player":"p1","name":"Ada","score":2048,"largest":256,)"
                            R"("moves":300,"game":1}],"next":null})",
                            "application/json");
        });
        port = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~StandInService() { Stop(); }
    void Stop() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    [[nodiscard]] std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
    [[nodiscard]] std::vector<nlohmann::ordered_json> Games() {
        std::lock_guard lock(mutex_);
        return games;
    }

    static constexpr std::uint64_t seed = 42;
    int port = 0;
    std::atomic<int> players{0};
    std::atomic<int> nextTicket{1};
    std::atomic<bool> gamesDown{false};

private:
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<nlohmann::ordered_json> games;
};

} // namespace test
