#include "engine/platform/Platform.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/BuildInfo.h"

namespace eng::Platform {

namespace {

struct State {
    bool dataFolderSet = false;
    std::string dataFolder;
    std::string lastURL;
};

State instance;

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Only web pages are handed to the desktop: a link must never start a local program or file.
bool IsWebURL(std::string_view url) {
    const std::size_t rest = StartsWithNoCase(url, "https://") ? 8 : StartsWithNoCase(url, "http://") ? 7 : 0;
    if (rest == 0 || url.size() == rest) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

// True when an executable named program is in one of PATH's folders.
bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string_view rest(path);
    while (true) {
        const std::size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

// A plausible ISO 639 code: two or three letters ("POSIX" and friends are not languages).
bool IsLanguageCode(const char* language) {
    const std::size_t n = std::strlen(language);
    if (n < 2 || n > 3) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isalpha(static_cast<unsigned char>(language[i]))) return false;
    return true;
}

// The first preferred locale with a real language code: {language lower-case, country upper-case}.
std::pair<std::string, std::string> PreferredLocale() {
    std::pair<std::string, std::string> result;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return result;
    for (const SDL_Locale* l = locales; l->language; ++l) {
        if (!IsLanguageCode(l->language)) continue;
        for (const char* c = l->language; *c; ++c)
            result.first += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        if (l->country)
            for (const char* c = l->country; *c; ++c)
                result.second += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        break;
    }
    SDL_free(locales);
    return result;
}

std::string EnsureFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) Log::Warn("platform: cannot create the folder " + folder.string() + " (" + ec.message() + ")");
    return WithSlash(folder.string());
}

} // namespace

void OpenURL(const std::string& url) {
    if (!IsWebURL(url)) {
        Log::Warn("platform: not opening \"" + url + "\": only http and https pages are opened");
        return;
    }
    instance.lastURL = url;
    // With no window (headless, or no engine at all as in unit tests) there is no player to show
    // a browser to: the request is only recorded.
    if (!Engine::HasCurrent() || Engine::Current().config().headless) {
        Log::Info("platform: headless run, not opening " + url);
        return;
    }
#if defined(__linux__)
    // SDL starts xdg-open in the background and reports success whatever happens next, so the
    // one failure we can see is that there is nothing to start.
    if (!OnPath("xdg-open")) {
        Log::Warn("platform: cannot open " + url + ": xdg-open is not on PATH");
        return;
    }
#endif
    if (SDL_OpenURL(url.c_str()) != 0) Log::Warn("platform: cannot open " + url + " (" + SDL_GetError() + ")");
}

std::string LastRequestedURL() {
    return instance.lastURL;
}

std::string SystemLanguage() {
    std::string language = PreferredLocale().first;
    return language.empty() ? "en" : language;
}

std::string SystemCountry() {
    return PreferredLocale().second;
}

std::string UtcDateText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    return text;
}

std::string VersionText() {
    return TESK_VERSION_TEXT;
}

int ScreenWidth() {
    return Engine::HasCurrent() ? Engine::Current().WindowWidth() : 0;
}

int ScreenHeight() {
    return Engine::HasCurrent() ? Engine::Current().WindowHeight() : 0;
}

void Quit() {
    if (Engine::HasCurrent())
        Engine::Current().RequestQuit();
    else
        Log::Warn("platform: quit requested with no engine running");
}

std::string CacheFolder() {
    // XDG: a relative XDG_CACHE_HOME is invalid and must be ignored.
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return EnsureFolder(std::filesystem::path(xdg) / "tesk");
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return EnsureFolder(std::filesystem::path(home) / ".cache" / "tesk");
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) temp = "/tmp";
    return EnsureFolder(temp / ("tesk-cache-" + std::to_string(getuid())));
}

void SetDataFolder(std::string folder) {
    instance.dataFolderSet = true;
    instance.dataFolder = WithSlash(std::move(folder));
}

std::string DataFolder() {
    if (!instance.dataFolderSet) {
        // Before the engine has chosen, the same per-user folder it would choose by default.
        char* pref = SDL_GetPrefPath("Tesk", "Tesk");
        SetDataFolder(pref ? pref : "");
        SDL_free(pref);
    }
    return instance.dataFolder;
}

} // namespace eng::Platform
