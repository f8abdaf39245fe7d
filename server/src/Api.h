#pragma once
// The HTTP routes of the leaderboard service and the checks in front of them: limits, sign-in, the shape of
// every body. Answers are JSON; a failure is {"error": "reason"} with a 4xx (a 5xx only when the database is
// away or the server itself failed, never with its insides).

#include <cstdint>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "RateLimiter.h"
#include "ServerOptions.h"
#include "Store.h"
#include "TicketSigner.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

class Api {
public:
    // The largest request body taken: the longest record a board can hold, with its times.
    static constexpr std::size_t maxBody = std::size_t{16} << 20;
    // Most tickets one request may take, and most entries one page may hold.
    static constexpr int maxTickets = 16;
    static constexpr int maxPage = 100;

    Api(Store& store, const TicketSigner& signer, const ServerOptions& options);
    // Puts the routes, limits and error answers on the server.
    void Mount(httplib::Server& server);

private:
    void NewPlayer(const httplib::Request& req, httplib::Response& res);
    void SetName(const httplib::Request& req, httplib::Response& res);
    void GetPlayer(const httplib::Request& req, httplib::Response& res);
    void NewTickets(const httplib::Request& req, httplib::Response& res);
    void SubmitGame(const httplib::Request& req, httplib::Response& res);
    void GetGame(const httplib::Request& req, httplib::Response& res);
    void Leaderboard(const httplib::Request& req, httplib::Response& res);
    void Around(const httplib::Request& req, httplib::Response& res);

    // The signed-in player (Authorization: Bearer TOKEN), within the player's rate; nullopt with the answer
    // already written otherwise. Only the player's id is set.
    std::optional<Store::Player> SignedIn(const httplib::Request& req, httplib::Response& res);
    // The body as a JSON object; nullopt with a 4xx written otherwise.
    std::optional<nlohmann::json> Body(const httplib::Request& req, httplib::Response& res);
    // The board a leaderboard request names (path type, period, at, assisted); nullopt with a 4xx written.
    std::optional<Store::Board> BoardOf(const httplib::Request& req, httplib::Response& res,
                                        std::initializer_list<const char*> allowed);
    // Microseconds since 1970, UTC, on the server's clock.
    [[nodiscard]] std::int64_t Now() const;
    nlohmann::json EntryJson(const Store::Entry& e) const;

    Store& store_;
    const TicketSigner& signer_;
    ServerOptions options_;
    RateLimiter byAddress_;
    RateLimiter byPlayer_;
    RateLimiter signups_;
    // Turns for checking and storing a game. Replays are most of the server's work: with no more of them
    // running than the CPUs can take, a board read never queues behind dozens of them.
    std::counting_semaphore<1024> verifying_;
    // Token hashes already seen, with their players' ids.
    static constexpr size_t kSignedInKept = 1 << 17;
    std::mutex signedInMutex_;
    std::unordered_map<std::string, std::string> signedIn_;
};
