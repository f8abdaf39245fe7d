#include "engine/render/SvgPicture.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/render/ShapeRaster.h"
#include "engine/render/TextRaster.h"
#include "engine/render/TextRun.h"

namespace eng {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";

// The value of the attribute `name` in an element's opening tag, empty when it has none.
std::string_view Attribute(std::string_view tag, std::string_view name) {
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        const size_t eq = at + name.size();
        if (at == 0 || kBlanks.find(tag[at - 1]) == std::string_view::npos || tag.substr(eq, 2) != "=\"") continue;
        const size_t end = tag.find('"', eq + 2);
        return end == std::string_view::npos ? std::string_view{} : tag.substr(eq + 2, end - eq - 2);
    }
    return {};
}

// A plain decimal ("12", "-3.5"), whatever the C locale says; `otherwise` when it is not one.
float Number(std::string_view s, float otherwise) {
    size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-' && ++i > 0;
    double value = 0, scale = 0;
    int digits = 0;
    for (; i < s.size(); ++i) {
        if (s[i] == '.' && scale == 0) {
            scale = 1;
        } else if (s[i] >= '0' && s[i] <= '9') {
            value = value * 10 + (s[i] - '0');
            scale *= 10;
            ++digits;
        } else {
            break;
        }
    }
    if (digits == 0) return otherwise;
    if (scale > 0) value /= scale;
    return static_cast<float>(negative ? -value : value);
}

// "#RRGGBB"; black otherwise, as SVG fills text by default.
SDL_Color Colour(std::string_view s) {
    if (s.size() != 7 || s[0] != '#') return {0, 0, 0, 255};
    auto hex = [&s](size_t i) {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char c = static_cast<char>(s[k] | 0x20);
            v = v * 16 + (c >= 'a' ? c - 'a' + 10 : c - '0');
        }
        return static_cast<Uint8>(std::clamp(v, 0, 255));
    };
    return {hex(1), hex(3), hex(5), 255};
}

// Each <text> element: its words at its size and weight, anchored at x on its baseline y.
void DrawTexts(std::string_view svg, float scale, SDL_Surface& out, TextRaster& raster) {
    for (size_t at = svg.find("<text"); at != std::string_view::npos; at = svg.find("<text", at + 5)) {
        const size_t open = svg.find('>', at);
        const size_t close = open == std::string_view::npos ? open : svg.find("</text>", open);
        if (close == std::string_view::npos) return;
        const std::string_view tag = svg.substr(at, open - at);
        TextRun run;
        run.text = svg.substr(open + 1, close - open - 1);
        const float weight = Number(Attribute(tag, "font-weight"), 400);
        run.font = weight >= 800 ? Font::InterExtraBold : weight >= 600 ? Font::InterBold : Font::InterRegular;
        const int px = std::max(1, static_cast<int>(std::lround(Number(Attribute(tag, "font-size"), 16) * scale)));
        SurfacePtr words = raster.Render(run, px, 0);
        if (!words) continue;
        const std::string_view anchor = Attribute(tag, "text-anchor");
        float x = Number(Attribute(tag, "x"), 0) * scale;
        if (anchor == "middle") x -= static_cast<float>(words->w) * 0.5f;
        if (anchor == "end") x -= static_cast<float>(words->w);
        const float baseline = Number(Attribute(tag, "y"), 0) * scale;
        const SDL_Color c = Colour(Attribute(tag, "fill"));
        SDL_SetSurfaceColorMod(words.get(), c.r, c.g, c.b);
        SDL_SetSurfaceBlendMode(words.get(), SDL_BLENDMODE_BLEND);
        SDL_Rect dst{static_cast<int>(std::lround(x)),
                     static_cast<int>(std::lround(baseline)) - raster.Ascent(run.font, px), words->w, words->h};
        SDL_BlitSurface(words.get(), nullptr, &out, &dst);
    }
}

} // namespace

bool IsSvg(std::span<const unsigned char> bytes) {
    constexpr std::string_view kOpen = "<svg";
    return bytes.size() > kOpen.size() && std::equal(kOpen.begin(), kOpen.end(), bytes.begin());
}

SurfacePtr RasteriseSvg(std::span<const unsigned char> svg, int w, int h, TextRaster& text) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SurfacePtr raw{rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr};
    if (rw) SDL_RWclose(rw);
    if (!raw) return nullptr;
    SurfacePtr argb{SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0)};
    if (!argb) return nullptr;
    // The reader keeps the picture's shape, scaled by its width attribute's measure.
    const std::string_view source(reinterpret_cast<const char*>(svg.data()), svg.size());
    const std::string_view root = source.substr(0, source.find('>'));
    if (source.find("<text") != std::string_view::npos) {
        const float width = Number(Attribute(root, "width"), 0);
        if (width > 0) DrawTexts(source, static_cast<float>(argb->w) / width, *argb, text);
    }
    // A box a pixel off square gets its last pixel by scaling.
    if (argb->w == w && argb->h == h) return argb;
    return ResizeArea(*argb, w, h);
}

} // namespace eng
