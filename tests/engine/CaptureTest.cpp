/*
 * Saves hand-made pictures as PNG files and loads them again with SDL_image, then captures a
 * headless engine's screen and compares size and colour. Pixels travel as tightly packed RGB
 * bytes, three to a pixel with the top row first, so a picture is sound only when it holds width *
 * height * 3 of them. Refused saves must return false.
 */
#include "engine/render/Capture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>

#include "support/RunTesk.h"
#include "support/TestEngine.h"

namespace {

TEST(Capture, SavesA24BitPngThatReadsBackTheSame) {
    const testsupport::TempDir dir;
    eng::RgbImage image;
    image.width = 3;
    image.height = 2;
    image.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    const std::string path = dir.File("shot.png");
    // The path is already taken, so the save has to replace a file and not just create one.
    dir.Write("shot.png", "an earlier file");
    ASSERT_TRUE(eng::Capture::SavePng(image, path));

    const std::string bytes = testsupport::ReadFile(path);
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // The signature takes 8 bytes, the IHDR length and name 8, width and height 8 and the bit
    // depth 1, which puts the colour type at offset 25.
    EXPECT_EQ(bytes[25], 2) << "colour type 2: RGB, no alpha channel";

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->w, 3);
    EXPECT_EQ(rgb->h, 2);
    // SDL may pad its rows, so the second row starts at pitch, not at 3 * 3 = 9 bytes.
    const auto* row1 = static_cast<const std::uint8_t*>(rgb->pixels) + rgb->pitch;
    EXPECT_EQ((std::vector<int>{row1[0], row1[1], row1[2], row1[6], row1[7], row1[8]}),
              (std::vector<int>{10, 20, 30, 70, 80, 90}));
    SDL_FreeSurface(rgb);
}

TEST(Capture, RefusesEmptyPicturesAndUnwritablePaths) {
    const testsupport::TempDir dir;
    eng::RgbImage image;
    image.width = 2;
    image.height = 2;
    // 2 * 2 * 3 = 12 bytes make this picture complete, so the first refusal below can come only
    // from the missing folder.
    image.pixels.assign(12, 128);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(eng::Capture::SavePng(image, dir.File("no/such/folder/shot.png")));
    EXPECT_FALSE(eng::Capture::SavePng(eng::RgbImage{}, dir.File("empty.png")));
    image.pixels.resize(5);
    EXPECT_FALSE(eng::Capture::SavePng(image, dir.File("short.png")));
    testing::internal::GetCapturedStderr();
}

TEST(Capture, ScreenCaptureHasTheWindowSizeAndItsPixels) {
    test::TestEngine t(test::HeadlessConfig("-", 90, 160));
    t.Load([] {});
    t.engine.SetClearColor(eng::Color{0.2f, 0.4f, 0.6f, 1.f});
    t.Frames(1);
    const auto image = eng::Capture::CaptureScreen();
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 90);
    EXPECT_EQ(image->height, 160);
    ASSERT_EQ(image->pixels.size(), 90u * 160u * 3u);
    // Row 80, column 45 of a picture 90 wide: (7200 + 45) * 3 = 21735. The clear colour gives 0.2
    // * 255 = 51 there, with 1 allowed for rounding.
    const std::size_t centre = (80u * 90u + 45u) * 3u;
    EXPECT_NEAR(image->pixels[centre], 51, 1);
    EXPECT_NEAR(image->pixels[centre + 1], 102, 1);
    EXPECT_NEAR(image->pixels[centre + 2], 153, 1);
}

} // namespace
