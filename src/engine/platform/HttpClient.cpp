#include "engine/platform/HttpClient.h"

#include <cctype>
#include <charconv>

#if !defined(__EMSCRIPTEN__)
#include <httplib.h>
#endif

namespace eng {

namespace {

#if !defined(__EMSCRIPTEN__)
// Short enough that a dead service costs the worker little, long enough for a replayed game.
constexpr time_t kConnectSeconds = 3;
constexpr time_t kReadSeconds = 10;

int RetryAfter(const httplib::Response& r) {
    const std::string v = r.get_header_value("Retry-After");
    int seconds = -1;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds);
    return ec == std::errc{} && end == v.data() + v.size() && seconds >= 0 ? seconds : -1;
}

HttpResponse From(const httplib::Result& result) {
    HttpResponse out;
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

#endif

} // namespace

#if !defined(__EMSCRIPTEN__)
struct HttpClient::Impl {
    std::unique_ptr<httplib::Client> client;
};
#endif

bool HttpClient::IsServiceUrl(const std::string& url) {
    std::string rest;
    if (url.rfind("http://", 0) == 0)
        rest = url.substr(7);
    else if (url.rfind("https://", 0) == 0)
        rest = url.substr(8);
    else
        return false;
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty() || rest.size() > 253) return false;
    const size_t colon = rest.rfind(':');
    const std::string host = colon == std::string::npos ? rest : rest.substr(0, colon);
    if (host.empty()) return false;
    for (const char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    if (colon == std::string::npos) return true;
    const std::string port = rest.substr(colon + 1);
    int p = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
    return ec == std::errc{} && end == port.data() + port.size() && p > 0 && p < 65536;
}

#if defined(__EMSCRIPTEN__)
// A page has no sockets of its own: in the browser build every call fails with the reason, and the
// game stays offline as it does without a server.
struct HttpClient::Impl {};

HttpClient::HttpClient(const std::string& /*baseUrl*/) : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() = default;

bool HttpClient::Usable() const {
    return false;
}

HttpResponse HttpClient::Post(const std::string& /*path*/, const std::string& /*json*/, const std::string& /*token*/) {
    return {0, {}, "no online service in the browser build", -1};
}

HttpResponse HttpClient::Get(const std::string& /*path*/, const std::string& /*token*/) {
    return {0, {}, "no online service in the browser build", -1};
}
#else
HttpClient::HttpClient(const std::string& baseUrl) : impl_(std::make_unique<Impl>()) {
    if (!IsServiceUrl(baseUrl)) return;
    std::string base = baseUrl;
    if (base.back() == '/') base.pop_back();
    impl_->client = std::make_unique<httplib::Client>(base);
    if (!impl_->client->is_valid()) {
        impl_->client.reset();
        return;
    }
    impl_->client->set_connection_timeout(kConnectSeconds, 0);
    impl_->client->set_read_timeout(kReadSeconds, 0);
    impl_->client->set_write_timeout(kReadSeconds, 0);
    impl_->client->set_keep_alive(true);
}

HttpClient::~HttpClient() = default;

bool HttpClient::Usable() const {
    return impl_->client != nullptr;
}

HttpResponse HttpClient::Post(const std::string& path, const std::string& json, const std::string& token) {
    if (!impl_->client) return {0, {}, "not a service URL", -1};
    return From(impl_->client->Post(path, Auth(token), json, "application/json"));
}

HttpResponse HttpClient::Get(const std::string& path, const std::string& token) {
    if (!impl_->client) return {0, {}, "not a service URL", -1};
    return From(impl_->client->Get(path, Auth(token)));
}

#endif

} // namespace eng
