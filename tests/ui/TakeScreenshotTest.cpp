/*
 * Drives the screenshot component in a headless engine whose files go to a temporary folder. A
 * request writes a numbered file, and its routine then stays busy until the window has focus, so
 * the test calls the focus callback itself and runs frames between the steps.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/widgets/Image.h"
#include "support/RunTesk.h"
#include "support/TestEngine.h"
#include "ui/TakeScreenshot.h"

namespace {

TEST(TakeScreenshot, SavesNumberedFilesAndWaitsForFocusBeforeTheNextOne) {
    testsupport::TempDir dir;
    test::TestEngine game(test::HeadlessConfig(dir.path.string()));
    TakeScreenshot* shot = nullptr;
    game.Load([&shot] {
        auto* o = eng::CreateObject("Screenshots");
        o->Add<eng::Image>(eng::Sprite::Plain(), eng::Color{0.2f, 0.6f, 0.3f, 1.f});
        shot = &o->Add<TakeScreenshot>();
    });
    ASSERT_EQ(TakeScreenshot::Folder(), dir.path.string() + "/");

    // A headless run is focused from its first frame; then another window takes the focus.
    game.Frames(1);
    EXPECT_TRUE(shot->isFocus);
    shot->OnApplicationFocus(false);
    // Without focus the first file is written, then the routine waits.
    shot->TakeTheScreenshot();
    game.Frames(3);
    EXPECT_TRUE(std::filesystem::exists(dir.File("screenshot1.png")));
    // The counter holds the number of the next file, so it reads 2 once file 1 is written.
    EXPECT_EQ(shot->screenshotnumb, 2);
    EXPECT_TRUE(shot->isProcessing);
    // Made while the routine is busy, this request is dropped rather than queued.
    shot->TakeTheScreenshot();
    game.Frames(3);
    EXPECT_FALSE(std::filesystem::exists(dir.File("screenshot2.png")));

    shot->OnApplicationFocus(true);
    game.Frames(2);
    EXPECT_FALSE(shot->isProcessing);
    shot->TakeTheScreenshot();
    // The second call in the same frame finds the first in progress, so the counter moves only
    // from 2 to 3.
    shot->TakeTheScreenshot();
    game.Frames(3);
    EXPECT_TRUE(std::filesystem::exists(dir.File("screenshot2.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("screenshot3.png")));
    EXPECT_EQ(shot->screenshotnumb, 3);
}

} // namespace
