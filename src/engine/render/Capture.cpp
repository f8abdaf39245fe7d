/*
 * Copies the renderer's last picture into packed RGB bytes and writes such pictures out as PNG
 * files. CaptureScreen needs a running engine, while SavePng works from the picture alone, so a
 * capture can be kept and saved later. Both check sizes before touching pixels, and report failure
 * by a log line and an empty or false result.
 */
#include "engine/render/Capture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace eng::Capture {

std::optional<RgbImage> CaptureScreen() {
    if (!Engine::HasCurrent()) {
        Log::Warn("capture: no engine is running; nothing to capture");
        return std::nullopt;
    }
    std::vector<Rgba8> rgba;
    int w = 0;
    int h = 0;
    if (!Engine::Current().renderer().ReadPixels(rgba, w, h) || w <= 0 || h <= 0 ||
        rgba.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
        Log::Error("capture: cannot read the screen's pixels");
        return std::nullopt;
    }
    RgbImage image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    // Alpha is dropped: pixel i fills bytes 3i to 3i+2, so a 2x1 picture takes 6 bytes and its
    // second pixel lands in bytes 3 to 5.
    for (std::size_t i = 0, n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h); i < n; ++i) {
        image.pixels[3 * i] = rgba[i].r;
        image.pixels[3 * i + 1] = rgba[i].g;
        image.pixels[3 * i + 2] = rgba[i].b;
    }
    return image;
}

bool SavePng(const RgbImage& image, const std::string& path) {
    // Widened before multiplying, so a large picture does not overflow int; a negative side gives
    // a meaningless count here, but the sign tests below refuse it first.
    const std::size_t bytes = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() < bytes) {
        Log::Error("capture: not saving " + path + ": the picture is empty or short of pixels");
        return false;
    }
    // SDL only reads the pixels, but its API takes a non-const pointer.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()), image.width, image.height,
                                           24, image.width * 3, SDL_PIXELFORMAT_RGB24);
    if (!surface) {
        Log::Error(std::string("capture: SDL_CreateRGBSurfaceWithFormatFrom failed: ") + SDL_GetError());
        return false;
    }
    // Written beside the target and renamed, so an earlier picture is replaced whole or not at all.
    const std::string partial = path + ".part";
    bool ok = IMG_SavePNG(surface, partial.c_str()) == 0;
    // Frees just the surface: the pixels were lent by image and stay its own.
    SDL_FreeSurface(surface);
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(partial, path, ec);
        ok = !ec;
    }
    if (!ok) {
        // A set ec means the rename failed; otherwise the encoder did, and SDL holds the reason.
        // The message is built before remove reuses ec.
        Log::Error("capture: cannot write " + path + " (" + (ec ? ec.message() : std::string(SDL_GetError())) + ")");
        std::filesystem::remove(partial, ec);
    }
    return ok;
}

} // namespace eng::Capture
