// The desktop's HTTP transport over cpp-httplib, loaded by HttpClient on first use (see
// engine/platform/HttpTransport.h).
#include "engine/platform/HttpTransport.h"

#include <httplib.h>

#include <charconv>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>

namespace {

// Short enough that a dead service costs the worker little, long enough for a replayed game.
constexpr time_t kConnectSeconds = 3;
constexpr time_t kReadSeconds = 10;

int RetryAfter(const httplib::Response& r) {
    const std::string v = r.get_header_value("Retry-After");
    int seconds = -1;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds);
    return ec == std::errc{} && end == v.data() + v.size() && seconds >= 0 ? seconds : -1;
}

eng::HttpResponse From(const httplib::Result& result) {
    eng::HttpResponse out;
    if (!result) {
        out.error = httplib::to_string(result.error());
        return out;
    }
    out.status = result->status;
    out.body = result->body;
    out.retryAfterSeconds = RetryAfter(*result);
    return out;
}

httplib::Headers Auth(const std::string& token) {
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    return h;
}

class HttplibTransport final : public eng::HttpTransport {
public:
    explicit HttplibTransport(const std::string& base) : client_(base) {
        client_.set_connection_timeout(kConnectSeconds, 0);
        client_.set_read_timeout(kReadSeconds, 0);
        client_.set_write_timeout(kReadSeconds, 0);
        client_.set_keep_alive(true);
        // The client writes a request's headers and its body as two sends: without this the body waits
        // for the server's delayed acknowledgement of the headers, some 40 ms on every submission.
        client_.set_tcp_nodelay(true);
    }
    [[nodiscard]] bool Valid() const { return client_.is_valid(); }

    eng::HttpResponse Post(const std::string& path, const std::string& json, const std::string& token) override {
        return From(client_.Post(path, Auth(token), json, "application/json"));
    }
    eng::HttpResponse Get(const std::string& path, const std::string& token) override {
        return From(client_.Get(path, Auth(token)));
    }

private:
    httplib::Client client_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) eng::HttpTransport* tesk_http_open(const char* baseUrl) {
    try {
        auto transport = std::make_unique<HttplibTransport>(baseUrl);
        return transport->Valid() ? transport.release() : nullptr;
    } catch (const std::exception&) {
        return nullptr; // nothing thrown crosses into the game
    }
}
static_assert(std::is_same_v<decltype(&tesk_http_open), eng::HttpTransportOpen>);
