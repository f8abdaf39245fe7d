#pragma once
// Which renderer a window opens with, remembered between runs. Finding out whether GL is a real
// GPU means creating a GL window and context, which loads the GL driver (and, for Mesa's llvmpipe,
// all of LLVM) only to throw it away again when it turns out to be a rasteriser on the CPU. So a
// software answer is kept in the cache folder, tied to the display and the driver settings of the
// environment, and asked again when those change or the answer is a day old. Where GL is a real
// GPU nothing is kept: the GL window that finds it out is the one used.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace eng::RendererChoice {

enum class Verdict : std::uint8_t { Unknown, Gl, Software };

// What the machine says about its GL before any GL is opened: whether a GPU render node is there,
// and the settings that make Mesa draw on the CPU whatever the hardware.
struct GlPlaces {
    bool renderNode = true;     // a /dev/dri/renderD* node (or the NVIDIA driver's device)
    std::string alwaysSoftware; // LIBGL_ALWAYS_SOFTWARE
    std::string galliumDriver;  // GALLIUM_DRIVER
    std::string loaderOverride; // MESA_LOADER_DRIVER_OVERRIDE
    // This machine's (on a system without such nodes, a render node is taken to be there).
    static GlPlaces Here();
};
// Why GL on such a machine can only be a rasteriser on the CPU, so that the window goes to the
// software renderer without a GL context to find out: "" when a GPU may be there.
[[nodiscard]] std::string SoftwareWithoutAsking(const GlPlaces& places);

// A software answer older than this is checked again.
constexpr std::time_t kRecheckAfterSeconds = 24 * 60 * 60;

// What decides the GL a window gets: the video driver in use, the display and the GL and Mesa
// settings in the environment.
[[nodiscard]] std::string EnvironmentKey(std::string_view videoDriver);
// The file the answer is kept in.
[[nodiscard]] std::string FilePath();
// The answer kept in `file` for `key`: Unknown when there is none, it is for another key, it is
// older than kRecheckAfterSeconds (or from the future), or the file is not one we wrote.
[[nodiscard]] Verdict Recall(const std::string& file, const std::string& key, std::time_t now);
// Keeps the answer for `key` (written aside and renamed into place); `why` is for a reader.
// False when the file cannot be written (the probe then simply runs again next time).
bool Remember(const std::string& file, const std::string& key, Verdict verdict, std::time_t now, std::string_view why);

} // namespace eng::RendererChoice
