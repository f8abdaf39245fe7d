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
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Assets.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/Text.h"

namespace eng {
namespace {

constexpr int kFontCount = static_cast<int>(Font::Fallback) + 1;
// Cached textures not used for this many drawn frames are freed; a sweep runs every kSweepEvery.
constexpr std::uint64_t kEvictAfterFrames = 120;
constexpr std::uint64_t kSweepEvery = 60;
// Larger text would only mean a runaway size; the canvas is 1080 units wide.
constexpr int kMaxTextPixels = 1024;
constexpr int kMaxShapePixels = 2048;

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

// Next code point of UTF-8 text; malformed bytes come out as U+FFFD, one byte at a time.
std::uint32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    int len = 1;
    std::uint32_t cp = c;
    if (c >= 0xF0 && c < 0xF8) {
        len = 4;
        cp = c & 0x07u;
    } else if (c >= 0xE0) {
        len = 3;
        cp = c & 0x0Fu;
    } else if (c >= 0xC0) {
        len = 2;
        cp = c & 0x1Fu;
    } else if (c >= 0x80) {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<size_t>(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((cc & 0xC0u) != 0x80u) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    i += static_cast<size_t>(len);
    return cp;
}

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

struct TextEntry {
    std::string text;
    Font font = Font::InterRegular;
    int pixelSize = 0;
    int wrapPixels = 0;
    int fitPixels = 0; // width a shrinking line must fit, 0 for none
    HAlign hAlign = HAlign::Center;
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::uint64_t lastUsed = 0;
};

struct IconEntry {
    std::string name;
    int w = 0, h = 0;
    SDL_Texture* texture = nullptr;
    std::uint64_t lastUsed = 0;
};

struct ShapeEntry {
    SDL_Texture* texture = nullptr; // drawn 1:1 (corners, round discs)
    // The same texels for stretched pieces: SDL's software blitter rebuilds a surface's blit map
    // (and allocates) each time one surface switches between plain and scaled copies.
    SDL_Texture* stretch = nullptr;
    int side = 0;   // texture is side x side texels
    int corner = 0; // nine-slice corner size in texels
    std::uint64_t lastUsed = 0;
};

// Texture of a disc of `diameter` pixels: coverage from the distance to the edge, so the rim is
// anti-aliased at exactly the size it is drawn.
SDL_Surface* MakeDisc(int diameter) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, diameter, diameter, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    const float r = static_cast<float>(diameter) * 0.5f;
    for (int y = 0; y < diameter; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        const float dy = static_cast<float>(y) + 0.5f - r;
        for (int x = 0; x < diameter; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - r;
            const float cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.f, 1.f);
            row[x] = (static_cast<std::uint32_t>(ToByte(cover)) << 24) | 0x00FFFFFFu;
        }
    }
    return s;
}

// Texture of a blurred rounded square whose middle row and column are straight edges, to be
// nine-sliced: corner = radius + 2 * blur texels, side = 2 * corner + 1. The shape's edge sits
// `blur` texels in from the texture's edge; the blur spreads that far to each side of it.
SDL_Surface* MakeShadow(int radius, int blur, int& corner) {
    corner = radius + 2 * blur;
    const int side = 2 * corner + 1;
    std::vector<float> a(static_cast<size_t>(side * side)), tmp(a.size());
    // The hard shape: a rounded square inset by `blur`.
    const float lo = static_cast<float>(blur), hi = static_cast<float>(side - blur);
    const float r = static_cast<float>(radius);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float qx = std::max({lo + r - px, px - (hi - r), 0.f});
            const float qy = std::max({lo + r - py, py - (hi - r), 0.f});
            float cover;
            if (qx > 0 && qy > 0)
                cover = r - std::sqrt(qx * qx + qy * qy) + 0.5f;
            else
                cover = std::min({px - lo, hi - px, py - lo, hi - py}) + 0.5f;
            a[static_cast<size_t>(y * side + x)] = std::clamp(cover, 0.f, 1.f);
        }
    // Separable Gaussian, sigma = blur / 2, cut at 2 sigma.
    if (blur > 0) {
        const float sigma = static_cast<float>(blur) * 0.5f;
        std::vector<float> k(static_cast<size_t>(2 * blur + 1));
        float sum = 0;
        for (int i = -blur; i <= blur; ++i) {
            const float v = std::exp(-static_cast<float>(i * i) / (2 * sigma * sigma));
            k[static_cast<size_t>(i + blur)] = v;
            sum += v;
        }
        for (float& v : k)
            v /= sum;
        auto pass = [&](const std::vector<float>& src, std::vector<float>& dst, int sx, int sy) {
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    float acc = 0;
                    for (int i = -blur; i <= blur; ++i) {
                        const int xx = x + i * sx, yy = y + i * sy;
                        if (xx < 0 || yy < 0 || xx >= side || yy >= side) continue;
                        acc += k[static_cast<size_t>(i + blur)] * src[static_cast<size_t>(yy * side + xx)];
                    }
                    dst[static_cast<size_t>(y * side + x)] = acc;
                }
        };
        pass(a, tmp, 1, 0);
        pass(tmp, a, 0, 1);
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < side; ++x)
            row[x] = (static_cast<std::uint32_t>(ToByte(a[static_cast<size_t>(y * side + x)])) << 24) | 0x00FFFFFFu;
    }
    return s;
}

// Area-averaging resize (premultiplied), so a 256-pixel icon shrinks without shimmering edges.
SDL_Surface* ResizeArea(SDL_Surface* src, int dw, int dh) {
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!dst) return nullptr;
    const int sw = src->w, sh = src->h;
    const float fx = static_cast<float>(sw) / static_cast<float>(dw);
    const float fy = static_cast<float>(sh) / static_cast<float>(dh);
    auto px = [&](int x, int y) {
        return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(src->pixels) +
                                                      y * src->pitch)[x];
    };
    for (int y = 0; y < dh; ++y) {
        const float sy0 = static_cast<float>(y) * fy, sy1 = sy0 + fy;
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(dst->pixels) + y * dst->pitch);
        for (int x = 0; x < dw; ++x) {
            const float sx0 = static_cast<float>(x) * fx, sx1 = sx0 + fx;
            float acc[4] = {0, 0, 0, 0}, wsum = 0;
            for (int yy = static_cast<int>(sy0); yy < std::min(sh, static_cast<int>(std::ceil(sy1))); ++yy) {
                const float wy = std::min(sy1, static_cast<float>(yy + 1)) - std::max(sy0, static_cast<float>(yy));
                for (int xx = static_cast<int>(sx0); xx < std::min(sw, static_cast<int>(std::ceil(sx1))); ++xx) {
                    const float w =
                        wy * (std::min(sx1, static_cast<float>(xx + 1)) - std::max(sx0, static_cast<float>(xx)));
                    const std::uint32_t p = px(xx, yy);
                    const float al = static_cast<float>(p >> 24) / 255.f;
                    acc[0] += w * al;
                    acc[1] += w * al * static_cast<float>((p >> 16) & 0xFF);
                    acc[2] += w * al * static_cast<float>((p >> 8) & 0xFF);
                    acc[3] += w * al * static_cast<float>(p & 0xFF);
                    wsum += w;
                }
            }
            const float al = wsum > 0 ? acc[0] / wsum : 0;
            const float inv = acc[0] > 0 ? 1.f / acc[0] : 0;
            out[x] = (static_cast<std::uint32_t>(ToByte(al)) << 24) |
                     (static_cast<std::uint32_t>(std::clamp(acc[1] * inv, 0.f, 255.f)) << 16) |
                     (static_cast<std::uint32_t>(std::clamp(acc[2] * inv, 0.f, 255.f)) << 8) |
                     static_cast<std::uint32_t>(std::clamp(acc[3] * inv, 0.f, 255.f));
        }
    }
    return dst;
}

// Shapes tinted plain white or drawn opaque get textures of their own: the software blitter
// rebuilds a surface's blit map whenever its modulation switches on or off.
std::uint64_t TintClass(SDL_Color c) {
    const bool white = c.r == 255 && c.g == 255 && c.b == 255;
    return (static_cast<std::uint64_t>(white) << 48) | (static_cast<std::uint64_t>(c.a == 255) << 49);
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    return (h ^ v) * 0x100000001B3ull + (h >> 29);
}

std::uint64_t FloatBits(float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Grows `acc` (empty when w <= 0) to hold `r`.
void Grow(SDL_Rect& acc, const SDL_Rect& r) {
    if (r.w <= 0 || r.h <= 0) return;
    if (acc.w <= 0 || acc.h <= 0) {
        acc = r;
        return;
    }
    SDL_Rect u{};
    SDL_UnionRect(&acc, &r, &u);
    acc = u;
}

// What one drawn image or text put on screen: equal signatures in two frames mean equal pixels.
struct DrawItem {
    const void* who = nullptr;
    SDL_Rect bounds{};  // pixels it touches, before mask clipping
    SDL_Rect clipped{}; // the same within the mask
    std::uint32_t color = 0;
    std::uint64_t content = 0; // sprite or text identity
    std::array<float, 6> map{};
    bool operator==(const DrawItem& o) const {
        return who == o.who && SameRect(bounds, o.bounds) && SameRect(clipped, o.clipped) && color == o.color &&
               content == o.content && std::memcmp(map.data(), o.map.data(), sizeof map) == 0;
    }
};

bool IsSoftwareGl(std::string_view glRenderer) {
    for (std::string_view word : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
        if (glRenderer.find(word) != std::string_view::npos) return true;
    return false;
}

} // namespace

struct Renderer::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr; // offscreen target when headless
    bool headless = false;
    bool ttfStarted = false;
    bool imgStarted = false;
    std::string description = "closed";
    int w = 0, h = 0;
    std::uint64_t frame = 0;

    // Per-draw state.
    float ppu = 1;
    float offsetX = 0;

    std::array<TTF_Font*, kFontCount> fonts{};
    std::array<int, kFontCount> fontSizes{};
    std::array<bool, kFontCount> fontFailed{};

    std::unordered_map<const Text*, TextEntry> texts;
    std::unordered_map<const Image*, IconEntry> icons;
    std::unordered_map<std::string, SDL_Surface*> iconSources; // decoded PNGs, nullptr when missing
    std::unordered_map<std::uint64_t, ShapeEntry> shapes;
    std::unordered_set<std::string> warned;

    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    std::vector<SDL_Rect> clipStack;

    // Dirty rectangles (software renderer only, whose target keeps the last frame). Each frame is
    // first walked without drawing to list what it would draw; only where that list differs from the
    // previous frame's is cleared and drawn again.
    bool dirtyDrawing = false;
    bool recording = false; // walking to list items, no SDL drawing calls
    SDL_Rect itemBounds{};  // pixels touched by the item being listed
    SDL_Rect frameClip{};   // the dirty region being drawn (w <= 0: the whole output)
    std::vector<DrawItem> items, lastItems;
    bool haveLast = false;
    int lastW = 0, lastH = 0;
    SDL_Color lastClear{};
    float lastOffsetX = 0;

    ~Impl() { Close(); }

    void Close() {
        for (auto& [k, e] : texts)
            if (e.texture) SDL_DestroyTexture(e.texture);
        texts.clear();
        for (auto& [k, e] : icons)
            if (e.texture) SDL_DestroyTexture(e.texture);
        icons.clear();
        for (auto& [k, e] : shapes)
            Free(e);
        shapes.clear();
        for (auto& [k, s] : iconSources)
            if (s) SDL_FreeSurface(s);
        iconSources.clear();
        for (auto& f : fonts)
            if (f) TTF_CloseFont(f);
        fonts.fill(nullptr);
        if (renderer) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
        if (surface) SDL_FreeSurface(surface);
        surface = nullptr;
        if (ttfStarted) TTF_Quit();
        ttfStarted = false;
        if (imgStarted) IMG_Quit();
        imgStarted = false;
    }

    // Scaled copies filter linearly on the GPU; SDL's software blitter would allocate a scratch
    // surface for every linear stretch, and the stretched pieces are 1-texel strips anyway.
    [[nodiscard]] SDL_ScaleMode StretchMode() const {
        return description.rfind("software", 0) == 0 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    }
    static void Free(ShapeEntry& e) {
        if (e.texture) SDL_DestroyTexture(e.texture);
        if (e.stretch) SDL_DestroyTexture(e.stretch);
        e.texture = e.stretch = nullptr;
    }
    // Both textures of a shape from its surface (freed here); false when SDL could not make them.
    bool MakeShape(SDL_Surface* s, SDL_ScaleMode stretchMode, ShapeEntry& e) const {
        if (!s) return false;
        e.texture = ToTexture(s, SDL_ScaleModeNearest);
        e.stretch = ToTexture(s, stretchMode);
        e.side = s->w;
        SDL_FreeSurface(s);
        if (e.texture && e.stretch) return true;
        Free(e);
        return false;
    }

    void WarnOnce(const std::string& what) {
        if (warned.insert(what).second) Log::Warn("renderer: " + what);
    }

    bool OpenWindow(const EngineConfig& config);
    void UpdateSize() {
        if (renderer && SDL_GetRendererOutputSize(renderer, &w, &h) != 0) {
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
    // Pixels where this frame's items differ from the last frame's (w <= 0: none).
    [[nodiscard]] SDL_Rect Changed() const;
    ShapeEntry* Disc(int diameter, SDL_Color tint);
    ShapeEntry* Shadow(int radius, int blur, SDL_Color tint);
    void Sweep();

    // Primitives.
    void Fill(const PixelMap& pm, const Box& b, SDL_Color c);
    void Copy(SDL_Texture* tex, const SDL_Rect& src, int texW, int texH, const PixelMap& pm, const Box& b, SDL_Color c);
    void NineSlice(const ShapeEntry& s, const PixelMap& pm, const Box& b, float cornerX, float cornerY, SDL_Color c,
                   bool opaqueCentre);
    // While listing: notes the pixels `r` covers and tells the caller not to draw.
    bool Listing(const SDL_Rect& r) {
        if (!recording) return false;
        Grow(itemBounds, r);
        return true;
    }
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
                    SDL_RenderCopy(renderer, tex, &cut, &d);
                    return;
                }
            }
        }
        SDL_RenderCopy(renderer, tex, &src, &dst);
    }
    void Flush(SDL_Texture* tex) {
        if (verts.empty()) return;
        if (recording) {
            // Triangles touch at most the pixels their vertices' box spans, a pixel more for safety.
            float x0 = verts[0].position.x, y0 = verts[0].position.y, x1 = x0, y1 = y0;
            for (const SDL_Vertex& v : verts) {
                x0 = std::min(x0, v.position.x);
                y0 = std::min(y0, v.position.y);
                x1 = std::max(x1, v.position.x);
                y1 = std::max(y1, v.position.y);
            }
            const int ix = static_cast<int>(std::floor(x0)) - 1, iy = static_cast<int>(std::floor(y0)) - 1;
            Grow(itemBounds,
                 {ix, iy, static_cast<int>(std::ceil(x1)) + 1 - ix, static_cast<int>(std::ceil(y1)) + 1 - iy});
            verts.clear();
            indices.clear();
            return;
        }
        SDL_RenderGeometry(renderer, tex, verts.data(), static_cast<int>(verts.size()), indices.data(),
                           static_cast<int>(indices.size()));
        verts.clear();
        indices.clear();
    }
    void PushVert(SDL_FPoint p, SDL_Color c, float u, float v) { verts.push_back({p, c, {u, v}}); }
    void PushQuadIndices(int base) {
        for (int k : {0, 1, 2, 0, 2, 3})
            indices.push_back(base + k);
    }

    // Text.
    TTF_Font* FontAt(Font f, int px);
    SDL_Surface* RenderText(const Text& t, int px, int wrapPx);
    [[nodiscard]] SDL_Texture* ToTexture(SDL_Surface* s, SDL_ScaleMode mode) const {
        SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, s);
        if (tex) {
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(tex, mode);
        }
        return tex;
    }
};

// ---- opening ----

bool Renderer::Impl::OpenWindow(const EngineConfig& config) {
    // A 2x display gets a drawable of twice the points and the game draws at that size.
    const Uint32 flags = static_cast<Uint32>(SDL_WINDOW_RESIZABLE) | static_cast<Uint32>(SDL_WINDOW_ALLOW_HIGHDPI) |
                         (config.fullscreen ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
    window =
        SDL_CreateWindow("Tesk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
    if (!window) {
        Log::Error(std::string("renderer: SDL_CreateWindow failed: ") + SDL_GetError());
        return false;
    }
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    std::string why;
    if (renderer) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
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
        if (renderer) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        SDL_DestroyWindow(window);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window = SDL_CreateWindow("Tesk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width, config.height,
                                  flags);
        if (!window) {
            Log::Error(std::string("renderer: SDL_CreateWindow failed: ") + SDL_GetError());
            return false;
        }
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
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
        im.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        if (!im.surface) {
            Log::Error(std::string("renderer: SDL_CreateRGBSurfaceWithFormat failed: ") + SDL_GetError());
            return false;
        }
        im.renderer = SDL_CreateSoftwareRenderer(im.surface);
        if (!im.renderer) {
            Log::Error(std::string("renderer: SDL_CreateSoftwareRenderer failed: ") + SDL_GetError());
            return false;
        }
        im.description = "software (offscreen)";
    } else if (!im.OpenWindow(config)) {
        return false;
    }
    SDL_SetRenderDrawBlendMode(im.renderer, SDL_BLENDMODE_BLEND);
    im.w = w;
    im.h = h;
    im.UpdateSize();
    im.verts.reserve(64);
    im.indices.reserve(96);
    im.clipStack.reserve(8);
    // The GL back buffer is not kept after a present; a software target is.
    const char* full = std::getenv("TESK_FULL_REDRAW");
    im.dirtyDrawing = im.description.rfind("software", 0) == 0 && !(full && std::string_view(full) == "1");
    im.items.reserve(256);
    im.lastItems.reserve(256);
    im.haveLast = false;
    return true;
}

int Renderer::width() const {
    return impl_->w;
}
int Renderer::height() const {
    return impl_->h;
}
SDL_Window* Renderer::window() const {
    return impl_->window;
}
SDL_Renderer* Renderer::sdlRenderer() const {
    return impl_->renderer;
}
std::string Renderer::description() const {
    return impl_->description;
}

void Renderer::OnResize() {
    impl_->UpdateSize();
    impl_->haveLast = false;
}

bool Renderer::ResizeOffscreen(int w, int h) {
    Impl& im = *impl_;
    if (!im.headless) return false;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        Log::Error(std::string("renderer: cannot resize the offscreen picture: ") + SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return false;
    }
    // Textures belong to the renderer they were made by.
    for (auto& [k, e] : im.texts)
        if (e.texture) SDL_DestroyTexture(e.texture);
    im.texts.clear();
    for (auto& [k, e] : im.icons)
        if (e.texture) SDL_DestroyTexture(e.texture);
    im.icons.clear();
    for (auto& [k, e] : im.shapes)
        Impl::Free(e);
    im.shapes.clear();
    SDL_DestroyRenderer(im.renderer);
    SDL_FreeSurface(im.surface);
    im.surface = surface;
    im.renderer = renderer;
    SDL_SetRenderDrawBlendMode(im.renderer, SDL_BLENDMODE_BLEND);
    im.w = surface->w;
    im.h = surface->h;
    im.haveLast = false;
    return true;
}

void Renderer::RedrawWhole() {
    impl_->haveLast = false;
}

bool Renderer::dirtyDrawing() const {
    return impl_->dirtyDrawing;
}

void Renderer::ToggleFullscreen() {
    if (!impl_->window) return;
    const bool full = (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(impl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::Warn(std::string("renderer: SDL_SetWindowFullscreen failed: ") + SDL_GetError());
    impl_->UpdateSize();
    impl_->haveLast = false;
}

// ---- drawing ----

void Renderer::Draw(const std::vector<GameObject*>& topLevel, Color clear, float pixelsPerUnit, float offsetX) {
    Impl& im = *impl_;
    if (!im.renderer) return;
    ++im.frame;
    im.UpdateSize();
    im.ppu = pixelsPerUnit;
    im.offsetX = offsetX;
    im.clipStack.clear();
    SDL_RenderSetClipRect(im.renderer, nullptr);
    const SDL_Color cc{ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), 255};

    im.frameClip = {};
    if (im.dirtyDrawing) {
        im.lastItems.swap(im.items);
        im.items.clear();
        im.recording = true;
        for (const GameObject* o : topLevel)
            im.DrawObject(o, 1.f);
        im.recording = false;
        im.clipStack.clear();
        const bool sameFrame = im.haveLast && im.lastW == im.w && im.lastH == im.h && im.lastOffsetX == offsetX &&
                               im.lastClear.r == cc.r && im.lastClear.g == cc.g && im.lastClear.b == cc.b;
        im.haveLast = true;
        im.lastW = im.w;
        im.lastH = im.h;
        im.lastOffsetX = offsetX;
        im.lastClear = cc;
        if (sameFrame) {
            const SDL_Rect changed = im.Changed();
            if (changed.w <= 0 || changed.h <= 0) {
                SDL_RenderPresent(im.renderer); // nothing moved: the target still holds this frame
                if (im.frame % kSweepEvery == 0) im.Sweep();
                return;
            }
            // Beyond about two thirds of the output a plain full frame costs the same.
            if (static_cast<long>(changed.w) * changed.h * 3 < static_cast<long>(im.w) * im.h * 2) {
                im.frameClip = changed;
                SDL_RenderSetClipRect(im.renderer, &im.frameClip);
            }
        }
    }

    if (im.frameClip.w > 0) {
        // The clear ignores the clip rectangle in SDL's software renderer: fill the region instead.
        SDL_SetRenderDrawBlendMode(im.renderer, SDL_BLENDMODE_NONE);
        if (offsetX > 0.5f)
            SDL_SetRenderDrawColor(im.renderer, ToByte(clear.r * 0.9f), ToByte(clear.g * 0.9f), ToByte(clear.b * 0.9f),
                                   255);
        else
            SDL_SetRenderDrawColor(im.renderer, cc.r, cc.g, cc.b, 255);
        SDL_RenderFillRect(im.renderer, &im.frameClip);
        SDL_SetRenderDrawBlendMode(im.renderer, SDL_BLENDMODE_BLEND);
        if (offsetX > 0.5f) {
            SDL_SetRenderDrawColor(im.renderer, cc.r, cc.g, cc.b, 255);
            const SDL_Rect middle{static_cast<int>(std::lround(offsetX)), 0,
                                  static_cast<int>(std::lround(static_cast<float>(im.w) - 2 * offsetX)), im.h};
            SDL_RenderFillRect(im.renderer, &middle);
        }
    } else if (offsetX > 0.5f) {
        // Side bands of a window wider than portrait: the background, a shade darker.
        SDL_SetRenderDrawColor(im.renderer, ToByte(clear.r * 0.9f), ToByte(clear.g * 0.9f), ToByte(clear.b * 0.9f),
                               255);
        SDL_RenderClear(im.renderer);
        SDL_SetRenderDrawColor(im.renderer, cc.r, cc.g, cc.b, 255);
        const SDL_Rect middle{static_cast<int>(std::lround(offsetX)), 0,
                              static_cast<int>(std::lround(static_cast<float>(im.w) - 2 * offsetX)), im.h};
        SDL_RenderFillRect(im.renderer, &middle);
    } else {
        SDL_SetRenderDrawColor(im.renderer, cc.r, cc.g, cc.b, 255);
        SDL_RenderClear(im.renderer);
    }

    for (const GameObject* o : topLevel)
        im.DrawObject(o, 1.f);
    SDL_RenderSetClipRect(im.renderer, nullptr);
    SDL_RenderPresent(im.renderer);
    if (im.frame % kSweepEvery == 0) im.Sweep();
}

SDL_Rect Renderer::Impl::Changed() const {
    SDL_Rect region{};
    if (items.size() == lastItems.size()) {
        // Same length: items that changed in place (moved, recoloured, reordered).
        for (size_t i = 0; i < items.size(); ++i)
            if (!(items[i] == lastItems[i])) {
                Grow(region, items[i].clipped);
                Grow(region, lastItems[i].clipped);
            }
        return region;
    }
    // Items came or went: everything between the common head and tail, old and new.
    const size_t n = std::min(items.size(), lastItems.size());
    size_t head = 0;
    while (head < n && items[head] == lastItems[head])
        ++head;
    size_t tail = 0;
    while (tail < n - head && items[items.size() - 1 - tail] == lastItems[lastItems.size() - 1 - tail])
        ++tail;
    for (size_t i = head; i < items.size() - tail; ++i)
        Grow(region, items[i].clipped);
    for (size_t i = head; i < lastItems.size() - tail; ++i)
        Grow(region, lastItems[i].clipped);
    return region;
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
        itemBounds = {};
        Color drawn{};
        std::uint64_t content = 0;
        if (const auto* img = dynamic_cast<const Image*>(c.get())) {
            const Color col = img->color();
            if (col.a * alpha <= 0.f) continue;
            drawn = col.WithAlpha(col.a * alpha);
            DrawImage(*img, pm, box, drawn);
            if (recording) {
                const Sprite& sp = img->sprite();
                content = Mix(Mix(Mix(static_cast<std::uint64_t>(sp.kind), FloatBits(sp.radius)), FloatBits(sp.blur)),
                              std::hash<std::string_view>{}(sp.icon));
            }
        } else if (const auto* txt = dynamic_cast<const Text*>(c.get())) {
            const Color col = txt->color();
            if (col.a * alpha <= 0.f || txt->text().empty()) continue;
            drawn = col.WithAlpha(col.a * alpha);
            DrawText(*txt, pm, box, drawn);
            if (recording)
                content = Mix(
                    Mix(Mix(Mix(std::hash<std::string_view>{}(txt->text()), static_cast<std::uint64_t>(txt->font())),
                            FloatBits(txt->fontSize())),
                        static_cast<std::uint64_t>(txt->hAlign()) * 4 + static_cast<std::uint64_t>(txt->vAlign())),
                    txt->wrap() ? 1u : 0u);
        } else {
            continue;
        }
        if (!recording || itemBounds.w <= 0 || itemBounds.h <= 0) continue;
        DrawItem it;
        it.who = c.get();
        it.bounds = itemBounds;
        const SDL_Rect within = clipStack.empty() ? SDL_Rect{0, 0, w, h} : clipStack.back();
        if (!SDL_IntersectRect(&itemBounds, &within, &it.clipped)) continue; // not on screen
        it.color = (static_cast<std::uint32_t>(ToByte(drawn.r)) << 24) |
                   (static_cast<std::uint32_t>(ToByte(drawn.g)) << 16) |
                   (static_cast<std::uint32_t>(ToByte(drawn.b)) << 8) | ToByte(drawn.a);
        it.content = content;
        it.map = {pm.m.a, pm.m.b, pm.m.c, pm.m.d, pm.m.tx, pm.m.ty};
        items.push_back(it);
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
        const bool whole = recording || frameClip.w <= 0;
        const SDL_Rect outer = !clipStack.empty() ? clipStack.back() : whole ? SDL_Rect{0, 0, w, h} : frameClip;
        SDL_Rect clip{};
        if (!SDL_IntersectRect(&r, &outer, &clip)) return; // fully clipped away
        clipStack.push_back(clip);
        if (!recording) SDL_RenderSetClipRect(renderer, &clip);
        for (const GameObject* ch : o->children())
            DrawObject(ch, alpha);
        clipStack.pop_back();
        if (recording) return;
        if (!clipStack.empty())
            SDL_RenderSetClipRect(renderer, &clipStack.back());
        else
            SDL_RenderSetClipRect(renderer, whole ? nullptr : &frameClip);
    } else {
        for (const GameObject* ch : o->children())
            DrawObject(ch, alpha);
    }
}

void Renderer::Impl::Fill(const PixelMap& pm, const Box& b, SDL_Color c) {
    if (pm.axisAligned()) {
        const SDL_Rect r = SnapRect(pm, b);
        if (r.w <= 0 || r.h <= 0 || Listing(r)) return;
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(renderer, &r);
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
        if (r.w <= 0 || r.h <= 0 || Listing(r)) return;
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
                               SDL_Color c, bool opaqueCentre) {
    const int cs = s.corner, side = s.side;
    if (pm.axisAligned()) {
        // Pixel-snapped pieces: corners 1:1, edges stretched from the middle texel row/column.
        const SDL_Rect r = SnapRect(pm, b);
        if (r.w <= 0 || r.h <= 0 || Listing(r)) return;
        const int cx = std::min(static_cast<int>(std::lround(cornerX * pm.kx())), r.w / 2);
        const int cy = std::min(static_cast<int>(std::lround(cornerY * pm.ky())), r.h / 2);
        const int midW = r.w - 2 * cx, midH = r.h - 2 * cy;
        const int ms = std::max(1, side - 2 * cs); // middle texels
        const int m0 = side - 2 * cs > 0 ? cs : cs - 1;
        for (SDL_Texture* t : {s.texture, s.stretch}) {
            SDL_SetTextureColorMod(t, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(t, c.a);
        }
        auto piece = [&](int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh) {
            if (dw <= 0 || dh <= 0) return;
            const SDL_Rect src{sx, sy, sw, sh}, dst{dx, dy, dw, dh};
            Blit(sw == dw && sh == dh ? s.texture : s.stretch, src, dst);
        };
        const int right = side - cs;
        piece(0, 0, cs, cs, r.x, r.y, cx, cy);
        piece(m0, 0, ms, cs, r.x + cx, r.y, midW, cy);
        piece(right, 0, cs, cs, r.x + r.w - cx, r.y, cx, cy);
        if (opaqueCentre) {
            if (midH > 0) {
                SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
                const SDL_Rect band{r.x, r.y + cy, r.w, midH};
                SDL_RenderFillRect(renderer, &band);
            }
        } else {
            piece(0, m0, cs, ms, r.x, r.y + cy, cx, midH);
            piece(m0, m0, ms, ms, r.x + cx, r.y + cy, midW, midH);
            piece(right, m0, cs, ms, r.x + r.w - cx, r.y + cy, cx, midH);
        }
        piece(0, right, cs, cs, r.x, r.y + r.h - cy, cx, cy);
        piece(m0, right, ms, cs, r.x + cx, r.y + r.h - cy, midW, cy);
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
    SDL_SetTextureColorMod(s.stretch, 255, 255, 255);
    SDL_SetTextureAlphaMod(s.stretch, 255);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            PushVert(pm.At(xs[i], ys[j]), c, us[i], us[j]);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const int v = j * 4 + i;
            for (int k : {v, v + 1, v + 5, v, v + 5, v + 4})
                indices.push_back(k);
        }
    Flush(s.stretch);
}

ShapeEntry* Renderer::Impl::Disc(int diameter, SDL_Color tint) {
    diameter = std::clamp(diameter, 1, kMaxShapePixels);
    const std::uint64_t key = (std::uint64_t{1} << 56) | TintClass(tint) | static_cast<std::uint64_t>(diameter);
    auto it = shapes.find(key);
    if (it == shapes.end()) {
        ShapeEntry e;
        e.corner = diameter / 2;
        if (!MakeShape(MakeDisc(diameter), StretchMode(), e)) {
            WarnOnce(std::string("disc texture failed: ") + SDL_GetError());
            return nullptr;
        }
        it = shapes.emplace(key, e).first;
    }
    it->second.lastUsed = frame;
    return &it->second;
}

ShapeEntry* Renderer::Impl::Shadow(int radius, int blur, SDL_Color tint) {
    radius = std::clamp(radius, 0, kMaxShapePixels / 4);
    blur = std::clamp(blur, 0, kMaxShapePixels / 8);
    const std::uint64_t key = (std::uint64_t{2} << 56) | TintClass(tint) | (static_cast<std::uint64_t>(radius) << 24) |
                              static_cast<std::uint64_t>(blur);
    auto it = shapes.find(key);
    if (it == shapes.end()) {
        ShapeEntry e;
        if (!MakeShape(MakeShadow(radius, blur, e.corner), StretchMode(), e)) {
            WarnOnce(std::string("shadow texture failed: ") + SDL_GetError());
            return nullptr;
        }
        it = shapes.emplace(key, e).first;
    }
    it->second.lastUsed = frame;
    return &it->second;
}

void Renderer::Impl::DrawImage(const Image& img, const PixelMap& pm, const Box& box, Color col) {
    const SDL_Color c{ToByte(col.r), ToByte(col.g), ToByte(col.b), ToByte(col.a)};
    const Sprite& sp = img.sprite();
    const float kx = pm.kx(), ky = pm.ky();
    const float wPx = (box.x1 - box.x0) * kx, hPx = (box.y1 - box.y0) * ky;
    if (wPx < 0.5f || hPx < 0.5f) return;
    switch (sp.kind) {
    case SpriteKind::Rect: Fill(pm, box, c); return;
    case SpriteKind::RoundedRect: {
        // Corners in pixels, no larger than half the short side (a pill at most).
        const float k = std::min(kx, ky);
        const int r = static_cast<int>(std::lround(std::min(sp.radius * k, std::min(wPx, hPx) * 0.5f)));
        if (r < 1) {
            Fill(pm, box, c);
            return;
        }
        if (const ShapeEntry* d = Disc(2 * r, c)) {
            const float cornerUnits = static_cast<float>(r) / k;
            NineSlice(*d, pm, box, cornerUnits * k / kx, cornerUnits * k / ky, c, true);
        }
        return;
    }
    case SpriteKind::Circle: {
        const int d = static_cast<int>(std::lround(std::max(wPx, hPx)));
        if (const ShapeEntry* e = Disc(d, c)) {
            const bool exact = pm.axisAligned() && std::lround(wPx) == d && std::lround(hPx) == d;
            Copy(exact ? e->texture : e->stretch, {0, 0, e->side, e->side}, e->side, e->side, pm, box, c);
        }
        return;
    }
    case SpriteKind::SoftShadow: {
        const float k = std::min(kx, ky);
        const int blur = static_cast<int>(std::lround(std::max(0.f, sp.blur) * k));
        const int r = static_cast<int>(std::lround(std::min(std::max(0.f, sp.radius) * k, std::min(wPx, hPx) * 0.5f)));
        const ShapeEntry* e = Shadow(r, blur, c);
        if (!e) return;
        // The blur spreads `blur` beyond the rectangle on every side.
        const float bx = static_cast<float>(blur) / kx, by = static_cast<float>(blur) / ky;
        const Box outer{box.x0 - bx, box.y0 - by, box.x1 + bx, box.y1 + by};
        NineSlice(*e, pm, outer, static_cast<float>(e->corner) / kx, static_cast<float>(e->corner) / ky, c, false);
        return;
    }
    case SpriteKind::Icon: {
        auto src = iconSources.find(sp.icon);
        if (src == iconSources.end()) {
            SDL_Surface* decoded = nullptr;
            const auto bytes = IconPng(sp.icon);
            if (bytes.empty()) {
                WarnOnce("no icon \"" + sp.icon + "\"");
            } else if (SDL_Surface* raw =
                           IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1)) {
                decoded = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(raw);
            } else {
                WarnOnce("icon \"" + sp.icon + "\" does not decode (IMG_Load_RW): " + IMG_GetError());
            }
            src = iconSources.emplace(sp.icon, decoded).first;
        }
        if (!src->second) return;
        const int tw = std::clamp(static_cast<int>(std::lround(wPx)), 1, kMaxShapePixels);
        const int th = std::clamp(static_cast<int>(std::lround(hPx)), 1, kMaxShapePixels);
        IconEntry& e = icons[&img];
        if (!e.texture || e.w != tw || e.h != th || e.name != sp.icon) {
            if (e.texture) SDL_DestroyTexture(e.texture);
            e.texture = nullptr;
            SDL_Surface* sized = ResizeArea(src->second, tw, th);
            if (sized) {
                e.texture = ToTexture(sized, SDL_ScaleModeLinear);
                SDL_FreeSurface(sized);
            }
            e.name = sp.icon;
            e.w = tw;
            e.h = th;
        }
        e.lastUsed = frame;
        if (e.texture) Copy(e.texture, {0, 0, tw, th}, tw, th, pm, box, c);
        return;
    }
    }
}

// ---- text ----

TTF_Font* Renderer::Impl::FontAt(Font f, int px) {
    const auto i = static_cast<size_t>(f);
    if (i >= fonts.size() || fontFailed[i]) return nullptr;
    if (!fonts[i]) {
        const auto bytes = FontData(f);
        if (bytes.empty()) {
            fontFailed[i] = true;
            WarnOnce("font " + std::to_string(i) + " is not embedded");
            return nullptr;
        }
        fonts[i] = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, px);
        if (!fonts[i]) {
            fontFailed[i] = true;
            WarnOnce("font " + std::to_string(i) + " does not load (TTF_OpenFontRW): " + TTF_GetError());
            return nullptr;
        }
        TTF_SetFontHinting(fonts[i], TTF_HINTING_LIGHT);
        fontSizes[i] = px;
    } else if (fontSizes[i] != px) {
        TTF_SetFontSize(fonts[i], px);
        fontSizes[i] = px;
    }
    return fonts[i];
}

SDL_Surface* Renderer::Impl::RenderText(const Text& t, int px, int wrapPx) {
    const std::string& s = t.text();
    TTF_Font* primary = FontAt(t.font(), px);
    TTF_Font* fallback = t.font() == Font::Fallback ? nullptr : FontAt(Font::Fallback, px);
    if (!primary) primary = fallback;
    if (!primary) return nullptr;
    const SDL_Color white{255, 255, 255, 255};

    // Code points the face lacks are drawn in DejaVu: runs of one face each, on one baseline.
    bool missing = false, multiline = false;
    for (size_t i = 0; i < s.size();) {
        const std::uint32_t cp = NextCodePoint(s, i);
        if (cp == '\n')
            multiline = true;
        else if (cp >= 0x20 && fallback && primary != fallback && !TTF_GlyphIsProvided32(primary, cp))
            missing = true;
    }
    const int align = t.hAlign() == HAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                      : t.hAlign() == HAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                    : TTF_WRAPPED_ALIGN_CENTER;
    auto whole = [&](TTF_Font* f) {
        if (multiline || wrapPx > 0) {
            TTF_SetFontWrappedAlign(f, align);
            return TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), white, static_cast<Uint32>(std::max(0, wrapPx)));
        }
        return TTF_RenderUTF8_Blended(f, s.c_str(), white);
    };
    if (!missing) return whole(primary);
    if (multiline || wrapPx > 0) return whole(fallback); // a wrapped body stays in one face

    struct Run {
        SDL_Surface* surf;
        int ascent;
    };
    std::vector<Run> runs;
    int width = 0, ascent = 0, descent = 0;
    size_t start = 0;
    bool runPrimary = true;
    auto emit = [&](size_t end) {
        if (end <= start) return;
        TTF_Font* f = runPrimary ? primary : fallback;
        const std::string piece = s.substr(start, end - start);
        if (SDL_Surface* r = TTF_RenderUTF8_Blended(f, piece.c_str(), white)) {
            runs.push_back({r, TTF_FontAscent(f)});
            width += r->w;
            ascent = std::max(ascent, TTF_FontAscent(f));
            descent = std::max(descent, r->h - TTF_FontAscent(f));
        }
    };
    for (size_t i = 0; i < s.size();) {
        const size_t at = i;
        const std::uint32_t cp = NextCodePoint(s, i);
        const bool inPrimary = cp < 0x20 || TTF_GlyphIsProvided32(primary, cp);
        if (at == 0)
            runPrimary = inPrimary;
        else if (inPrimary != runPrimary) {
            emit(at);
            start = at;
            runPrimary = inPrimary;
        }
    }
    emit(s.size());
    SDL_Surface* out = nullptr;
    if (width > 0) out = SDL_CreateRGBSurfaceWithFormat(0, width, ascent + descent, 32, SDL_PIXELFORMAT_ARGB8888);
    int x = 0;
    for (const Run& r : runs) {
        if (out) {
            SDL_SetSurfaceBlendMode(r.surf, SDL_BLENDMODE_NONE);
            SDL_Rect dst{x, ascent - r.ascent, r.surf->w, r.surf->h};
            SDL_BlitSurface(r.surf, nullptr, out, &dst);
        }
        x += r.surf->w;
        SDL_FreeSurface(r.surf);
    }
    return out;
}

void Renderer::Impl::DrawText(const Text& t, const PixelMap& pm, const Box& box, Color col) {
    const float kx = pm.kx(), ky = pm.ky();
    if (kx <= 1e-4f || ky <= 1e-4f) return;
    const int px = std::min(static_cast<int>(std::lround(t.fontSize() * ky)), kMaxTextPixels);
    if (px < 1) return;
    const int wrapPx = t.wrap() ? std::max(1, static_cast<int>(std::lround((box.x1 - box.x0) * kx))) : 0;
    const int fitPx =
        t.shrinkToFit() && wrapPx == 0 ? std::max(1, static_cast<int>(std::lround((box.x1 - box.x0) * kx))) : 0;

    TextEntry& e = texts[&t];
    e.lastUsed = frame;
    // The cached texture stands while nothing it was made from changed (compared, not rebuilt).
    if (!e.texture || e.pixelSize != px || e.wrapPixels != wrapPx || e.fitPixels != fitPx || e.font != t.font() ||
        e.text != t.text() || (wrapPx > 0 && e.hAlign != t.hAlign())) {
        if (e.texture) SDL_DestroyTexture(e.texture);
        e.texture = nullptr;
        e.text = t.text();
        e.font = t.font();
        e.pixelSize = px;
        e.wrapPixels = wrapPx;
        e.fitPixels = fitPx;
        e.hAlign = t.hAlign();
        SDL_Surface* s = RenderText(t, px, wrapPx);
        // Too wide for its box: drawn again at the size in proportion, then a pixel smaller at a time
        // (hinting keeps glyph widths from scaling exactly).
        for (int size = px; s && fitPx > 0 && s->w > fitPx && size > 1;) {
            size = std::min(size - 1, std::max(1, size * fitPx / s->w));
            SDL_FreeSurface(s);
            s = RenderText(t, size, 0);
        }
        if (s) {
            e.texture = ToTexture(s, SDL_ScaleModeLinear);
            e.w = s->w;
            e.h = s->h;
            SDL_FreeSurface(s);
        } else {
            WarnOnce(std::string("text does not render: ") + TTF_GetError());
        }
    }
    if (!e.texture) return;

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
        if (Listing(dst)) return;
        SDL_SetTextureColorMod(e.texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(e.texture, c.a);
        SDL_RenderCopy(renderer, e.texture, nullptr, &dst);
        return;
    }
    Copy(e.texture, {0, 0, e.w, e.h}, e.w, e.h, pm, {x0, y0, x0 + lw, y0 + lh}, c);
}

void Renderer::Impl::Sweep() {
    auto stale = [&](std::uint64_t last) { return frame - last > kEvictAfterFrames; };
    for (auto it = texts.begin(); it != texts.end();) {
        if (stale(it->second.lastUsed)) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = icons.begin(); it != icons.end();) {
        if (stale(it->second.lastUsed)) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = icons.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = shapes.begin(); it != shapes.end();) {
        if (stale(it->second.lastUsed)) {
            Free(it->second);
            it = shapes.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- reading back ----

bool Renderer::ReadPixels(std::vector<Rgba8>& out, int& w, int& h) {
    Impl& im = *impl_;
    if (!im.renderer) return false;
    w = im.w;
    h = im.h;
    std::vector<std::uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    if (SDL_RenderReadPixels(im.renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0) {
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
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, im.w, im.h, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) {
        Log::Warn(std::string("renderer: SDL_CreateRGBSurfaceWithFormat failed: ") + SDL_GetError());
        return false;
    }
    bool ok = SDL_RenderReadPixels(im.renderer, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) == 0;
    if (!ok) Log::Warn(std::string("renderer: SDL_RenderReadPixels failed: ") + SDL_GetError());
    if (ok && IMG_SavePNG(s, path.c_str()) != 0) {
        Log::Warn("renderer: IMG_SavePNG(" + path + ") failed: " + IMG_GetError());
        ok = false;
    }
    SDL_FreeSurface(s);
    return ok;
}

} // namespace eng
