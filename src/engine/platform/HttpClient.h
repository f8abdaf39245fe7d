#pragma once
// A small HTTP/1.1 client for the game's online services. Every call blocks until the answer or
// its time-out, so it belongs on a worker thread, never on the frame's. One client talks to one
// service (a base URL such as "http://127.0.0.1:8080"); it is not shared between threads. On the
// desktop it speaks through the transport module; in the browser build (WebHttpClient.cpp) over
// the page's XMLHttpRequest, from the calling worker, with the same answers and reasons.

#include <memory>
#include <string>

namespace eng {

struct HttpResponse {
    int status = 0; // 0 when no answer came (error says why)
    std::string body;
    std::string error;          // the transport's reason when no answer came
    int retryAfterSeconds = -1; // the Retry-After header of a 429 or 503, -1 without one

    [[nodiscard]] bool Answered() const { return status != 0; }
};

class HttpClient {
public:
    // A client of the service at baseUrl; an unusable URL makes every call fail with a reason.
    explicit HttpClient(const std::string& baseUrl);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Whether the base URL names a service this client can reach (http:// or https://, a host).
    [[nodiscard]] bool Usable() const;
    // POSTs a JSON body to path, with "Authorization: Bearer token" when the token is not empty.
    [[nodiscard]] HttpResponse Post(const std::string& path, const std::string& json, const std::string& token);
    // GETs path, with the bearer token when it is not empty.
    [[nodiscard]] HttpResponse Get(const std::string& path, const std::string& token);

    // Whether a text is a service URL the client takes: http:// or https://, a host, an optional
    // port, no path, query or user part.
    [[nodiscard]] static bool IsServiceUrl(const std::string& url);
    // A Retry-After header's whole seconds; -1 when it is none (empty, a date, not a number).
    [[nodiscard]] static int RetryAfterSeconds(const std::string& header);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
