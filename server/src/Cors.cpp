#include "Cors.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

// What the page's client sends: JSON bodies, GET for the boards, POST for players, tickets and games, PUT
// for a name; and no header beyond the token and the body's type.
constexpr const char* kMethods = "GET, POST, PUT";
constexpr const char* kHeaders = "Authorization, Content-Type";
// A browser asks again after this many seconds (Chromium keeps an answer at most two hours).
constexpr const char* kMaxAge = "600";

void Fail(httplib::Response& res, int status, const char* error) {
    res.status = status;
    res.set_content(nlohmann::json{{"error", error}}.dump(), "application/json");
}

std::string Trimmed(const std::string& s) {
    const size_t from = s.find_first_not_of(" \t");
    if (from == std::string::npos) return {};
    return s.substr(from, s.find_last_not_of(" \t") - from + 1);
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Every header a preflight names is one the service takes.
bool HeadersTaken(const std::string& list) {
    size_t from = 0;
    while (from <= list.size()) {
        const size_t comma = std::min(list.find(',', from), list.size());
        const std::string name = Lower(Trimmed(list.substr(from, comma - from)));
        if (!name.empty() && name != "authorization" && name != "content-type") return false;
        from = comma + 1;
    }
    return true;
}

} // namespace

Cors::Cors(std::vector<std::string> origins) : origins_(std::move(origins)) {}

bool Cors::IsOrigin(const std::string& text) {
    std::string rest;
    if (text.rfind("http://", 0) == 0)
        rest = text.substr(7);
    else if (text.rfind("https://", 0) == 0)
        rest = text.substr(8);
    else
        return false;
    if (rest.empty() || rest.size() > 260) return false;
    // The host: a name or an IPv4 address in lower case, or an IPv6 address in brackets.
    size_t end = 0;
    if (rest[0] == '[') {
        end = rest.find(']');
        if (end == std::string::npos || end < 3) return false;
        for (size_t k = 1; k < end; ++k)
            if (!std::isxdigit(static_cast<unsigned char>(rest[k])) && rest[k] != ':') return false;
        ++end;
    } else {
        while (end < rest.size() && ((rest[end] >= 'a' && rest[end] <= 'z') || (rest[end] >= '0' && rest[end] <= '9') ||
                                     rest[end] == '.' || rest[end] == '-'))
            ++end;
        if (end == 0) return false;
    }
    if (end == rest.size()) return true;
    if (rest[end] != ':' || end + 1 == rest.size() || rest.size() - end - 1 > 5) return false;
    int port = 0;
    for (size_t k = end + 1; k < rest.size(); ++k) {
        if (rest[k] < '0' || rest[k] > '9') return false;
        port = port * 10 + (rest[k] - '0');
    }
    return port > 0 && port < 65536;
}

bool Cors::Allowed(const std::string& origin) const {
    return !origin.empty() && std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

void Cors::Mount(httplib::Server& server) const {
    server.Options(R"(/v1/.*)", [this](const httplib::Request& req, httplib::Response& res) { Preflight(req, res); });
    // After every handler, the library's own answers (404, 413) and the rate limit's 429 too: a page must be
    // able to read why it was refused and when to try again.
    server.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) { Headers(req, res); });
}

void Cors::Preflight(const httplib::Request& req, httplib::Response& res) const {
    const std::string origin = req.get_header_value("Origin");
    const std::string method = req.get_header_value("Access-Control-Request-Method");
    if (origin.empty() || method.empty()) return Fail(res, 405, "that method is not allowed here");
    if (!Allowed(origin)) return Fail(res, 403, "pages of this origin may not use the service");
    if (method != "GET" && method != "POST" && method != "PUT")
        return Fail(res, 403, "the service takes GET, POST and PUT");
    if (!HeadersTaken(req.get_header_value("Access-Control-Request-Headers")))
        return Fail(res, 403, "the service takes no header but Authorization and Content-Type");
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", kMethods);
    res.set_header("Access-Control-Allow-Headers", kHeaders);
    res.set_header("Access-Control-Max-Age", kMaxAge);
}

void Cors::Headers(const httplib::Request& req, httplib::Response& res) const {
    if (origins_.empty()) return;
    // The answer depends on the asking page: a cache in between must keep one per origin.
    res.set_header("Vary", "Origin");
    const std::string origin = req.get_header_value("Origin");
    if (!Allowed(origin)) return;
    res.set_header("Access-Control-Allow-Origin", origin);
    // The client backs off by it; a browser hides every other header from the page unless named.
    res.set_header("Access-Control-Expose-Headers", "Retry-After");
}
