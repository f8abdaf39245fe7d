/*
 * Checks service URLs and Retry-After values and, outside the browser build, passes each request
 * to a transport object that a dynamically loaded module creates. The constructor validates the
 * URL, gets the module's entry point and asks it for a transport. Post and Get then go to that
 * transport or, when there is none, return status 0 with the stored reason. The entry point and
 * its load error are shared by the whole process, while each client owns its transport.
 */
#include "engine/platform/HttpClient.h"

#include <cctype>
#include <charconv>
#include <string>
#include <vector>

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/HttpTransport.h"
#endif

namespace eng {

namespace {

#if !defined(__EMSCRIPTEN__)
// Where the module may be: beside the program (the build folder), in the installed library folder
// relative to the program's (a moved install), that folder as installed, and where this build made it.
std::vector<std::string> ModulePlaces() {
    std::vector<std::string> places;
    char self[PATH_MAX];
    // readlink writes no terminating null, so the returned length bounds the string; a failure
    // gives -1 and skips both places relative to the program.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        const std::filesystem::path bin =
            std::filesystem::path(std::string(self, static_cast<size_t>(n))).parent_path();
        places.push_back((bin / kHttpModuleFile).string());
        places.push_back((bin / TESK_HTTP_MODULE_FROM_BIN / kHttpModuleFile).string());
    }
    places.push_back(std::string(TESK_HTTP_MODULE_DIR) + "/" + kHttpModuleFile);
    places.push_back(TESK_HTTP_MODULE_BUILT);
    return places;
}

// The module's entry point, loaded once for the process (null when the module is missing: every
// call then fails with why).
HttpTransportOpen Module(std::string& why) {
    static std::once_flag once;
    static HttpTransportOpen entry = nullptr;
    static std::string error;
    // A failed search is remembered too: later clients get the same error without another try.
    std::call_once(once, [] {
        std::string reason = "not found";
        for (const std::string& place : ModulePlaces()) {
            std::error_code ec;
            if (!std::filesystem::exists(place, ec)) continue;
            void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
            // On success the handle stays open, because the entry point and the transports' code
            // live in the module.
            if (handle && (entry = reinterpret_cast<HttpTransportOpen>(dlsym(handle, kHttpTransportOpen)))) return;
            // Read before dlclose, which may replace the message; the last failing place's reason
            // is the one reported.
            if (const char* e = dlerror()) reason = e; // a module there that does not load says why
            if (handle) dlclose(handle);
        }
        error = std::string("the online module ") + kHttpModuleFile + " cannot be loaded (" + reason + ")";
        Log::Warn("online: " + error + "; the game stays offline");
    });
    why = error;
    return entry;
}
#endif

} // namespace

#if !defined(__EMSCRIPTEN__)
struct HttpClient::Impl {
    std::unique_ptr<HttpTransport> transport;
    // Also stays as the reason when the module's entry point returns null.
    std::string error = "not a service URL"; // why calls fail while there is no transport
};
#endif

int HttpClient::RetryAfterSeconds(const std::string& header) {
    int seconds = -1;
    const auto [end, ec] = std::from_chars(header.data(), header.data() + header.size(), seconds);
    // The number must fill the whole header: "120" gives 120, while "120s", "-5" and an
    // overflowing value give -1.
    return !header.empty() && ec == std::errc{} && end == header.data() + header.size() && seconds >= 0 ? seconds : -1;
}

bool HttpClient::IsServiceUrl(const std::string& url) {
    std::string rest;
    if (url.rfind("http://", 0) == 0)
        rest = url.substr(7);
    else if (url.rfind("https://", 0) == 0)
        rest = url.substr(8);
    else
        return false;
    // Only one slash is dropped; a second one fails the host or port check below.
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty() || rest.size() > 253) return false;
    // Splitting at the last colon leaves "a:b" as the host of "a:b:80", which the character check
    // refuses.
    const size_t colon = rest.rfind(':');
    const std::string host = colon == std::string::npos ? rest : rest.substr(0, colon);
    if (host.empty()) return false;
    for (const char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    if (colon == std::string::npos) return true;
    const std::string port = rest.substr(colon + 1);
    int p = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
    // An empty port fails to parse, and "8080/x" stops before the end, so both are refused.
    return ec == std::errc{} && end == port.data() + port.size() && p > 0 && p < 65536;
}

#if !defined(__EMSCRIPTEN__)
// The browser build's is over the page's XMLHttpRequest: WebHttpClient.cpp.
HttpClient::HttpClient(const std::string& baseUrl) : impl_(std::make_unique<Impl>()) {
    if (!IsServiceUrl(baseUrl)) return;
    std::string base = baseUrl;
    if (base.back() == '/') base.pop_back();
    std::string why;
    if (const HttpTransportOpen entry = Module(why))
        impl_->transport.reset(entry(base.c_str()));
    else
        impl_->error = why;
}

// Defaulted here because unique_ptr needs the complete Impl to delete it.
HttpClient::~HttpClient() = default;

bool HttpClient::Usable() const {
    return impl_->transport != nullptr;
}

HttpResponse HttpClient::Post(const std::string& path, const std::string& json, const std::string& token) {
    if (!impl_->transport) return {0, {}, impl_->error, -1};
    return impl_->transport->Post(path, json, token);
}

HttpResponse HttpClient::Get(const std::string& path, const std::string& token) {
    if (!impl_->transport) return {0, {}, impl_->error, -1};
    return impl_->transport->Get(path, token);
}

#endif

} // namespace eng
