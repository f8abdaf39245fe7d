// The real board drawn only where it changed, through a few swipes: at rest after each one the
// frame must be the one a whole redraw gives.

#include <gtest/gtest.h>

#include <vector>

#include "ScreensFixture.h"
#include "engine/render/Renderer.h"

namespace {

using screens::Game;

TEST(DirtyDrawing, SwipesOnTheBoardLeaveTheFrameAWholeRedrawGives) {
    Game g(screens::Later());
    g.PastTheLogo();
    g.Click("PlayButton");
    g.Run(1.0);
    ASSERT_TRUE(g.mm().BoardInFront());
    eng::Renderer& r = g.t->engine.renderer();
    if (!r.dirtyDrawing()) GTEST_SKIP() << "dirty drawing is off (TESK_FULL_REDRAW=1)";

    std::vector<eng::Rgba8> dirty, whole;
    int w = 0, h = 0;
    for (const eng::Key k :
         {eng::Key::Left, eng::Key::Up, eng::Key::Right, eng::Key::Down, eng::Key::Left, eng::Key::Down}) {
        g.Key(k);
        g.Run(0.6);
        eng::Engine::MarkDirty();
        g.t->Frames(1);
        ASSERT_TRUE(r.ReadPixels(dirty, w, h));
        r.RedrawWhole();
        eng::Engine::MarkDirty();
        g.t->Frames(1);
        ASSERT_TRUE(r.ReadPixels(whole, w, h));
        ASSERT_EQ(dirty.size(), whole.size());
        size_t differ = 0;
        for (size_t i = 0; i < dirty.size(); ++i)
            differ += dirty[i] != whole[i] ? 1u : 0u;
        EXPECT_EQ(differ, 0u) << "after key " << static_cast<int>(k);
    }
}

} // namespace
