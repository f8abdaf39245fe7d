#pragma once
// What carries HttpClient's calls on the desktop: a module of its own (libtesk-http.so, built from
// src/modules/http) that HttpClient loads the first time it talks to a service, so a game that
// never goes online never loads the HTTP and TLS libraries (their start-up alone costs milliseconds
// and megabytes).

#include <string>

#include "engine/platform/HttpClient.h"

namespace eng {

class HttpTransport {
public:
    HttpTransport() = default;
    virtual ~HttpTransport() = default;
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // POSTs a JSON body to path, with "Authorization: Bearer token" when the token is not empty.
    virtual HttpResponse Post(const std::string& path, const std::string& json, const std::string& token) = 0;
    // GETs path, with the bearer token when it is not empty.
    virtual HttpResponse Get(const std::string& path, const std::string& token) = 0;
};

// The module's one entry point, by this name: a transport to the service at baseUrl (a service URL
// without its trailing slash), or null when the URL cannot be used.
using HttpTransportOpen = HttpTransport* (*)(const char* baseUrl);
inline constexpr const char* kHttpTransportOpen = "tesk_http_open";
// The module's file name.
inline constexpr const char* kHttpModuleFile = "libtesk-http.so";

} // namespace eng
