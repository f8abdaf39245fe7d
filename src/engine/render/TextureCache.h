#pragma once
// Textures kept between frames: shapes (discs and shadows) by size and tint class, icons and texts
// by the component drawing them. Each entry owns its textures; entries not drawn for a while are
// dropped, and with them their textures.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/platform/Font.h"
#include "engine/render/RenderLog.h"
#include "engine/render/SdlHandles.h"
#include "engine/render/TextRaster.h"
#include "engine/render/TextRun.h"

namespace eng {

struct ShapeEntry {
    TexturePtr texture; // drawn 1:1 (corners, round discs)
    // The same texels for stretched pieces: SDL's software blitter rebuilds a surface's blit map
    // (and allocates) each time one surface switches between plain and scaled copies. None on a
    // GPU, where a filtered texture drawn 1:1 gives its texels exactly: `texture` serves both.
    TexturePtr stretch;
    [[nodiscard]] SDL_Texture* Stretched() const { return stretch ? stretch.get() : texture.get(); }
    int side = 0;   // texture is side x side texels
    int corner = 0; // nine-slice corner size in texels
    // Rows of the middle column, from the top edge in, that are not fully opaque: the top and
    // bottom edge pieces are opaque beyond them (their corners mirror them).
    int edgeRows = 0;
    // The texel in the middle of the middle row and column is fully opaque (a disc of 3 texels or
    // more): an opaque centre can be drawn from it.
    bool middleOpaque = false;
    std::uint64_t lastUsed = 0;
};

// What a text texture is made from. Equal keys make equal pictures, whichever component draws them:
// tiles of one value share theirs, and a text that grows and shrinks again finds its sizes kept.
template <class String> struct BasicTextKey {
    String text;
    Font font = Font::InterRegular;
    int pixelSize = 0;
    int wrapPixels = 0;
    int fitPixels = 0;              // width a shrinking line must fit, 0 for none
    HAlign hAlign = HAlign::Center; // only wrapped lines are aligned in their texture
    bool balanced = false;          // wrapped lines made even
    template <class Other> bool operator==(const BasicTextKey<Other>& o) const {
        return std::string_view(text) == std::string_view(o.text) && font == o.font && pixelSize == o.pixelSize &&
               wrapPixels == o.wrapPixels && fitPixels == o.fitPixels && hAlign == o.hAlign && balanced == o.balanced;
    }
};
using TextKey = BasicTextKey<std::string>;
using TextKeyView = BasicTextKey<std::string_view>;

struct TextKeyHash {
    using is_transparent = void;
    template <class String> std::size_t operator()(const BasicTextKey<String>& k) const {
        // Mixed in 64 bits whatever size_t is (32 bits in the browser build).
        std::uint64_t h = std::hash<std::string_view>{}(k.text);
        for (const int v : {static_cast<int>(k.font), k.pixelSize, k.wrapPixels, k.fitPixels,
                            static_cast<int>(k.hAlign), static_cast<int>(k.balanced)})
            h = (h ^ static_cast<std::uint64_t>(static_cast<unsigned>(v))) * std::uint64_t{0x100000001B3};
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};
struct TextKeyEqual {
    using is_transparent = void;
    template <class A, class B> bool operator()(const BasicTextKey<A>& a, const BasicTextKey<B>& b) const {
        return a == b;
    }
};

struct TextEntry {
    TexturePtr texture; // null while the text has only been measured
    int w = 0, h = 0;
    std::uint64_t lastUsed = 0;
};

struct IconEntry {
    std::string name;
    int w = 0, h = 0;
    TexturePtr texture;
    std::uint64_t lastUsed = 0;
};

class TextureCache {
public:
    TextureCache(WarnOnce& warn, TextRaster& text) : warn_(warn), text_(text) {}

    // Textures are made for `renderer`; stretched pieces filter with `stretchMode`. A renderer on the
    // GPU (`gpu`) gets one texture for a shape's plain and stretched copies.
    void Attach(SDL_Renderer* renderer, SDL_ScaleMode stretchMode, bool gpu);
    // Frees every texture (before the renderer they belong to goes); decoded icons stay.
    void DropTextures();
    // Frees every texture and decoded icon.
    void Clear();

    // A drawn frame begins or ends: entries unused for a while are dropped every so often.
    void BeginFrame() { ++frame_; }
    void EndFrame();

    // A white disc of `diameter` pixels (a ring `line` pixels wide when that is not 0); null (warned
    // once) when SDL cannot make it.
    const ShapeEntry* Disc(int diameter, SDL_Color tint, int line = 0);
    // A blurred rounded square for nine-slicing (see MakeShadow); null when SDL cannot make it.
    const ShapeEntry* Shadow(int radius, int blur, SDL_Color tint);
    // The icon `name` at tw x th pixels, kept for the component `who` that draws it; null when it is
    // missing or does not decode.
    SDL_Texture* Icon(const void* who, const std::string& name, int tw, int th);
    // The text at `px` pixels, wrapped to `wrapPx` or shrunk to fit `fitPx` when they are positive;
    // null when it does not render.
    const TextEntry* TextOf(const TextRun& t, int px, int wrapPx, int fitPx);
    // The size TextOf's texture has, where that is known without drawing the text (drawn before, or
    // one line in one face that needs no shrinking); false otherwise.
    bool TextSize(const TextRun& t, int px, int wrapPx, int fitPx, int& w, int& h);

private:
    [[nodiscard]] TexturePtr ToTexture(SDL_Surface& s, SDL_ScaleMode mode) const;
    // The textures of a shape from its surface; false when SDL could not make them.
    bool MakeShape(SurfacePtr s, ShapeEntry& e) const;
    void Sweep();

    WarnOnce& warn_;
    TextRaster& text_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_ScaleMode stretchMode_ = SDL_ScaleModeLinear;
    bool gpu_ = false;
    std::uint64_t frame_ = 0;

    std::unordered_map<TextKey, TextEntry, TextKeyHash, TextKeyEqual> texts_;
    std::unordered_map<const void*, IconEntry> icons_;
    // Decoded PNGs by their embedded bytes (one per size of a picture), null when one does not decode.
    std::unordered_map<const unsigned char*, SurfacePtr> iconSources_;
    std::unordered_set<std::string> missingIcons_; // names asked for that are not embedded (told once)
    std::unordered_map<std::uint64_t, ShapeEntry> shapes_;
};

} // namespace eng
