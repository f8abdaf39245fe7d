// The real board drawn only where it changed, through a few swipes: every frame of each move, and
// the board at rest after it, must be the picture a plain whole redraw of the same moment gives.

#include <gtest/gtest.h>

#include <vector>

#include "ScreensFixture.h"
#include "engine/render/Renderer.h"

namespace {

using screens::Game;

TEST(DirtyDrawing, EveryFrameOfSwipesOnTheBoardIsTheOneAWholeRedrawGives) {
    Game g(screens::Later());
    g.PastTheLogo();
    g.Click("PlayButton");
    g.Run(1.0);
    ASSERT_TRUE(g.mm().BoardInFront());
    eng::Engine& engine = g.t->engine;
    eng::Renderer& r = engine.renderer();
    if (!r.dirtyDrawing()) GTEST_SKIP() << "dirty drawing is off (TESK_FULL_REDRAW=1)";

    std::vector<eng::Rgba8> dirty, whole;
    int w = 0, h = 0;
    // The target as dirty drawing leaves it against the same moment drawn whole and plainly. (The
    // end of a frame may change the scene after its drawing: both pictures are drawn here, from the
    // same state, the first on top of what earlier dirty frames left.)
    auto differ = [&] {
        eng::Engine::MarkDirty();
        engine.DrawPending();
        EXPECT_TRUE(r.ReadPixels(dirty, w, h));
        r.RedrawWhole(true);
        eng::Engine::MarkDirty();
        engine.DrawPending();
        EXPECT_TRUE(r.ReadPixels(whole, w, h));
        size_t n = dirty.size() == whole.size() ? 0u : dirty.size();
        for (size_t i = 0; i < dirty.size() && i < whole.size(); ++i)
            n += dirty[i] != whole[i] ? 1u : 0u;
        return n;
    };
    for (const eng::Key k :
         {eng::Key::Left, eng::Key::Up, eng::Key::Right, eng::Key::Down, eng::Key::Left, eng::Key::Down}) {
        g.Key(k);
        for (int frame = 0; frame < 12; ++frame) {
            g.t->Frames(1);
            EXPECT_EQ(differ(), 0u) << "key " << static_cast<int>(k) << ", frame " << frame << " of the move";
        }
        g.Run(0.3);
        EXPECT_EQ(differ(), 0u) << "at rest after key " << static_cast<int>(k);
    }
}

} // namespace
