#include "engine/render/TextureCache.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <utility>

#include "engine/platform/Assets.h"
#include "engine/render/ShapeRaster.h"
#include "engine/render/SvgPicture.h"

namespace eng {
namespace {

// Cached textures not used for this many drawn frames are freed; a sweep runs every kSweepEvery.
constexpr std::uint64_t kEvictAfterFrames = 120;
constexpr std::uint64_t kSweepEvery = 60;
constexpr int kMaxShapePixels = 2048;

// Shapes tinted plain white or drawn opaque get textures of their own: the software blitter
// rebuilds a surface's blit map whenever its modulation switches on or off.
std::uint64_t TintClass(SDL_Color c) {
    const bool white = c.r == 255 && c.g == 255 && c.b == 255;
    return (static_cast<std::uint64_t>(white) << 48) | (static_cast<std::uint64_t>(c.a == 255) << 49);
}

} // namespace

void TextureCache::Attach(SDL_Renderer* renderer, SDL_ScaleMode stretchMode, bool gpu) {
    renderer_ = renderer;
    stretchMode_ = stretchMode;
    gpu_ = gpu;
}

void TextureCache::DropTextures() {
    texts_.clear();
    icons_.clear();
    shapes_.clear();
    renderer_ = nullptr;
}

void TextureCache::Clear() {
    DropTextures();
    iconSources_.clear();
}

void TextureCache::EndFrame() {
    if (frame_ % kSweepEvery == 0) Sweep();
}

void TextureCache::Sweep() {
    auto stale = [this](const auto& entry) { return frame_ - entry.second.lastUsed > kEvictAfterFrames; };
    std::erase_if(texts_, stale);
    std::erase_if(icons_, stale);
    std::erase_if(shapes_, stale);
}

TexturePtr TextureCache::ToTexture(SDL_Surface& s, SDL_ScaleMode mode) const {
    TexturePtr tex(SDL_CreateTextureFromSurface(renderer_, &s));
    if (tex) {
        SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex.get(), mode);
    }
    return tex;
}

bool TextureCache::MakeShape(SurfacePtr s, ShapeEntry& e) const {
    if (!s) return false;
    // The column the edge pieces stretch (see the renderer's nine-slice): alpha is the top byte.
    const int column = s->w - 2 * e.corner > 0 ? e.corner : std::max(0, e.corner - 1);
    e.edgeRows = 0;
    for (int y = 0; y < std::min(e.corner, s->h); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * s->pitch);
        if (row[column] >> 24 != 0xFF) e.edgeRows = y + 1;
    }
    const auto* middle = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                                static_cast<std::ptrdiff_t>(column) * s->pitch);
    e.middleOpaque = column < s->h && column < s->w && middle[column] >> 24 == 0xFF;
    e.side = s->w;
    // On a GPU one texture (and one upload: a first frame makes a dozen of these) serves both.
    e.texture = ToTexture(*s, gpu_ ? stretchMode_ : SDL_ScaleModeNearest);
    if (gpu_ && e.texture) return true;
    e.stretch = ToTexture(*s, stretchMode_);
    if (e.texture && e.stretch) return true;
    e.texture.reset();
    e.stretch.reset();
    return false;
}

const ShapeEntry* TextureCache::Disc(int diameter, SDL_Color tint, int line) {
    diameter = std::clamp(diameter, 1, kMaxShapePixels);
    line = std::clamp(line, 0, diameter / 2);
    const std::uint64_t key = (std::uint64_t{1} << 56) | TintClass(tint) | (static_cast<std::uint64_t>(line) << 24) |
                              static_cast<std::uint64_t>(diameter);
    auto it = shapes_.find(key);
    if (it == shapes_.end()) {
        ShapeEntry e;
        e.corner = diameter / 2;
        if (!MakeShape(MakeDisc(diameter, line), e)) {
            warn_(std::string("disc texture failed: ") + SDL_GetError());
            return nullptr;
        }
        it = shapes_.emplace(key, std::move(e)).first;
    }
    it->second.lastUsed = frame_;
    return &it->second;
}

const ShapeEntry* TextureCache::Shadow(int radius, int blur, SDL_Color tint) {
    radius = std::clamp(radius, 0, kMaxShapePixels / 4);
    blur = std::clamp(blur, 0, kMaxShapePixels / 8);
    const std::uint64_t key = (std::uint64_t{2} << 56) | TintClass(tint) | (static_cast<std::uint64_t>(radius) << 24) |
                              static_cast<std::uint64_t>(blur);
    auto it = shapes_.find(key);
    if (it == shapes_.end()) {
        ShapeEntry e;
        if (!MakeShape(MakeShadow(radius, blur, e.corner), e)) {
            warn_(std::string("shadow texture failed: ") + SDL_GetError());
            return nullptr;
        }
        it = shapes_.emplace(key, std::move(e)).first;
    }
    it->second.lastUsed = frame_;
    return &it->second;
}

SDL_Texture* TextureCache::Icon(const void* who, const std::string& name, int tw, int th) {
    // The smallest rasterisation that is not scaled up: a phone's carousel decodes and keeps a
    // picture near its drawn size, not the one made for a 4K window.
    const auto bytes = IconPng(name, std::max(tw, th));
    if (bytes.empty()) {
        if (missingIcons_.insert(name).second) warn_("no icon \"" + name + "\"");
        return nullptr;
    }
    // A picture is decoded once and kept; an SVG one is drawn for each size and only a failure is kept.
    const bool vector = IsSvg(bytes);
    auto src = iconSources_.find(bytes.data());
    if (!vector && src == iconSources_.end()) {
        SurfacePtr decoded;
        if (SurfacePtr raw{IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1)})
            decoded.reset(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        else
            warn_("icon \"" + name + "\" does not decode (IMG_Load_RW): " + IMG_GetError());
        src = iconSources_.emplace(bytes.data(), std::move(decoded)).first;
    }
    if (src != iconSources_.end() && !src->second) return nullptr;
    IconEntry& e = icons_[who];
    if (!e.texture || e.w != tw || e.h != th || e.name != name) {
        e.texture.reset();
        SurfacePtr sized = vector ? RasteriseSvg(bytes, tw, th, text_) : ResizeArea(*src->second, tw, th);
        if (sized)
            e.texture = ToTexture(*sized, SDL_ScaleModeLinear);
        else if (vector) {
            warn_("icon \"" + name + "\" does not draw (IMG_LoadSizedSVG_RW): " + IMG_GetError());
            iconSources_.emplace(bytes.data(), nullptr);
        }
        e.name = name;
        e.w = tw;
        e.h = th;
    }
    e.lastUsed = frame_;
    return e.texture.get();
}

const TextEntry* TextureCache::TextOf(const TextRun& t, int px, int wrapPx, int fitPx) {
    const bool balance = wrapPx > 0 && t.balanced;
    const TextKeyView key{t.text, t.font, px, wrapPx, fitPx, wrapPx > 0 ? t.hAlign : HAlign::Center, balance};
    auto it = texts_.find(key);
    if (it == texts_.end() || !it->second.texture) {
        TextEntry e;
        SurfacePtr s = text_.Render(t, px, wrapPx);
        // Even lines: the narrowest wrap that still takes no more lines (the same height), found by
        // halving; only when the text is first drawn at this size.
        if (balance && s) {
            int lo = wrapPx / 2, hi = wrapPx;
            while (hi - lo > 1) {
                const int mid = (lo + hi) / 2;
                SurfacePtr m = text_.Render(t, px, mid);
                if (m && m->h == s->h) {
                    hi = mid;
                    s = std::move(m);
                } else {
                    lo = mid;
                }
            }
        }
        // Too wide for its box: drawn again at the size in proportion, then a pixel smaller at a time
        // (hinting keeps glyph widths from scaling exactly).
        for (int size = px; s && fitPx > 0 && s->w > fitPx && size > 1;) {
            size = std::min(size - 1, std::max(1, size * fitPx / s->w));
            s = text_.Render(t, size, 0);
        }
        if (s) {
            e.texture = ToTexture(*s, SDL_ScaleModeLinear);
            e.w = s->w;
            e.h = s->h;
        }
        if (!e.texture) {
            warn_(std::string("text does not render: ") + TTF_GetError());
            return nullptr;
        }
        if (it != texts_.end())
            it->second = std::move(e);
        else
            it = texts_
                     .emplace(TextKey{std::string(key.text), key.font, px, wrapPx, fitPx, key.hAlign, balance},
                              std::move(e))
                     .first;
    }
    it->second.lastUsed = frame_;
    return &it->second;
}

bool TextureCache::TextSize(const TextRun& t, int px, int wrapPx, int fitPx, int& w, int& h) {
    const bool balance = wrapPx > 0 && t.balanced;
    const TextKeyView key{t.text, t.font, px, wrapPx, fitPx, wrapPx > 0 ? t.hAlign : HAlign::Center, balance};
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        // Kept as an entry without a texture, so that a text that stays hidden is measured once.
        TextEntry e;
        if (wrapPx > 0 || !text_.MeasureLine(t, px, e.w, e.h) || (fitPx > 0 && e.w > fitPx)) return false;
        it =
            texts_
                .emplace(TextKey{std::string(key.text), key.font, px, wrapPx, fitPx, key.hAlign, balance}, std::move(e))
                .first;
    }
    it->second.lastUsed = frame_;
    w = it->second.w;
    h = it->second.h;
    return true;
}

} // namespace eng
