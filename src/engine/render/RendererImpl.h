#pragma once
// The renderer's private state and its primitives, shared by Renderer.cpp (opening, the frame, the
// walk over the tree) and RendererPrimitives.cpp (fills, copies, nine-slices, shapes and texts).

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/DirtyRegion.h"
#include "engine/render/Drawable.h"
#include "engine/render/RenderLog.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlHandles.h"
#include "engine/render/TextRaster.h"
#include "engine/render/TextureCache.h"

namespace eng {
namespace render_detail {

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
inline SDL_Rect SnapRect(const PixelMap& pm, const Box& b) {
    const SDL_FPoint lo = pm.At(b.x0, b.y1); // top left in pixels
    const SDL_FPoint hi = pm.At(b.x1, b.y0);
    const int x0 = static_cast<int>(std::lround(lo.x)), y0 = static_cast<int>(std::lround(lo.y));
    const int x1 = static_cast<int>(std::lround(hi.x)), y1 = static_cast<int>(std::lround(hi.y));
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace render_detail

struct Renderer::Impl {
    using PixelMap = render_detail::PixelMap;
    using Box = render_detail::Box;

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

    bool software = false; // SDL's own renderer, which blits on the CPU
    // On a GPU every fill is a copy of this one white texel, tinted: SDL links a shader program for
    // each kind of draw the first time it meets one (a round trip to the GPU process, which a page's
    // first frame waits for), and fills then share the copies' program.
    TexturePtr white;
    SDL_Surface* target = nullptr; // software, this frame: the 32-bit pixels it draws on
    bool keepsFrames = false;      // the window's GL drawing buffer outlives its frame (the page's canvas)
    // Dirty rectangles (a target that keeps the last frame: the software renderer's, or such a GL one).
    bool dirtyDrawing = false;
    DirtyRegion dirty;
    SDL_Rect frameClip{};          // the dirty region being drawn (w <= 0: the whole output)
    const void* drawing = nullptr; // the component being drawn
    bool plainFrame = false;       // this frame hides nothing (see RedrawWhole)

    ~Impl() { Close(); }

    void Close() {
        white.reset();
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
    [[nodiscard]] SDL_ScaleMode StretchMode() const { return Software() ? SDL_ScaleModeNearest : SDL_ScaleModeLinear; }
    // SDL's own renderer, known from the description as soon as the renderer is made.
    [[nodiscard]] bool Software() const { return description.rfind("software", 0) == 0; }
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
    void DrawImage(const Sprite& sp, const void* who, const PixelMap& pm, const Box& box, Color c);
    void DrawText(const TextRun& t, const PixelMap& pm, const Box& box, Color c);
    // What a component draws itself with: the primitives over the object being drawn, noting what
    // it drew for the dirty region.
    struct ObjectPainter final : Painter {
        explicit ObjectPainter(Impl& renderer) : r(renderer) {}
        Impl& r;
        PixelMap pm;
        Box box{};
        const void* who = nullptr;
        bool painted = false;
        Color drawn{};
        std::uint64_t content = 0;
        void Shape(const Sprite& sprite, Color c) override {
            painted = true;
            drawn = c;
            r.DrawImage(sprite, who, pm, box, c);
            if (r.dirty.listing()) content = ContentOf(sprite);
        }
        void Words(const TextRun& run, Color c) override {
            painted = true;
            drawn = c;
            r.DrawText(run, pm, box, c);
            if (r.dirty.listing()) content = ContentOf(run);
        }
    };
    ObjectPainter painter{*this};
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
    // The pixel-snapped nine-slice `r` (corners cx x cy) as one geometry call: a GPU renderer's.
    void NineSliceGeometry(const ShapeEntry& s, const SDL_Rect& r, int cx, int cy, SDL_Color c, Centre centre);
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
    // drawn later covers all of it that shows. Only a target that keeps its frames lists them.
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
    // The white texel on a GPU (made on first use), null on the software renderer.
    SDL_Texture* White() {
        if (software || !renderer) return nullptr;
        if (!white) {
            const SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
            if (!s) return nullptr;
            *static_cast<Uint32*>(s->pixels) = 0xFFFFFFFFu;
            white.reset(SDL_CreateTextureFromSurface(renderer.get(), s.get()));
            if (white) SDL_SetTextureBlendMode(white.get(), SDL_BLENDMODE_BLEND);
        }
        return white.get();
    }
    void FillRect(const SDL_Rect& r, SDL_Color c) {
        if (r.w <= 0 || r.h <= 0 || Hidden(r)) return;
        if (c.a == 255 && OpaqueFill(r, c)) return;
        if (SDL_Texture* tex = White()) {
            SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(tex, c.a);
            SDL_RenderCopy(renderer.get(), tex, nullptr, &r);
            return;
        }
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

} // namespace eng
