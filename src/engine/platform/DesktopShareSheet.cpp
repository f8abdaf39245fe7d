#include "engine/platform/DesktopShareSheet.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/WholeFile.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

std::string Home() {
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? home : "";
}

// XDG_PICTURES_DIR as xdg-user-dirs writes it: XDG_PICTURES_DIR="$HOME/Pictures" or an
// absolute path. A value equal to $HOME means the folder is switched off.
std::string XdgPicturesDir(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path file = config && config[0] == '/' ? fs::path(config) / "user-dirs.dirs"
                                                     : fs::path(home) / ".config" / "user-dirs.dirs";
    const std::string text = ReadAllText(file.string()).value_or("");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    for (std::size_t at = 0; NextLine(text, at, line);) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        else if (value.empty() || value[0] != '/')
            return "";
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        return value == home ? "" : value;
    }
    return "";
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

} // namespace

std::string DesktopShareSheet::Folder() const {
    if (!folderOverride.empty()) return folderOverride;
    const std::string home = Home();
    if (!home.empty()) {
        if (const std::string xdg = XdgPicturesDir(home); IsFolder(xdg)) return xdg;
        if (const std::string pictures = home + "/Pictures"; IsFolder(pictures)) return pictures;
    }
    return Platform::CacheFolder();
}

std::optional<std::string> DesktopShareSheet::Share(const std::string& pngPath, const std::string& subject,
                                                    const std::string& text) {
    ++shares;
    subject_ = subject;
    text_ = text;

    const fs::path source(pngPath);
    const fs::path folder(Folder());
    const fs::path target = folder / source.filename();
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        Log::Error("share: the picture " + pngPath + " is not there; nothing shared");
        return std::nullopt;
    }
    fs::create_directories(folder, ec);
    if (!fs::equivalent(source, target, ec)) {
        // Copy beside the target and rename, so a failed copy never leaves half a picture under
        // the name the player is told about.
        // Read and written with plain stdio (a picture is small): the browser build links this file
        // too, and the library's own copy would bring the C++ stream machinery into the page.
        const fs::path partial = target.string() + ".part";
        ec.clear();
        const auto bytes = ReadAllText(source.string());
        std::string why;
        if (!bytes || !WriteAllText(partial.string(), *bytes))
            why = std::strerror(errno);
        else if (fs::rename(partial, target, ec); ec)
            why = ec.message();
        if (!why.empty()) {
            std::error_code ignored;
            fs::remove(partial, ignored);
            Log::Error("share: cannot save the picture in " + folder.string() + " (" + why + ")");
            return std::nullopt;
        }
    }

    const bool headless = !Engine::HasCurrent() || Engine::Current().config().headless;
    if (!headless && SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) != 0)
        Log::Warn(std::string("share: cannot copy the message to the clipboard (") + SDL_GetError() + ")");
    Log::Info("share: picture saved as " + target.string() + (headless ? "" : "; message copied to the clipboard"));
    return target.string();
}

} // namespace eng
