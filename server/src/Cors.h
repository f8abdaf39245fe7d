#pragma once
// What a browser needs to let the game's page talk to the service from another origin: the answers of
// the preflight (OPTIONS) and an Access-Control-Allow-Origin on every answer, for the origins the server
// was started with (--allow-origin) and for no other. No cookie or other credential is ever taken (the
// token travels in the Authorization header the page sets itself), so Access-Control-Allow-Credentials is
// never sent.

#include <string>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

class Cors {
public:
    // Serves these origins (each "scheme://host[:port]"); none: no page of another origin is let in.
    explicit Cors(std::vector<std::string> origins);
    // Puts the preflight route and the answers' headers on the server.
    void Mount(httplib::Server& server) const;

    // Whether a text is an origin as a browser sends it: http:// or https://, a host, an optional port,
    // nothing after.
    [[nodiscard]] static bool IsOrigin(const std::string& text);

private:
    void Preflight(const httplib::Request& req, httplib::Response& res) const;
    void Headers(const httplib::Request& req, httplib::Response& res) const;
    [[nodiscard]] bool Allowed(const std::string& origin) const;

    std::vector<std::string> origins_;
};
