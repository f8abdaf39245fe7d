#include "engine/platform/Platform.h"

#include <SDL.h>
#include <pwd.h>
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
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/BuildInfo.h"
#include "engine/platform/Prefs.h"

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

#if defined(__linux__)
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
#endif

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

namespace fs = std::filesystem;

// The home folder: $HOME when it is an absolute path, else the one the password database gives.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return "";
}

// An XDG base folder: the variable when it holds an absolute path (an empty or relative value
// counts as unset), else underHome inside the home folder; empty when there is no home either.
fs::path XdgBase(const char* variable, const char* underHome) {
    if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
    const std::string home = HomeFolder();
    return home.empty() ? fs::path() : fs::path(home) / underHome;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Moves the saves that earlier versions kept in `from` into `to`. The store's journal files go
// before the store itself, so a move cut short is finished by the next start and never leaves a
// store without its journal; nothing already in `to` is replaced. True when `to` is ready.
bool MoveSaves(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) {
        Log::Warn("platform: cannot create the folder " + to.string() + " (" + ec.message() + ")");
        return false;
    }
    const std::string store = Prefs::kFileName;
    std::vector<std::string> names;
    for (const char* suffix : {"-journal", "-wal", "-shm", ""})
        names.push_back(store + suffix);
    // Stepped with an error code: a folder that cannot be read is reported, never thrown.
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(store, 0) != 0) names.push_back(name);
    }
    if (ec) {
        Log::Warn("platform: cannot read the folder " + from.string() + " (" + ec.message() + ")");
        return false;
    }
    for (const std::string& name : names) {
        const fs::path source = from / name;
        if (!Exists(source)) continue;
        // The store's own files belong together: a journal left by a cut-short move is replaced
        // by the one that goes with the store. Anything else already there stays.
        const bool storeFile = name.rfind(store, 0) == 0;
        if (!storeFile && Exists(to / name)) {
            Log::Warn("platform: " + (to / name).string() + " is already there; the earlier " + source.string() +
                      " stays where it is");
            continue;
        }
        fs::rename(source, to / name, ec);
        if (ec) {
            Log::Warn("platform: cannot move " + source.string() + " to " + to.string() + " (" + ec.message() + ")");
            return false;
        }
    }
    // The old folders go once they are empty (remove leaves a folder that still holds something).
    fs::remove(from, ec);
    fs::remove(from.parent_path(), ec);
    return true;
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
    if (const fs::path base = XdgBase("XDG_CACHE_HOME", ".cache"); !base.empty()) return EnsureFolder(base / "tesk");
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
        SetDataFolder(UserDataFolder());
    }
    return instance.dataFolder;
}

std::string UserDataFolder() {
    const fs::path base = XdgBase("XDG_DATA_HOME", ".local/share");
    return base.empty() ? "" : WithSlash((base / "tesk").string());
}

std::string PrepareUserDataFolder() {
    const fs::path base = XdgBase("XDG_DATA_HOME", ".local/share");
    if (base.empty()) return "";
    const fs::path folder = base / "tesk";
    // Earlier versions kept everything in Tesk/Tesk under the same base.
    const fs::path earlier = base / "Tesk" / "Tesk";
    std::error_code ec;
    if (!fs::is_directory(earlier, ec) || fs::equivalent(earlier, folder, ec)) return WithSlash(folder.string());
    if (Exists(folder / Prefs::kFileName)) {
        Log::Info("platform: the saves of an earlier version stay untouched in " + earlier.string() + ", as " +
                  folder.string() + " already holds a store");
        return WithSlash(folder.string());
    }
    if (!MoveSaves(earlier, folder)) {
        // Nothing is lost: this run goes on with the saves where they are.
        Log::Warn("platform: using " + earlier.string() + " for this run");
        return WithSlash(earlier.string());
    }
    Log::Info("platform: moved the saves from " + earlier.string() + " to " + folder.string());
    return WithSlash(folder.string());
}

} // namespace eng::Platform
