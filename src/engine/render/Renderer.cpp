#include "engine/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/FrameHost.h"
#include "engine/render/DirtyRegion.h"
#include "engine/render/Drawable.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RendererImpl.h"
#include "engine/render/SdlHandles.h"
#include "engine/render/ShapeRaster.h"
#include "engine/render/TextRaster.h"
#include "engine/render/TextureCache.h"

namespace eng {
namespace {

bool IsSoftwareGl(std::string_view glRenderer) {
    for (std::string_view word : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
        if (glRenderer.find(word) != std::string_view::npos) return true;
    return false;
}

} // namespace

// ---- opening ----

bool Renderer::Impl::OpenWindow(const EngineConfig& config) {
    // A 2x display gets a drawable of twice the points and the game draws at that size.
    const Uint32 flags = static_cast<Uint32>(SDL_WINDOW_RESIZABLE) | static_cast<Uint32>(SDL_WINDOW_ALLOW_HIGHDPI) |
                         (config.fullscreen ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
    // A window made without GL is made again by SDL when a GL renderer comes onto it: made with GL,
    // the window that finds out whether GL is a GPU is the one the game keeps, whatever the answer.
    const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (!(forced && std::string_view(forced) == "software"))
        window.reset(SDL_CreateWindow("Tesk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                      config.height, flags | static_cast<Uint32>(SDL_WINDOW_OPENGL)));
    // No GL library at all: a plain window for the software renderer.
    if (!window)
        window.reset(SDL_CreateWindow("Tesk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                      config.height, flags));
    if (!window) {
        Log::Error(std::string("renderer: SDL_CreateWindow failed: ") + SDL_GetError());
        return false;
    }
    keepsFrames = FrameHost::KeepDrawnFrames();
    renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED));
    std::string why;
    if (renderer) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer.get(), &info);
        description = info.name ? info.name : "unknown";
        if (description.rfind("opengl", 0) == 0) {
            // Only a rasteriser on the CPU behind GL (Mesa llvmpipe under Xvfb): SDL's own software
            // renderer is three times cheaper per frame there, and far smaller.
            using GetString = const unsigned char* (*)(unsigned int);
            auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            const unsigned char* gl = glGetString ? glGetString(0x1F01 /* GL_RENDERER */) : nullptr;
            const std::string glName = gl ? reinterpret_cast<const char*>(gl) : "";
            description += " (" + glName + ")";
            if (IsSoftwareGl(glName)) why = "GL is only " + glName;
        }
    } else {
        why = std::string("SDL_CreateRenderer(accelerated) failed: ") + SDL_GetError();
    }
    if (!why.empty()) {
        // The same window, now drawn on the CPU into its own pixels.
        renderer.reset();
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!renderer) {
            Log::Error(std::string("renderer: SDL_CreateRenderer(software) failed: ") + SDL_GetError());
            return false;
        }
        description = "software";
        Log::Info("renderer: software (" + why + ")");
    } else {
        Log::Info("renderer: " + description);
    }
    return true;
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::Open(const EngineConfig& config) {
    Impl& im = *impl_;
    im.Close();
    im.headless = config.headless;
    if (TTF_Init() != 0) {
        Log::Error(std::string("renderer: TTF_Init failed: ") + TTF_GetError());
        return false;
    }
    im.ttfStarted = true;
    im.imgStarted = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!im.imgStarted) Log::Warn(std::string("renderer: IMG_Init(PNG) failed: ") + IMG_GetError());

    const int w = std::max(1, config.width), h = std::max(1, config.height);
    if (config.headless) {
        im.surface.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
        if (!im.surface) {
            Log::Error(std::string("renderer: SDL_CreateRGBSurfaceWithFormat failed: ") + SDL_GetError());
            return false;
        }
        im.renderer.reset(SDL_CreateSoftwareRenderer(im.surface.get()));
        if (!im.renderer) {
            Log::Error(std::string("renderer: SDL_CreateSoftwareRenderer failed: ") + SDL_GetError());
            return false;
        }
        im.description = "software (offscreen)";
    } else if (!im.OpenWindow(config)) {
        return false;
    }
    SDL_SetRenderDrawBlendMode(im.renderer.get(), SDL_BLENDMODE_BLEND);
    im.cache.Attach(im.renderer.get(), im.StretchMode(), !im.Software());
    im.w = w;
    im.h = h;
    im.UpdateSize();
    im.verts.reserve(64);
    im.indices.reserve(96);
    im.clipStack.reserve(8);
    // The GL back buffer is not kept after a present (but where the host keeps it: the page's
    // canvas); a software target is.
    const char* full = std::getenv("TESK_FULL_REDRAW");
    im.software = im.Software();
    im.dirtyDrawing = (im.software || im.keepsFrames) && !(full && std::string_view(full) == "1");
    im.dirty.Reserve(256);
    im.dirty.Forget();
    return true;
}

int Renderer::width() const {
    return impl_->w;
}
int Renderer::height() const {
    return impl_->h;
}
SDL_Window* Renderer::window() const {
    return impl_->window.get();
}
SDL_Renderer* Renderer::sdlRenderer() const {
    return impl_->renderer.get();
}
std::string Renderer::description() const {
    return impl_->description;
}

void Renderer::OnResize() {
    impl_->UpdateSize();
    impl_->dirty.Forget();
}

bool Renderer::ResizeOffscreen(int w, int h) {
    Impl& im = *impl_;
    if (!im.headless) return false;
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_RGB888));
    RendererPtr renderer(surface ? SDL_CreateSoftwareRenderer(surface.get()) : nullptr);
    if (!renderer) {
        Log::Error(std::string("renderer: cannot resize the offscreen picture: ") + SDL_GetError());
        return false;
    }
    // Textures belong to the renderer they were made by.
    im.cache.DropTextures();
    im.renderer = std::move(renderer);
    im.surface = std::move(surface);
    SDL_SetRenderDrawBlendMode(im.renderer.get(), SDL_BLENDMODE_BLEND);
    im.cache.Attach(im.renderer.get(), im.StretchMode(), !im.Software());
    im.w = im.surface->w;
    im.h = im.surface->h;
    im.dirty.Forget();
    return true;
}

void Renderer::RedrawWhole(bool plainly) {
    impl_->dirty.Forget();
    impl_->plainFrame = plainly;
}

bool Renderer::dirtyDrawing() const {
    return impl_->dirtyDrawing;
}

void Renderer::ToggleFullscreen() {
    SDL_Window* window = impl_->window.get();
    if (!window) return;
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::Warn(std::string("renderer: SDL_SetWindowFullscreen failed: ") + SDL_GetError());
    impl_->UpdateSize();
    impl_->dirty.Forget();
}

// ---- drawing ----

void Renderer::Draw(const std::vector<GameObject*>& topLevel, Color clear, float pixelsPerUnit, float offsetX) {
    Impl& im = *impl_;
    SDL_Renderer* const renderer = im.renderer.get();
    if (!renderer) return;
    im.cache.BeginFrame();
    im.UpdateSize();
    im.target = nullptr;
    if (im.software) {
        // The software renderer draws on the window's surface (or ours, offscreen).
        SDL_Surface* s = im.surface ? im.surface.get() : SDL_GetWindowSurface(im.window.get());
        if (s && s->format->BytesPerPixel == 4) im.target = s;
    }
    im.ppu = pixelsPerUnit;
    im.offsetX = offsetX;
    im.clipStack.clear();
    SDL_RenderSetClipRect(renderer, nullptr);
    const SDL_Color cc{ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), 255};

    im.frameClip = {};
    const std::vector<SDL_Rect>* regions = nullptr; // the parts to draw again, or null: all
    if (im.dirtyDrawing) {
        im.dirty.BeginListing();
        for (const GameObject* o : topLevel)
            im.DrawObject(o, 1.f);
        im.dirty.EndListing();
        im.clipStack.clear();
        if (im.dirty.ContinuesLastFrame(im.w, im.h, offsetX, cc)) {
            regions = &im.dirty.Changed();
            long area = 0;
            for (const SDL_Rect& r : *regions)
                area += static_cast<long>(r.w) * r.h;
            // Beyond about two thirds of the output a plain full frame costs the same.
            if (area * 3 >= static_cast<long>(im.w) * im.h * 2) regions = nullptr;
        }
    }

    const SDL_Color side{ToByte(clear.r * 0.9f), ToByte(clear.g * 0.9f), ToByte(clear.b * 0.9f), 255};
    const SDL_Rect middle{static_cast<int>(std::lround(offsetX)), 0,
                          static_cast<int>(std::lround(static_cast<float>(im.w) - 2 * offsetX)), im.h};
    if (regions) {
        // Each changed part: its background (unless opaque items hide all of it), then every item
        // that reaches into it, clipped to it.
        for (const SDL_Rect& part : *regions) {
            im.frameClip = part;
            SDL_RenderSetClipRect(renderer, &im.frameClip);
            im.dirty.BeginDrawing();
            // The background comes before every item: any opaque one hides it (and asking for a
            // listed item here would move the drawing's place in the list past the start).
            im.drawing = nullptr;
            im.FillRect(part, offsetX > 0.5f ? side : cc);
            if (offsetX > 0.5f) im.FillRect(middle, cc);
            for (const GameObject* o : topLevel)
                im.DrawObject(o, 1.f);
        }
        im.frameClip = {};
    } else {
        // Side bands of a window wider than portrait: the background, a shade darker.
        const SDL_Rect all{0, 0, im.w, im.h};
        if (!im.OpaqueFill(all, offsetX > 0.5f ? side : cc)) {
            SDL_SetRenderDrawColor(renderer, offsetX > 0.5f ? side.r : cc.r, offsetX > 0.5f ? side.g : cc.g,
                                   offsetX > 0.5f ? side.b : cc.b, 255);
            SDL_RenderClear(renderer);
        }
        im.drawing = nullptr;
        if (offsetX > 0.5f) im.FillRect(middle, cc);
        im.dirty.BeginDrawing();
        for (const GameObject* o : topLevel)
            im.DrawObject(o, 1.f);
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    if (regions && im.window && im.software) {
        // The window's surface is pushed only where it changed (nowhere, when nothing did).
        SDL_RenderFlush(renderer);
        if (!regions->empty() &&
            SDL_UpdateWindowSurfaceRects(im.window.get(), regions->data(), static_cast<int>(regions->size())) != 0)
            SDL_RenderPresent(renderer);
    } else {
        SDL_RenderPresent(renderer);
    }
    im.plainFrame = false;
    im.cache.EndFrame();
}

void Renderer::Impl::DrawObject(const GameObject* o, float alpha) {
    if (!o || !o->activeSelf() || o->destroyed()) return;
    bool mask = false;
    for (const auto& c : o->components()) {
        if (!c->enabled()) continue;
        if (const auto* d = dynamic_cast<const Drawable*>(c.get())) {
            alpha *= d->Opacity();
            mask = mask || d->ClipsChildren();
        }
    }
    if (alpha <= 0.f) return; // nothing below can show

    const PixelMap pm = MapOf(*o);
    const Vec2 mn = o->rect().LocalMin();
    const Vec2 size = o->rect().Size();
    const Box box{mn.x, mn.y, mn.x + size.x, mn.y + size.y};

    for (const auto& c : o->components()) {
        if (!c->enabled()) continue;
        const auto* d = dynamic_cast<const Drawable*>(c.get());
        if (!d) continue;
        // Drawing one changed part: what lies wholly elsewhere is left as the last frame drew it.
        if (frameClip.w > 0 && !dirty.listing() && dirty.Outside(c.get(), frameClip)) continue;
        dirty.BeginItem();
        drawing = c.get();
        painter.pm = pm;
        painter.box = box;
        painter.who = c.get();
        painter.painted = false;
        painter.content = 0;
        d->Paint(painter, alpha);
        if (!painter.painted || !dirty.listing()) continue;
        const Color drawn = painter.drawn;
        const std::uint64_t content = painter.content;
        const SDL_Rect within = clipStack.empty() ? SDL_Rect{0, 0, w, h} : clipStack.back();
        const std::uint32_t rgba = (static_cast<std::uint32_t>(ToByte(drawn.r)) << 24) |
                                   (static_cast<std::uint32_t>(ToByte(drawn.g)) << 16) |
                                   (static_cast<std::uint32_t>(ToByte(drawn.b)) << 8) | ToByte(drawn.a);
        dirty.EndItem(c.get(), within, rgba, content, {pm.m.a, pm.m.b, pm.m.c, pm.m.d, pm.m.tx, pm.m.ty});
    }
    if (o->children().empty()) return;

    if (mask) {
        // Clip to the bounding box of the mask's rectangle, within any outer mask.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const SDL_FPoint p :
             {pm.At(box.x0, box.y0), pm.At(box.x1, box.y0), pm.At(box.x1, box.y1), pm.At(box.x0, box.y1)}) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        SDL_Rect r{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), 0, 0};
        r.w = static_cast<int>(std::lround(x1)) - r.x;
        r.h = static_cast<int>(std::lround(y1)) - r.y;
        // Listing sees the whole output; drawing stays inside the dirty region too.
        const bool whole = dirty.listing() || frameClip.w <= 0;
        const SDL_Rect outer = !clipStack.empty() ? clipStack.back() : whole ? SDL_Rect{0, 0, w, h} : frameClip;
        SDL_Rect clip{};
        if (!SDL_IntersectRect(&r, &outer, &clip)) return; // fully clipped away
        clipStack.push_back(clip);
        if (!dirty.listing()) SDL_RenderSetClipRect(renderer.get(), &clip);
        for (const GameObject* ch : o->children())
            DrawObject(ch, alpha);
        clipStack.pop_back();
        if (dirty.listing()) return;
        if (!clipStack.empty())
            SDL_RenderSetClipRect(renderer.get(), &clipStack.back());
        else
            SDL_RenderSetClipRect(renderer.get(), whole ? nullptr : &frameClip);
    } else {
        for (const GameObject* ch : o->children())
            DrawObject(ch, alpha);
    }
}

// ---- reading back ----

bool Renderer::ReadPixels(std::vector<Rgba8>& out, int& w, int& h) {
    Impl& im = *impl_;
    if (!im.renderer) return false;
    w = im.w;
    h = im.h;
    std::vector<std::uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    if (SDL_RenderReadPixels(im.renderer.get(), nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0) {
        Log::Warn(std::string("renderer: SDL_RenderReadPixels failed: ") + SDL_GetError());
        return false;
    }
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 255};
    return true;
}

bool Renderer::SavePng(const std::string& path) {
    Impl& im = *impl_;
    if (!im.renderer) return false;
    const SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, im.w, im.h, 24, SDL_PIXELFORMAT_RGB24));
    if (!s) {
        Log::Warn(std::string("renderer: SDL_CreateRGBSurfaceWithFormat failed: ") + SDL_GetError());
        return false;
    }
    bool ok = SDL_RenderReadPixels(im.renderer.get(), nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) == 0;
    if (!ok) Log::Warn(std::string("renderer: SDL_RenderReadPixels failed: ") + SDL_GetError());
    if (ok && IMG_SavePNG(s.get(), path.c_str()) != 0) {
        Log::Warn("renderer: IMG_SavePNG(" + path + ") failed: " + IMG_GetError());
        ok = false;
    }
    return ok;
}

} // namespace eng
