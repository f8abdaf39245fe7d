#include "engine/render/RendererChoice.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/platform/Platform.h"

namespace eng::RendererChoice {

namespace {

constexpr std::string_view kHeader = "tesk renderer choice 1";

// One line per value: a key or a reason must not be able to forge another line.
std::string OneLine(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

} // namespace

std::string EnvironmentKey(std::string_view videoDriver) {
    std::string key = "video=" + std::string(videoDriver);
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_VIDEO_X11_VISUALID",
          "LIBGL_ALWAYS_SOFTWARE", "LIBGL_DRIVERS_PATH", "GALLIUM_DRIVER", "MESA_LOADER_DRIVER_OVERRIDE",
          "__GLX_VENDOR_LIBRARY_NAME", "__EGL_VENDOR_LIBRARY_FILENAMES", "DRI_PRIME"}) {
        const char* v = std::getenv(name);
        key += std::string(";") + name + "=" + (v ? v : "");
    }
    return OneLine(key);
}

std::string FilePath() {
    return Platform::CacheFolder() + "renderer.txt";
}

Verdict Recall(const std::string& file, const std::string& key, std::time_t now) {
    std::ifstream in(file);
    std::string header, keyLine, verdictLine, timeLine;
    if (!std::getline(in, header) || header != kHeader) return Verdict::Unknown;
    if (!std::getline(in, keyLine) || keyLine != "key " + OneLine(key)) return Verdict::Unknown;
    if (!std::getline(in, verdictLine) || !std::getline(in, timeLine)) return Verdict::Unknown;
    if (timeLine.rfind("time ", 0) != 0) return Verdict::Unknown;
    char* end = nullptr;
    const long long when = std::strtoll(timeLine.c_str() + 5, &end, 10);
    if (end == timeLine.c_str() + 5 || *end != '\0') return Verdict::Unknown;
    const long long age = static_cast<long long>(now) - when;
    if (verdictLine == "verdict gl") return Verdict::Gl;
    if (verdictLine == "verdict software" && age >= 0 && age < static_cast<long long>(kRecheckAfterSeconds))
        return Verdict::Software;
    return Verdict::Unknown;
}

bool Remember(const std::string& file, const std::string& key, Verdict verdict, std::time_t now, std::string_view why) {
    if (verdict == Verdict::Unknown || file.empty()) return false;
    const std::string temp = file + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::trunc);
        out << kHeader << "\nkey " << OneLine(key) << "\nverdict " << (verdict == Verdict::Gl ? "gl" : "software")
            << "\ntime " << static_cast<long long>(now) << "\nwhy " << OneLine(why) << '\n';
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (!ec) return true;
    std::filesystem::remove(temp, ec);
    return false;
}

} // namespace eng::RendererChoice
