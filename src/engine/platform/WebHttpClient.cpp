// The browser build's HTTP client: a page has no sockets, but a worker may make a synchronous
// XMLHttpRequest, which blocks just that worker as a socket call blocks the desktop's. The online
// service calls from its own thread, a worker of the page, so every call here keeps the desktop's
// contract: it returns the answer, or no answer with the reason, within the time-out.
//
// Why not emscripten's Fetch API: in Debian's emscripten 3.1.6 a synchronous fetch sets no time-out
// (a service that never answers would hold the worker for good) and reports every failure as status
// 0 with no reason; it also opens an IndexedDB database of its own before main. The request itself is
// a few lines of the page's own API.
#if defined(__EMSCRIPTEN__)

#include <emscripten.h>

#include "engine/platform/HttpClient.h"

namespace {

// The desktop's connect and read time-outs together: the browser has only one for the whole call.
constexpr int kTimeoutMs = 13000;

// Makes the request on the calling worker and keeps the answer there (Module.teskHttp, one per
// worker) for the calls below; returns the status, 0 when no answer came. A worker's synchronous
// request may have a time-out (a window's may not). A browser gives a refused cross-origin call,
// a refused connection and a dropped one alike as an error with no status, and tells the page no
// more; the console says which.
EM_JS(int, TeskHttpSend, (const char* method, const char* url, const char* body, const char* token, int timeoutMs), {
    var a = {status : 0, body : "", error : "", retry : ""};
    Module.teskHttp = a;
    if (typeof XMLHttpRequest != "function") {
        a.error = "this browser cannot make requests from a worker";
        return 0;
    }
    var xhr = new XMLHttpRequest();
    try {
        xhr.open(UTF8ToString(method), UTF8ToString(url), false);
        xhr.timeout = timeoutMs;
        var t = UTF8ToString(token);
        if (t) xhr.setRequestHeader("Authorization", "Bearer " + t);
        if (body) xhr.setRequestHeader("Content-Type", "application/json");
        xhr.send(body ? UTF8ToString(body) : null);
        a.status = xhr.status;
        a.body = xhr.responseText || "";
        a.retry = xhr.getResponseHeader("Retry-After") || "";
    } catch (e) {
        a.status = 0;
        a.error = e && e.name == "TimeoutError" ? "timed out"
                                                : "no answer (the service is down, the device is offline, or the " +
                                                      "service does not let this page in)";
    }
    if (a.status == 0 && !a.error) a.error = "no answer";
    return a.status;
});

// The size in UTF-8 of a part of the kept answer: 0 the body, 1 the reason, 2 the Retry-After header.
EM_JS(int, TeskHttpPartSize, (int part), {
    var a = Module.teskHttp;
    if (!a) return 0;
    return lengthBytesUTF8(part == 0 ? a.body : part == 1 ? a.error : a.retry);
});

// Copies a part of the kept answer to out (size bytes, room for the closing zero included).
EM_JS(void, TeskHttpPartCopy, (int part, char* out, int size), {
    var a = Module.teskHttp;
    if (!a) return;
    stringToUTF8(part == 0 ? a.body : part == 1 ? a.error : a.retry, out, size);
});

std::string Part(int part) {
    const int size = TeskHttpPartSize(part);
    std::string out(static_cast<size_t>(size) + 1, '\0');
    TeskHttpPartCopy(part, out.data(), size + 1);
    out.resize(static_cast<size_t>(size));
    return out;
}

} // namespace

namespace eng {

struct HttpClient::Impl {
    std::string base; // empty when the URL is not a service's
};

HttpClient::HttpClient(const std::string& baseUrl) : impl_(std::make_unique<Impl>()) {
    if (!IsServiceUrl(baseUrl)) return;
    impl_->base = baseUrl;
    if (impl_->base.back() == '/') impl_->base.pop_back();
}

HttpClient::~HttpClient() = default;

bool HttpClient::Usable() const {
    return !impl_->base.empty();
}

namespace {

HttpResponse Call(const std::string& base, const char* method, const std::string& path, const std::string* json,
                  const std::string& token) {
    if (base.empty()) return {0, {}, "not a service URL", -1};
    const std::string url = base + path;
    HttpResponse out;
    out.status = TeskHttpSend(method, url.c_str(), json ? json->c_str() : nullptr, token.c_str(), kTimeoutMs);
    if (out.status == 0) {
        out.error = Part(1);
        return out;
    }
    out.body = Part(0);
    out.retryAfterSeconds = HttpClient::RetryAfterSeconds(Part(2));
    return out;
}

} // namespace

HttpResponse HttpClient::Post(const std::string& path, const std::string& json, const std::string& token) {
    return Call(impl_->base, "POST", path, &json, token);
}

HttpResponse HttpClient::Get(const std::string& path, const std::string& token) {
    return Call(impl_->base, "GET", path, nullptr, token);
}

} // namespace eng

#endif
