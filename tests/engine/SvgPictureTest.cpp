#include "engine/render/SvgPicture.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

} // namespace

// The page's board pictures: the shapes from the SVG reader, the numbers in the game's own face,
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
