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

// A number and nothing else ("12", "-3.5"), else false.
bool Exactly(std::string_view s, float& out) {
    const std::string_view digits = s.substr(!s.empty() && s[0] == '-');
    if (digits.find_first_not_of(".0123456789") != std::string_view::npos ||
        std::count(digits.begin(), digits.end(), '.') > 1)
        return false;
    out = Number(s, std::nanf(""));
    return std::isfinite(out);
}

// Calls `each(name, value)` for every attribute of an element's opening tag (after its name);
// false when the tag is not a plain list of name="value" pairs or `each` refuses one.
template <class Each> bool Attributes(std::string_view tag, Each each) {
    size_t at = tag.find_first_of(kBlanks);
    while (at != std::string_view::npos) {
        at = tag.find_first_not_of(kBlanks, at);
        if (at == std::string_view::npos) return true;
        const size_t eq = tag.find('=', at);
        if (eq == std::string_view::npos || tag.substr(eq + 1, 1) != "\"") return false;
        const size_t end = tag.find('"', eq + 2);
        if (end == std::string_view::npos) return false;
        if (!each(tag.substr(at, eq - at), tag.substr(eq + 2, end - eq - 2))) return false;
        at = end + 1;
        if (at < tag.size() && kBlanks.find(tag[at]) == std::string_view::npos) return false;
    }
    return true;
}

// "#RRGGBB" alone.
bool ExactColour(std::string_view s, SDL_Color& out) {
    if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string_view::npos)
        return false;
    out = Colour(s);
    return true;
}

// The picture drawn here when it is only filled rectangles, square or rounded, and text, as the
// board pictures are: a few spans a row, where the SVG reader's scanline rasteriser costs a first
// start tens of milliseconds in the page. Sized as the reader sizes it (the largest that fits w x h
// with the picture's own shape); null for any other picture, which the reader draws.
SurfacePtr DrawRectangles(std::string_view svg, int w, int h) {
    const size_t rootEnd = svg.find('>');
    if (rootEnd == std::string_view::npos || rootEnd == 0 || svg[rootEnd - 1] == '/') return nullptr;
    float width = 0, height = 0;
    std::string_view viewBox;
    const bool plainRoot = Attributes(svg.substr(0, rootEnd), [&](std::string_view name, std::string_view value) {
        if (name == "width") return Exactly(value, width);
        if (name == "height") return Exactly(value, height);
        if (name == "viewBox") return !(viewBox = value).empty();
        return name == "xmlns";
    });
    if (!plainRoot || width <= 0 || height <= 0) return nullptr;
    // Units are pixels of the picture's own size: a view box other than that one would scale them.
    if (!viewBox.empty()) {
        float v[4];
        size_t at = 0;
        for (float& n : v) {
            at = viewBox.find_first_not_of(' ', at);
            const size_t end = std::min(viewBox.find(' ', at), viewBox.size());
            if (at == std::string_view::npos || !Exactly(viewBox.substr(at, end - at), n)) return nullptr;
            at = end;
        }
        if (v[0] != 0 || v[1] != 0 || v[2] != width || v[3] != height) return nullptr;
    }
    const float scale = std::min(static_cast<float>(w) / width, static_cast<float>(h) / height);
    if (!(scale > 0)) return nullptr;
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(std::ceil(width * scale)),
                                                  static_cast<int>(std::ceil(height * scale)), 32,
                                                  SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    bool first = true;
    for (size_t at = rootEnd + 1;;) {
        at = svg.find_first_not_of(kBlanks, at);
        if (at == std::string_view::npos || svg[at] != '<') return nullptr;
        const std::string_view rest = svg.substr(at);
        if (rest.starts_with("</svg>"))
            return svg.find_first_not_of(kBlanks, at + 6) == std::string_view::npos ? std::move(out) : nullptr;
        if (rest.starts_with("<text")) {
            const size_t close = svg.find("</text>", at);
            if (close == std::string_view::npos) return nullptr;
            at = close + 7;
            continue;
        }
        const size_t end = svg.find("/>", at);
        if (!rest.starts_with("<rect") || end == std::string_view::npos ||
            svg.substr(at, end - at).find('>') != std::string_view::npos)
            return nullptr;
        float x = 0, y = 0, rw = -1, rh = -1, rx = -1, ry = -1;
        SDL_Color fill{};
        bool filled = false;
        const bool plain = Attributes(svg.substr(at, end - at), [&](std::string_view name, std::string_view value) {
            if (name == "x") return Exactly(value, x);
            if (name == "y") return Exactly(value, y);
            if (name == "width") return Exactly(value, rw);
            if (name == "height") return Exactly(value, rh);
            if (name == "rx") return Exactly(value, rx);
            if (name == "ry") return Exactly(value, ry);
            if (name == "fill") return filled = ExactColour(value, fill);
            return false;
        });
        // A corner as wide as it is tall and no more than half the rectangle: anything else is the
        // reader's (an elliptical corner).
        if (ry < 0) ry = rx;
        if (rx < 0) rx = ry;
        if (!plain || !filled || rw < 0 || rh < 0 || rx != ry || (rx > 0 && 2 * rx > std::min(rw, rh))) return nullptr;
        // Where nothing is drawn the picture takes its first colour, fully clear, so that a scaled
        // edge fades to that colour and not to black.
        if (first) {
            SDL_FillRect(out.get(), nullptr, SDL_MapRGBA(out->format, fill.r, fill.g, fill.b, 0));
            first = false;
        }
        FillRoundedRect(*out, x * scale, y * scale, (x + rw) * scale, (y + rh) * scale, std::max(rx, 0.f) * scale,
                        fill);
        at = end + 2;
    }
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
    const std::string_view source(reinterpret_cast<const char*>(svg.data()), svg.size());
    SurfacePtr argb = DrawRectangles(source, w, h);
    if (!argb) {
        SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
        SurfacePtr raw{rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr};
        if (rw) SDL_RWclose(rw);
        if (!raw) return nullptr;
        argb.reset(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!argb) return nullptr;
    }
    // The reader keeps the picture's shape, scaled by its width attribute's measure.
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
