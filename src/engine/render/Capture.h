#pragma once
// Screen capture into a 24-bit RGB picture, and PNG files of such pictures.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// A picture of width x height pixels, 3 bytes (R, G, B) each, rows from the top, no padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

namespace Capture {

// The whole screen as last drawn, at its pixel size; nullopt (logged) when no engine is running or
// the renderer cannot be read.
[[nodiscard]] std::optional<RgbImage> CaptureScreen();
// Writes image as a 24-bit PNG (no alpha) at path, replacing an earlier file; false (logged) on failure.
bool SavePng(const RgbImage& image, const std::string& path);

} // namespace Capture
} // namespace eng
