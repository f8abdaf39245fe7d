#pragma once
// A small client of the leaderboard service for tests and the load generator: one keep-alive connection,
// JSON in and out.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Client;
}

class ServiceClient {
public:
    struct Answer {
        int status = 0; // 0 when no answer came (no connection)
        nlohmann::json body;
        std::string retryAfter;
    };
    struct Player {
        std::string id;
        std::string token;
    };

    explicit ServiceClient(int port, int timeoutSeconds = 10);
    ~ServiceClient();
    ServiceClient(ServiceClient&&) noexcept;
    ServiceClient& operator=(ServiceClient&&) noexcept;

    // Any request; `body` is sent as it is, with the content type given (none when empty).
    Answer Send(const std::string& method, const std::string& path, const std::string& body = "",
                const std::string& token = "", const std::string& contentType = "application/json");
    Answer Post(const std::string& path, const nlohmann::json& body, const std::string& token = "");
    Answer Get(const std::string& path);

    // A new player; throws std::runtime_error when the service refuses.
    Player NewPlayer();
    // Tickets for that board; throws std::runtime_error when the service refuses.
    std::vector<nlohmann::json> Tickets(const Player& p, int type, int count);
    Answer Submit(const Player& p, const nlohmann::json& ticket, const nlohmann::json& record);

private:
    std::unique_ptr<httplib::Client> client_;
};
