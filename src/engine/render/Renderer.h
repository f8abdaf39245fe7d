#pragma once
// Draws the object tree with SDL2: rounded rectangles with smooth edges, shadows, icons, rotated
// sprites and text rasterised at its final pixel size; textures are cached. Offscreen (software
// renderer on a surface) when headless.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

struct SDL_Window;
struct SDL_Renderer;

namespace eng {

class GameObject;
struct EngineConfig;

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Opens the window (or the offscreen surface). False with a logged reason naming the SDL call.
    bool Open(const EngineConfig& config);
    // Current output size in pixels.
    [[nodiscard]] int width() const;
    [[nodiscard]] int height() const;
    // The window was resized (or toggled to full screen).
    void OnResize();
    void ToggleFullscreen();
    // Headless: a fresh offscreen picture of that size (the cached textures go with the old one).
    bool ResizeOffscreen(int w, int h);

    // Draws every active top-level object (and their subtrees, depth first) and presents.
    // Canvas units (origin lower left, y up) map to output pixels as
    //   px = offsetX + x * pixelsPerUnit,  py = height() - y * pixelsPerUnit
    // (the canvas spans the whole height; a window wider than portrait gets side bands of `clear`).
    void Draw(const std::vector<GameObject*>& topLevel, Color clear, float pixelsPerUnit, float offsetX);

    // Software renderer: frames redraw only where the tree's drawing changed since the last one
    // (unless TESK_FULL_REDRAW=1 at Open).
    [[nodiscard]] bool dirtyDrawing() const;
    // The next frame is drawn whole; later frames compare against it as usual. `plainly` draws it
    // the way a renderer without dirty drawing does, every item in full even where a later opaque
    // one covers it: the picture the dirty drawing must always match.
    void RedrawWhole(bool plainly = false);

    // Pixels of the last drawn frame, RGB, row 0 at the top.
    bool ReadPixels(std::vector<Rgba8>& out, int& w, int& h);
    // PNG of the last drawn frame, 24-bit, no alpha.
    bool SavePng(const std::string& path);

    [[nodiscard]] SDL_Window* window() const;
    [[nodiscard]] SDL_Renderer* sdlRenderer() const;
    // "software (offscreen)", "software", "opengl" ...
    [[nodiscard]] std::string description() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
