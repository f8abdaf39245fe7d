/*
 * Judges from environment variables and device files whether GL would run on the CPU, and keeps a
 * verdict between runs in a small text file. GlPlaces::Here gathers the facts and
 * SoftwareWithoutAsking turns them into a reason, without opening a window or GL. Remember stores
 * a verdict under a key, and Recall gives it back only for the same key, as EnvironmentKey builds
 * from the video driver and the variables. Whatever Recall cannot read or match comes back as
 * Unknown.
 */
#include "engine/render/RendererChoice.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/platform/Platform.h"
#include "engine/platform/WholeFile.h"

namespace eng::RendererChoice {

namespace {

// Recall compares the whole line, so changing this text makes existing files read as Unknown.
constexpr std::string_view kHeader = "tesk renderer choice 1";

// One line per value: a key or a reason must not be able to forge another line.
std::string OneLine(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

// Mesa reads its yes/no settings this way: these words are yes, anything else is no.
bool MesaYes(std::string_view v) {
    std::string lower(v);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "1" || lower == "true" || lower == "y" || lower == "yes";
}

std::string Variable(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

} // namespace

GlPlaces GlPlaces::Here() {
    GlPlaces p;
    p.alwaysSoftware = Variable("LIBGL_ALWAYS_SOFTWARE");
    p.galliumDriver = Variable("GALLIUM_DRIVER");
    p.loaderOverride = Variable("MESA_LOADER_DRIVER_OVERRIDE");
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    // Every GPU driver of the desktop opens a render node for GL; the NVIDIA driver without its
    // DRM module has only its own devices, so those count as a GPU too.
    p.renderNode = false;
    // With an error code nothing is thrown here: a missing /dev/dri just skips the loop.
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with("renderD")) p.renderNode = true;
    p.renderNode = p.renderNode || std::filesystem::exists("/dev/nvidiactl", ec);
#endif
    return p;
}

// An empty result means no reason was found. Explicit settings are tested before the render node,
// so the reason names the setting where both apply.
std::string SoftwareWithoutAsking(const GlPlaces& places) {
    if (MesaYes(places.alwaysSoftware)) return "LIBGL_ALWAYS_SOFTWARE is set";
    for (std::string_view cpu : {"llvmpipe", "softpipe", "swr"})
        if (places.galliumDriver == cpu) return "GALLIUM_DRIVER is " + places.galliumDriver;
    for (std::string_view cpu : {"swrast", "kms_swrast"})
        if (places.loaderOverride == cpu) return "MESA_LOADER_DRIVER_OVERRIDE is " + places.loaderOverride;
    if (!places.renderNode) return "no GPU render node";
    return "";
}

std::string EnvironmentKey(std::string_view videoDriver) {
    std::string key = "video=" + std::string(videoDriver);
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_VIDEO_X11_VISUALID",
          "LIBGL_ALWAYS_SOFTWARE", "LIBGL_DRIVERS_PATH", "GALLIUM_DRIVER", "MESA_LOADER_DRIVER_OVERRIDE",
          "__GLX_VENDOR_LIBRARY_NAME", "__EGL_VENDOR_LIBRARY_FILENAMES", "DRI_PRIME"}) {
        // An unset variable and an empty one give the same text.
        const char* v = std::getenv(name);
        key += std::string(";") + name + "=" + (v ? v : "");
    }
    return OneLine(key);
}

std::string FilePath() {
    return Platform::CacheFolder() + "renderer.txt";
}

Verdict Recall(const std::string& file, const std::string& key, std::time_t now) {
    const std::string text = ReadAllText(file).value_or("");
    std::size_t at = 0;
    std::string header, keyLine, verdictLine, timeLine;
    if (!NextLine(text, at, header) || header != kHeader) return Verdict::Unknown;
    // The key was flattened by OneLine when written, so it must be flattened again to match.
    if (!NextLine(text, at, keyLine) || keyLine != "key " + OneLine(key)) return Verdict::Unknown;
    if (!NextLine(text, at, verdictLine) || !NextLine(text, at, timeLine)) return Verdict::Unknown;
    if (timeLine.rfind("time ", 0) != 0) return Verdict::Unknown;
    char* end = nullptr;
    const long long when = std::strtoll(timeLine.c_str() + 5, &end, 10);
    // Refuses a time without digits or with anything after them, such as "time 12x".
    if (end == timeLine.c_str() + 5 || *end != '\0') return Verdict::Unknown;
    const long long age = static_cast<long long>(now) - when;
    // A GL verdict does not age. A software one expires, and a time in the future does not count:
    // written at 1000 and read at 900, its age is -100, giving Unknown.
    if (verdictLine == "verdict gl") return Verdict::Gl;
    if (verdictLine == "verdict software" && age >= 0 && age < static_cast<long long>(kRecheckAfterSeconds))
        return Verdict::Software;
    return Verdict::Unknown;
}

bool Remember(const std::string& file, const std::string& key, Verdict verdict, std::time_t now, std::string_view why) {
    if (verdict == Verdict::Unknown || file.empty()) return false;
    // The process id keeps two running copies from writing the same temporary file. It lies beside
    // the target so that the rename stays within one file system and replaces the old file in one
    // step.
    const std::string temp = file + ".tmp" + std::to_string(getpid());
    const std::string text = std::string(kHeader) + "\nkey " + OneLine(key) + "\nverdict " +
                             (verdict == Verdict::Gl ? "gl" : "software") + "\ntime " +
                             std::to_string(static_cast<long long>(now)) + "\nwhy " + OneLine(why) + "\n";
    if (!WriteAllText(temp, text)) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (!ec) return true;
    std::filesystem::remove(temp, ec);
    return false;
}

} // namespace eng::RendererChoice
