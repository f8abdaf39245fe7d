#include "engine/render/SvgPicture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/platform/Assets.h"
#include "engine/render/RenderLog.h"
#include "engine/render/TextRaster.h"

namespace {

// A tile with a number on it, as the board pictures are drawn: 100 units, drawn at 200 pixels.
std::string Tile(const std::string& anchor) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="100" height="100">
  <rect x="0" y="0" width="100" height="100" fill="#C8B8A6"/>
  <rect x="10" y="10" width="80" height="80" rx="6" fill="#F1B179"/>
  <text x="50" y="65" font-family="Inter" font-weight="800" font-size="40" text-anchor=")" +
           anchor + R"(" fill="#FFFFFF">8</text>
</svg>)";
}

std::span<const unsigned char> Bytes(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

Uint32 Pixel(const SDL_Surface& s, int x, int y) {
    return static_cast<const Uint32*>(s.pixels)[y * (s.pitch / 4) + x];
}

struct Ink {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};

// Where the white of the number is.
Ink WhiteInk(const SDL_Surface& s) {
    Ink ink;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(Pixel(s, x, y), s.format, &r, &g, &b, &a);
            if (r > 245 && g > 245 && b > 245) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    return ink;
}

// A board picture's layout: a rounded tray and n x n rounded squares at fractional places.
std::string Board(int n, float radius) {
    const float cell = 236.f / static_cast<float>(n);
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 256" width="256" height="256">
  <rect x="0" y="0" width="256" height="256" rx="17.9" fill="#C8B8A6"/>)";
    for (int i = 0; i < n * n; ++i) {
        const float x = 10.f + static_cast<float>(i % n) * cell, y = 10.f + static_cast<float>(i / n) * cell;
        svg += "\n  <rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(cell - 7.3f) + "\" height=\"" + std::to_string(cell - 7.3f) + "\" rx=\"" +
               std::to_string(radius) + "\" fill=\"#" + (i % 3 ? "EFE5DA" : "F57C61") + "\"/>";
    }
    return svg + "\n</svg>";
}

// The reader's drawing of `svg` at w x h, as ARGB8888.
eng::SurfacePtr ReaderDrawing(const std::string& svg, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    eng::SurfacePtr raw{IMG_LoadSizedSVG_RW(rw, w, h)};
    SDL_RWclose(rw);
    return eng::SurfacePtr{raw ? SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0) : nullptr};
}

// The largest difference between two drawings of one size, premultiplied (so the colour of a
// clear pixel does not count), and how many pixels differ by more than a sixteenth.
struct Difference {
    int most = 0;
    int over = 0;
};
Difference Compare(const SDL_Surface& a, const SDL_Surface& b) {
    Difference d;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const Uint32 p = Pixel(a, x, y), q = Pixel(b, x, y);
            const int pa = static_cast<int>(p >> 24), qa = static_cast<int>(q >> 24);
            int worst = std::abs(pa - qa);
            for (int shift = 0; shift < 24; shift += 8) {
                const int pc = static_cast<int>((p >> shift) & 0xFF) * pa / 255;
                const int qc = static_cast<int>((q >> shift) & 0xFF) * qa / 255;
                worst = std::max(worst, std::abs(pc - qc));
            }
            d.most = std::max(d.most, worst);
            d.over += worst > 16;
        }
    return d;
}

} // namespace

// Pictures of filled rectangles alone are drawn by the game's own rasteriser (the page's board
// pictures), the same as the SVG reader draws them: edges and corners within the reader's own
// sampling, at every size and place; a picture with any other shape is the reader's.
TEST(SvgPicture, RectanglesAreDrawnAsTheReaderDrawsThem) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    {
        eng::WarnOnce warn;
        eng::TextRaster text(warn);
        const struct {
            std::string svg;
            int w, h;
        } cases[] = {
            {Board(4, 6.4f), 577, 577},
            {Board(5, 5.f), 300, 300},
            {Board(8, 3.f), 1081, 1081},
            {Board(6, 0.f), 199, 199},
            // Shaped to fit: the reader keeps the picture's shape, then it is scaled to the box.
            {Board(4, 6.4f), 400, 320},
            // Half-pixel edges, a round end, a rectangle partly outside, one over another, a line.
            {R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">
  <rect x="2.5" y="3.25" width="20" height="10" rx="5" fill="#102030"/>
  <rect x="30" y="-4" width="20" height="12" ry="3" fill="#FFFFFF"/>
  <rect x="10" y="8" width="14.6" height="14.6" rx="7.3" fill="#F4D86D"/>
  <rect x="1" y="25.5" width="38" height="0.5" fill="#E95937"/>
</svg>)",
             160, 120},
        };
        for (const auto& c : cases) {
            const eng::SurfacePtr ours = eng::RasteriseSvg(Bytes(c.svg), c.w, c.h, text);
            const eng::SurfacePtr reader = ReaderDrawing(c.svg, c.w, c.h);
            ASSERT_TRUE(ours && reader) << c.svg;
            ASSERT_EQ(ours->w, c.w);
            ASSERT_EQ(ours->h, c.h);
            if (reader->w != c.w || reader->h != c.h) continue; // shaped to fit: only the size is the reader's
            const Difference d = Compare(*ours, *reader);
            EXPECT_LE(d.most, 64) << c.w << "x" << c.h << "\n" << c.svg;
            EXPECT_LE(d.over, (c.w + c.h) * 4) << c.w << "x" << c.h << "\n" << c.svg;
        }

        // Anything but opaque filled rectangles goes to the reader: a circle, a see-through rectangle.
        const struct {
            const char* shape;
            Uint32 expected; // the pixel at (100, 40) of 200 x 200
        } others[] = {{R"(<circle cx="50" cy="20" r="6" fill="#102030"/>)", 0xFF102030u},
                      {R"(<rect x="40" y="10" width="20" height="20" fill="#102030" fill-opacity="0"/>)", 0xFFF1B179u}};
        for (const auto& o : others) {
            std::string svg = Tile("middle");
            svg.insert(svg.find("</svg>"), o.shape);
            const eng::SurfacePtr s = eng::RasteriseSvg(Bytes(svg), 200, 200, text);
            ASSERT_TRUE(s) << o.shape;
            EXPECT_EQ(Pixel(*s, 100, 40), o.expected) << o.shape;
        }
        text.Close();
    }
    TTF_Quit();
}

// The page's board pictures: the shapes drawn as the source places them, the numbers in the game's own face,
// at the size asked for and anchored as SVG anchors text.
TEST(SvgPicture, ShapesAndNumbersAreDrawnWhereTheSourcePutsThem) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    {
        eng::WarnOnce warn;
        eng::TextRaster text(warn);
        const struct {
            const char* anchor;
            int Ink::*edge; // the edge that sits at x = 50 units (100 pixels), or the middle
        } cases[] = {{"start", &Ink::left}, {"middle", nullptr}, {"end", &Ink::right}};
        for (const auto& c : cases) {
            const std::string svg = Tile(c.anchor);
            ASSERT_TRUE(eng::IsSvg(Bytes(svg)));
            const eng::SurfacePtr s = eng::RasteriseSvg(Bytes(svg), 200, 200, text);
            ASSERT_TRUE(s) << c.anchor << ": " << SDL_GetError();
            ASSERT_EQ(s->w, 200);
            ASSERT_EQ(s->h, 200);
            Uint8 r, g, b, a;
            SDL_GetRGBA(Pixel(*s, 6, 6), s->format, &r, &g, &b, &a);
            EXPECT_EQ((std::array<int, 4>{r, g, b, a}), (std::array<int, 4>{0xC8, 0xB8, 0xA6, 255})) << c.anchor;
            SDL_GetRGBA(Pixel(*s, 30, 170), s->format, &r, &g, &b, &a);
            EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0xF1, 0xB1, 0x79})) << c.anchor;

            const Ink ink = WhiteInk(*s);
            ASSERT_GE(ink.right, ink.left) << c.anchor << ": no number drawn";
            const int at = c.edge ? ink.*c.edge : (ink.left + ink.right) / 2;
            EXPECT_NEAR(at, 100, 6) << c.anchor;
            // An 8 stands on the baseline (130 pixels), about 0.73 of its 80-pixel size tall.
            EXPECT_NEAR(ink.bottom, 130, 3) << c.anchor;
            EXPECT_NEAR(130 - ink.top, 58, 6) << c.anchor;
        }
        text.Close();
    }
    TTF_Quit();
}

TEST(SvgPicture, OnlySvgSourceCountsAsSvg) {
    EXPECT_FALSE(eng::IsSvg(eng::IconPng("star"))) << "the desktop embeds pictures";
    EXPECT_FALSE(eng::IsSvg(Bytes("<sv")));
    EXPECT_FALSE(eng::IsSvg({}));
}
