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
#include "engine/render/DirtyRegion.h"
#include "engine/render/RenderLog.h"
#include "engine/render/SdlHandles.h"
#include "engine/render/ShapeRaster.h"
#include "engine/render/TextRaster.h"
#include "engine/render/TextureCache.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/Text.h"

namespace eng {
namespace {

// Larger text would only mean a runaway size; the canvas is 1080 units wide.
constexpr int kMaxTextPixels = 1024;
constexpr int kMaxShapePixels = 2048;

// Pixel-space affine: canvas units -> output pixels folded onto the object's local->canvas map.
struct PixelMap {
    Affine m;
    [[nodiscard]] SDL_FPoint At(float x, float y) const {
        const Vec2 p = m.Apply({x, y});
        return {p.x, p.y};
    }
    // Pixels per local unit along x and y (the scales the object is drawn at).
    [[nodiscard]] float kx() const { return std::hypot(m.a, m.b); }
    [[nodiscard]] float ky() const { return std::hypot(m.c, m.d); }
    // Plain (unrotated, unflipped) maps are drawn with pixel-snapped copies, the rest as geometry.
    [[nodiscard]] bool axisAligned() const {
        const float s = std::max(std::fabs(m.a), std::fabs(m.d));
        return std::fabs(m.b) <= 1e-4f * s && std::fabs(m.c) <= 1e-4f * s && m.a > 0 && m.d < 0;
    }
};

// A box in local units.
struct Box {
    float x0, y0, x1, y1;
};

// Snapped pixel rectangle of a local box under an axis-aligned map.
SDL_Rect SnapRect(const PixelMap& pm, const Box& b) {
    const SDL_FPoint lo = pm.At(b.x0, b.y1); // top left in pixels
    const SDL_FPoint hi = pm.At(b.x1, b.y0);
    const int x0 = static_cast<int>(std::lround(lo.x)), y0 = static_cast<int>(std::lround(lo.y));
    const int x1 = static_cast<int>(std::lround(hi.x)), y1 = static_cast<int>(std::lround(hi.y));
    return {x0, y0, x1 - x0, y1 - y0};
}

bool IsSoftwareGl(std::string_view glRenderer) {
    for (std::string_view word : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
        if (glRenderer.find(word) != std::string_view::npos) return true;
    return false;
}

} // namespace

struct Renderer::Impl {
    // First the window, renderer and target: members go in reverse order, so the cached textures
    // go before the renderer they belong to.
    WindowPtr window;
    RendererPtr renderer;
    SurfacePtr surface; // offscreen target when headless
    bool headless = false;
    bool ttfStarted = false;
    bool imgStarted = false;
    std::string description = "closed";
    int w = 0, h = 0;

    // Per-draw state.
    float ppu = 1;
    float offsetX = 0;

    WarnOnce warn;
    TextRaster text{warn};
    TextureCache cache{warn, text};

    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    std::vector<SDL_Rect> clipStack;

    bool software = false;         // SDL's own renderer, which blits on the CPU
    SDL_Surface* target = nullptr; // software, this frame: the 32-bit pixels it draws on
    // Dirty rectangles (software renderer only, whose target keeps the last frame).
    bool dirtyDrawing = false;
    DirtyRegion dirty;
    SDL_Rect frameClip{};          // the dirty region being drawn (w <= 0: the whole output)
    const void* drawing = nullptr; // the component being drawn
    bool plainFrame = false;       // this frame hides nothing (see RedrawWhole)

    ~Impl() { Close(); }

    void Close() {
        cache.Clear();
        text.Close();
        renderer.reset();
        window.reset();
        surface.reset();
        if (ttfStarted) TTF_Quit();
        ttfStarted = false;
        if (imgStarted) IMG_Quit();
        imgStarted = false;
    }

    bool OpenWindow(const EngineConfig& config);
    // Scaled copies filter linearly on the GPU; SDL's software blitter would allocate a scratch
    // surface for every linear stretch, and the stretched pieces are 1-texel strips anyway.
    [[nodiscard]] SDL_ScaleMode StretchMode() const {
        return description.rfind("software", 0) == 0 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    }
    void UpdateSize() {
        if (renderer && SDL_GetRendererOutputSize(renderer.get(), &w, &h) != 0) {
            if (surface) {
                w = surface->w;
                h = surface->h;
            }
        }
    }

    // Drawing.
    void DrawObject(const GameObject* o, float alpha);
    void DrawImage(const Image& img, const PixelMap& pm, const Box& box, Color c);
    void DrawText(const Text& t, const PixelMap& pm, const Box& box, Color c);
    [[nodiscard]] PixelMap MapOf(const GameObject& o) const {
        const Affine toPx{ppu, 0, 0, -ppu, offsetX, static_cast<float>(h)};
        return {toPx * o.rect().LocalToCanvas()};
    }

    // Primitives.
    void Fill(const PixelMap& pm, const Box& b, SDL_Color c);
    void Copy(SDL_Texture* tex, const SDL_Rect& src, int texW, int texH, const PixelMap& pm, const Box& b, SDL_Color c);
    // What fills a nine-slice between its edges: the texture's middle stretched, the plain colour
    // (an opaque shape), or nothing (a ring).
    enum class Centre : std::uint8_t { Stretched, Opaque, Empty };
    void NineSlice(const ShapeEntry& s, const PixelMap& pm, const Box& b, float cornerX, float cornerY, SDL_Color c,
                   Centre centre);
    // A copy to whole pixels. SDL's scaled blit moves the sampled texels when it clips (it cuts the
    // source in proportion and rounds), so a stretch cut by a mask or the dirty region would differ
    // from the same stretch drawn whole. Stretches one texel across (the nine-slice edges) are cut
    // here instead, where cutting is exact (software renderer drawing dirty regions only).
    void Blit(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst) {
        if (dirtyDrawing && (src.w != dst.w || src.h != dst.h)) {
            const SDL_Rect clip = !clipStack.empty() ? clipStack.back()
                                  : frameClip.w > 0  ? frameClip
                                                     : SDL_Rect{0, 0, w, h};
            SDL_Rect d{};
            if (!SDL_IntersectRect(&dst, &clip, &d)) return;
            if (!SameRect(d, dst)) {
                SDL_Rect cut = src;
                bool exact = true;
                auto axis = [&](int srcLen, int dstLen, int& pos, int& len, int offset, int newLen) {
                    if (srcLen == dstLen) {
                        pos += offset;
                        len = newLen;
                    } else if (srcLen != 1) {
                        exact = false;
                    }
                };
                axis(src.w, dst.w, cut.x, cut.w, d.x - dst.x, d.w);
                axis(src.h, dst.h, cut.y, cut.h, d.y - dst.y, d.h);
                if (exact) {
                    SDL_RenderCopy(renderer.get(), tex, &cut, &d);
                    return;
                }
            }
        }
        SDL_RenderCopy(renderer.get(), tex, &src, &dst);
    }
    // Whether drawing `r` now would change no pixel: it lies outside the clip, or an opaque item
    // drawn later covers all of it that shows. Only the software renderer lists its frames.
    bool Hidden(const SDL_Rect& r) {
        if (!dirtyDrawing || plainFrame || dirty.listing()) return false;
        const SDL_Rect clip = Clip();
        SDL_Rect visible{};
        return !SDL_IntersectRect(&r, &clip, &visible) || dirty.Hidden(drawing, visible);
    }
    [[nodiscard]] SDL_Rect Clip() const {
        return !clipStack.empty() ? clipStack.back() : frameClip.w > 0 ? frameClip : SDL_Rect{0, 0, w, h};
    }
    // An opaque fill written straight into the software renderer's pixels. SDL's own fills stream
    // past the cache, and nearly every fill here is drawn over at once: they cost several times more.
    bool OpaqueFill(const SDL_Rect& r, SDL_Color c) {
        if (!target) return false;
        const SDL_Rect clip = Clip(), bounds{0, 0, target->w, target->h};
        SDL_Rect inClip{}, v{};
        if (!SDL_IntersectRect(&r, &clip, &inClip) || !SDL_IntersectRect(&inClip, &bounds, &v)) return true;
        SDL_RenderFlush(renderer.get()); // what SDL still holds is drawn first
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
        const Uint32 pixel = SDL_MapRGBA(target->format, c.r, c.g, c.b, 255);
        // One row by hand, the others copied from it (the C library's copy is vectorised at any
        // optimisation level).
        auto* row = static_cast<std::uint8_t*>(target->pixels) + static_cast<std::ptrdiff_t>(v.y) * target->pitch;
        Uint32* const first = reinterpret_cast<Uint32*>(row) + v.x;
        std::fill_n(first, v.w, pixel);
        for (int y = 1; y < v.h; ++y)
            std::memcpy(reinterpret_cast<Uint32*>(row + static_cast<std::ptrdiff_t>(y) * target->pitch) + v.x, first,
                        static_cast<std::size_t>(v.w) * sizeof(Uint32));
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        return true;
    }
    void FillRect(const SDL_Rect& r, SDL_Color c) {
        if (r.w <= 0 || r.h <= 0 || Hidden(r)) return;
        if (c.a == 255 && OpaqueFill(r, c)) return;
        SDL_SetRenderDrawColor(renderer.get(), c.r, c.g, c.b, c.a);
        // Opaque, blending gives the colour itself; the software renderer's plain fill is many
        // times faster than its blended one.
        if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer.get(), &r);
        if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
    }
    void Flush(SDL_Texture* tex) {
        if (verts.empty()) return;
        if (dirty.listing()) {
            // Triangles touch at most the pixels their vertices' box spans, a pixel more for safety.
            float x0 = verts[0].position.x, y0 = verts[0].position.y, x1 = x0, y1 = y0;
            for (const SDL_Vertex& v : verts) {
                x0 = std::min(x0, v.position.x);
                y0 = std::min(y0, v.position.y);
                x1 = std::max(x1, v.position.x);
                y1 = std::max(y1, v.position.y);
            }
            const int ix = static_cast<int>(std::floor(x0)) - 1, iy = static_cast<int>(std::floor(y0)) - 1;
            dirty.Listing({ix, iy, static_cast<int>(std::ceil(x1)) + 1 - ix, static_cast<int>(std::ceil(y1)) + 1 - iy});
            verts.clear();
            indices.clear();
            return;
        }
        SDL_RenderGeometry(renderer.get(), tex, verts.data(), static_cast<int>(verts.size()), indices.data(),
                           static_cast<int>(indices.size()));
        verts.clear();
        indices.clear();
    }
    void PushVert(SDL_FPoint p, SDL_Color c, float u, float v) { verts.push_back({p, c, {u, v}}); }
    void PushQuadIndices(int base) {
        for (int k : {0, 1, 2, 0, 2, 3})
            indices.push_back(base + k);
    }
};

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
    im.cache.Attach(im.renderer.get(), im.StretchMode());
    im.w = w;
    im.h = h;
    im.UpdateSize();
    im.verts.reserve(64);
    im.indices.reserve(96);
    im.clipStack.reserve(8);
    // The GL back buffer is not kept after a present; a software target is.
    const char* full = std::getenv("TESK_FULL_REDRAW");
    im.software = im.description.rfind("software", 0) == 0;
    im.dirtyDrawing = im.software && !(full && std::string_view(full) == "1");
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
    im.cache.Attach(im.renderer.get(), im.StretchMode());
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
    if (regions && im.window) {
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
    const RectMask* mask = nullptr;
    for (const auto& c : o->components()) {
        if (!c->enabled()) continue;
        if (const auto* g = dynamic_cast<const CanvasGroup*>(c.get()))
            alpha *= std::clamp(g->alpha(), 0.f, 1.f);
        else if (const auto* m = dynamic_cast<const RectMask*>(c.get()))
            mask = m;
    }
    if (alpha <= 0.f) return; // nothing below can show

    const PixelMap pm = MapOf(*o);
    const Vec2 mn = o->rect().LocalMin();
    const Vec2 size = o->rect().Size();
    const Box box{mn.x, mn.y, mn.x + size.x, mn.y + size.y};

    for (const auto& c : o->components()) {
        if (!c->enabled()) continue;
        // Drawing one changed part: what lies wholly elsewhere is left as the last frame drew it.
        if (frameClip.w > 0 && !dirty.listing() && dirty.Outside(c.get(), frameClip)) continue;
        dirty.BeginItem();
        drawing = c.get();
        Color drawn{};
        std::uint64_t content = 0;
        if (const auto* img = dynamic_cast<const Image*>(c.get())) {
            const Color col = img->color();
            if (col.a * alpha <= 0.f) continue;
            drawn = col.WithAlpha(col.a * alpha);
            DrawImage(*img, pm, box, drawn);
            if (dirty.listing()) content = ContentOf(img->sprite());
        } else if (const auto* txt = dynamic_cast<const Text*>(c.get())) {
            const Color col = txt->color();
            if (col.a * alpha <= 0.f || txt->text().empty()) continue;
            drawn = col.WithAlpha(col.a * alpha);
            DrawText(*txt, pm, box, drawn);
            if (dirty.listing()) content = ContentOf(*txt);
        } else {
            continue;
        }
        if (!dirty.listing()) continue;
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

void Renderer::Impl::Fill(const PixelMap& pm, const Box& b, SDL_Color c) {
    if (pm.axisAligned()) {
        const SDL_Rect r = SnapRect(pm, b);
        if (r.w <= 0 || r.h <= 0) return;
        if (dirty.Listing(r)) {
            if (c.a == 255) dirty.Opaque(r);
            return;
        }
        FillRect(r, c);
        return;
    }
    PushVert(pm.At(b.x0, b.y0), c, 0, 0);
    PushVert(pm.At(b.x1, b.y0), c, 0, 0);
    PushVert(pm.At(b.x1, b.y1), c, 0, 0);
    PushVert(pm.At(b.x0, b.y1), c, 0, 0);
    PushQuadIndices(0);
    Flush(nullptr);
}

void Renderer::Impl::Copy(SDL_Texture* tex, const SDL_Rect& src, int texW, int texH, const PixelMap& pm, const Box& b,
                          SDL_Color c) {
    if (pm.axisAligned()) {
        const SDL_Rect r = SnapRect(pm, b);
        if (r.w <= 0 || r.h <= 0 || dirty.Listing(r) || Hidden(r)) return;
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        Blit(tex, src, r);
        return;
    }
    // Vertex colours tint the texture here.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    const float u0 = static_cast<float>(src.x) / static_cast<float>(texW);
    const float u1 = static_cast<float>(src.x + src.w) / static_cast<float>(texW);
    const float v0 = static_cast<float>(src.y) / static_cast<float>(texH);
    const float v1 = static_cast<float>(src.y + src.h) / static_cast<float>(texH);
    PushVert(pm.At(b.x0, b.y0), c, u0, v1);
    PushVert(pm.At(b.x1, b.y0), c, u1, v1);
    PushVert(pm.At(b.x1, b.y1), c, u1, v0);
    PushVert(pm.At(b.x0, b.y1), c, u0, v0);
    PushQuadIndices(0);
    Flush(tex);
}

void Renderer::Impl::NineSlice(const ShapeEntry& s, const PixelMap& pm, const Box& b, float cornerX, float cornerY,
                               SDL_Color c, Centre centre) {
    const int cs = s.corner, side = s.side;
    if (pm.axisAligned()) {
        // Pixel-snapped pieces: corners 1:1, edges stretched from the middle texel row/column.
        const SDL_Rect r = SnapRect(pm, b);
        if (r.w <= 0 || r.h <= 0) return;
        const int cx = std::min(static_cast<int>(std::lround(cornerX * pm.kx())), r.w / 2);
        const int cy = std::min(static_cast<int>(std::lround(cornerY * pm.ky())), r.h / 2);
        const int midW = r.w - 2 * cx, midH = r.h - 2 * cy;
        const int ms = std::max(1, side - 2 * cs); // middle texels
        const int m0 = side - 2 * cs > 0 ? cs : cs - 1;
        // An opaque shape's top and bottom edges are solid beyond their outer rows when their rows
        // land 1:1: the software renderer fills those, the same pixels far faster than a stretch.
        const bool solid = centre == Centre::Opaque && c.a == 255 && software;
        const int edgeRows = solid && cy == cs ? std::min(s.edgeRows, cy) : cy;
        const SDL_Rect band{r.x, r.y + cy, r.w, midH};
        if (dirty.Listing(r)) {
            if (solid) {
                dirty.Opaque(band);
                dirty.Opaque({r.x + cx, r.y + edgeRows, midW, r.h - 2 * edgeRows});
            }
            return;
        }
        for (SDL_Texture* t : {s.texture.get(), s.stretch.get()}) {
            SDL_SetTextureColorMod(t, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(t, c.a);
        }
        auto piece = [&](int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh) {
            if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
            const SDL_Rect src{sx, sy, sw, sh}, dst{dx, dy, dw, dh};
            if (Hidden(dst)) return;
            Blit((sw == dw && sh == dh ? s.texture : s.stretch).get(), src, dst);
        };
        const int right = side - cs;
        piece(0, 0, cs, cs, r.x, r.y, cx, cy);
        if (edgeRows < cy) {
            piece(m0, 0, ms, edgeRows, r.x + cx, r.y, midW, edgeRows);
            FillRect({r.x + cx, r.y + edgeRows, midW, cy - edgeRows}, c);
        } else {
            piece(m0, 0, ms, cs, r.x + cx, r.y, midW, cy);
        }
        piece(right, 0, cs, cs, r.x + r.w - cx, r.y, cx, cy);
        if (centre == Centre::Opaque) {
            FillRect(band, c);
        } else {
            piece(0, m0, cs, ms, r.x, r.y + cy, cx, midH);
            if (centre == Centre::Stretched) piece(m0, m0, ms, ms, r.x + cx, r.y + cy, midW, midH);
            piece(right, m0, cs, ms, r.x + r.w - cx, r.y + cy, cx, midH);
        }
        piece(0, right, cs, cs, r.x, r.y + r.h - cy, cx, cy);
        if (edgeRows < cy) {
            FillRect({r.x + cx, r.y + r.h - cy, midW, cy - edgeRows}, c);
            piece(m0, side - edgeRows, ms, edgeRows, r.x + cx, r.y + r.h - edgeRows, midW, edgeRows);
        } else {
            piece(m0, right, ms, cs, r.x + cx, r.y + r.h - cy, midW, cy);
        }
        piece(right, right, cs, cs, r.x + r.w - cx, r.y + r.h - cy, cx, cy);
        return;
    }
    // Rotated (or flipped): one geometry call of 4 x 4 vertices, tinted by vertex colour.
    const float halfW = (b.x1 - b.x0) * 0.5f, halfH = (b.y1 - b.y0) * 0.5f;
    cornerX = std::min(cornerX, halfW);
    cornerY = std::min(cornerY, halfH);
    const float xs[4] = {b.x0, b.x0 + cornerX, b.x1 - cornerX, b.x1};
    const float ys[4] = {b.y1, b.y1 - cornerY, b.y0 + cornerY, b.y0}; // top row first, like the texture
    const float fs = static_cast<float>(side);
    const float us[4] = {0, static_cast<float>(cs) / fs, static_cast<float>(side - cs) / fs, 1};
    SDL_SetTextureColorMod(s.stretch.get(), 255, 255, 255);
    SDL_SetTextureAlphaMod(s.stretch.get(), 255);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            PushVert(pm.At(xs[i], ys[j]), c, us[i], us[j]);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (centre == Centre::Empty && i == 1 && j == 1) continue;
            const int v = j * 4 + i;
            for (int k : {v, v + 1, v + 5, v, v + 5, v + 4})
                indices.push_back(k);
        }
    Flush(s.stretch.get());
}

void Renderer::Impl::DrawImage(const Image& img, const PixelMap& pm, const Box& box, Color col) {
    const SDL_Color c{ToByte(col.r), ToByte(col.g), ToByte(col.b), ToByte(col.a)};
    const Sprite& sp = img.sprite();
    const float kx = pm.kx(), ky = pm.ky();
    const float wPx = (box.x1 - box.x0) * kx, hPx = (box.y1 - box.y0) * ky;
    if (wPx < 0.5f || hPx < 0.5f) return;
    switch (sp.kind) {
    case SpriteKind::Rect: Fill(pm, box, c); return;
    case SpriteKind::RoundedRect:
    case SpriteKind::RoundedRing: {
        // Corners in pixels, no larger than half the short side (a pill at most).
        const float k = std::min(kx, ky);
        const bool ring = sp.kind == SpriteKind::RoundedRing;
        const int line = ring ? std::max(1, static_cast<int>(std::lround(sp.line * k))) : 0;
        int r = static_cast<int>(std::lround(std::min(sp.radius * k, std::min(wPx, hPx) * 0.5f)));
        if (ring) {
            r = std::max(r, line); // a ring's corner holds at least its line
        } else if (r < 1) {
            Fill(pm, box, c);
            return;
        }
        if (const ShapeEntry* d = cache.Disc(2 * r, c, line)) {
            const float cornerUnits = static_cast<float>(r) / k;
            NineSlice(*d, pm, box, cornerUnits * k / kx, cornerUnits * k / ky, c,
                      ring ? Centre::Empty : Centre::Opaque);
        }
        return;
    }
    case SpriteKind::Circle: {
        const int d = static_cast<int>(std::lround(std::max(wPx, hPx)));
        if (const ShapeEntry* e = cache.Disc(d, c)) {
            const bool exact = pm.axisAligned() && std::lround(wPx) == d && std::lround(hPx) == d;
            Copy((exact ? e->texture : e->stretch).get(), {0, 0, e->side, e->side}, e->side, e->side, pm, box, c);
        }
        return;
    }
    case SpriteKind::SoftShadow: {
        const float k = std::min(kx, ky);
        const int blur = static_cast<int>(std::lround(std::max(0.f, sp.blur) * k));
        const int r = static_cast<int>(std::lround(std::min(std::max(0.f, sp.radius) * k, std::min(wPx, hPx) * 0.5f)));
        const ShapeEntry* e = cache.Shadow(r, blur, c);
        if (!e) return;
        // The blur spreads `blur` beyond the rectangle on every side.
        const float bx = static_cast<float>(blur) / kx, by = static_cast<float>(blur) / ky;
        const Box outer{box.x0 - bx, box.y0 - by, box.x1 + bx, box.y1 + by};
        NineSlice(*e, pm, outer, static_cast<float>(e->corner) / kx, static_cast<float>(e->corner) / ky, c,
                  Centre::Stretched);
        return;
    }
    case SpriteKind::Icon: {
        const int tw = std::clamp(static_cast<int>(std::lround(wPx)), 1, kMaxShapePixels);
        const int th = std::clamp(static_cast<int>(std::lround(hPx)), 1, kMaxShapePixels);
        if (SDL_Texture* tex = cache.Icon(img, tw, th)) Copy(tex, {0, 0, tw, th}, tw, th, pm, box, c);
        return;
    }
    }
}

// ---- text ----

void Renderer::Impl::DrawText(const Text& t, const PixelMap& pm, const Box& box, Color col) {
    const float kx = pm.kx(), ky = pm.ky();
    if (kx <= 1e-4f || ky <= 1e-4f) return;
    const int px = std::min(static_cast<int>(std::lround(t.fontSize() * ky)), kMaxTextPixels);
    if (px < 1) return;
    const int wrapPx = t.wrap() ? std::max(1, static_cast<int>(std::lround((box.x1 - box.x0) * kx))) : 0;
    const int fitPx =
        t.shrinkToFit() && wrapPx == 0 ? std::max(1, static_cast<int>(std::lround((box.x1 - box.x0) * kx))) : 0;

    const TextEntry* entry = cache.TextOf(t, px, wrapPx, fitPx);
    if (!entry) return;
    const TextEntry& e = *entry;
    SDL_Texture* const texture = e.texture.get();

    // Place the line box in the rectangle by the alignment.
    const float lw = static_cast<float>(e.w) / kx, lh = static_cast<float>(e.h) / ky;
    const float bw = box.x1 - box.x0, bh = box.y1 - box.y0;
    float x0 = box.x0, y0 = box.y0;
    switch (t.hAlign()) {
    case HAlign::Left: break;
    case HAlign::Center: x0 += (bw - lw) * 0.5f; break;
    case HAlign::Right: x0 += bw - lw; break;
    }
    switch (t.vAlign()) {
    case VAlign::Top: y0 += bh - lh; break;
    case VAlign::Middle: y0 += (bh - lh) * 0.5f; break;
    case VAlign::Bottom: break;
    }
    const SDL_Color c{ToByte(col.r), ToByte(col.g), ToByte(col.b), ToByte(col.a)};
    if (pm.axisAligned()) {
        // Crisp: the texture lands 1:1 on whole pixels.
        const SDL_FPoint tl = pm.At(x0, y0 + lh);
        const SDL_Rect dst{static_cast<int>(std::lround(tl.x)), static_cast<int>(std::lround(tl.y)), e.w, e.h};
        if (dirty.Listing(dst) || Hidden(dst)) return;
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        SDL_RenderCopy(renderer.get(), texture, nullptr, &dst);
        return;
    }
    Copy(texture, {0, 0, e.w, e.h}, e.w, e.h, pm, {x0, y0, x0 + lw, y0 + lh}, c);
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
