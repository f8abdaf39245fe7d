// The embedded assets: every icon decodes at the rasterised size and every font opens.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string>

#include "engine/platform/Assets.h"

namespace {

TEST(Assets, EveryIconIsEmbeddedAndDecodes) {
    const auto names = eng::IconNames();
    ASSERT_FALSE(names.empty());
    // The look-up is a binary search over the table.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (std::string_view n : {"app_icon", "close", "home", "play", "restart", "settings", "share", "sound_on",
                               "sound_off", "music_on", "music_off", "star", "undo"})
        EXPECT_FALSE(eng::IconPng(n).empty()) << n;
    for (std::string_view n : names) {
        const auto png = eng::IconPng(n);
        SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
        ASSERT_NE(s, nullptr) << n << ": " << IMG_GetError();
        // The carousel's board pictures are drawn large and kept sharp; the icons are small.
        const int side = n.substr(0, 6) == "board_" ? 1024 : 256;
        EXPECT_EQ(s->w, side) << n;
        EXPECT_EQ(s->h, side) << n;
        SDL_FreeSurface(s);
    }
}

// An icon is picked at the smallest of its sizes that is not scaled up to the size asked for, or
// at its largest.
TEST(Assets, ABoardPictureComesAtTheSmallestSizeThatCoversTheSizeAsked) {
    const struct {
        const char* name;
        int pixels;
        int side;
    } cases[] = {
        {"board_4x4", 0, 1024},  {"board_4x4", 261, 384},   {"board_8x8", 384, 384},   {"board_8x8", 385, 768},
        {"board_6x6", 576, 768}, {"board_5x5", 1000, 1024}, {"board_5x5", 5000, 1024}, {"star", 1000, 256},
        {"star", 65, 256},       {"star", 64, 64},          {"star", 16, 64},
    };
    for (const auto& c : cases) {
        const auto png = eng::IconPng(c.name, c.pixels);
        SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
        ASSERT_NE(s, nullptr) << c.name << " " << c.pixels;
        EXPECT_EQ(s->w, c.side) << c.name << " " << c.pixels;
        SDL_FreeSurface(s);
    }
    EXPECT_TRUE(eng::IconPng("board", 300).empty());
    // Every size is in the table the look-up searches, which stays sorted by name.
    const auto* table = eng::detail::kEmbeddedIcons;
    EXPECT_TRUE(std::is_sorted(table, table + eng::detail::kEmbeddedIconCount, [](const auto& a, const auto& b) {
        return std::string_view(a.name) < std::string_view(b.name);
    }));
}

TEST(Assets, UnknownIconIsEmpty) {
    EXPECT_TRUE(eng::IconPng("no_such_icon").empty());
    EXPECT_TRUE(eng::IconPng("").empty());
    EXPECT_TRUE(eng::IconPng("zzzz").empty());
}

TEST(Assets, EveryFontOpensWithItsGlyphs) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    for (int i = 0; i <= static_cast<int>(eng::Font::Fallback); ++i) {
        const auto bytes = eng::FontData(static_cast<eng::Font>(i));
        ASSERT_FALSE(bytes.empty()) << "font " << i;
        TTF_Font* f = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, 24);
        ASSERT_NE(f, nullptr) << "font " << i << ": " << TTF_GetError();
        EXPECT_NE(TTF_GlyphIsProvided32(f, '2'), 0) << "font " << i;
        EXPECT_NE(TTF_GlyphIsProvided32(f, 0x0103), 0) << "font " << i; // Romanian a-breve
        TTF_CloseFont(f);
    }
    TTF_Quit();
}

} // namespace
