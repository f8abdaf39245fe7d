// The real board drawn only where it changed, through a few swipes and the focus ring moving: every frame,
// and the board at rest after a move, must be the picture a plain whole redraw of the same moment gives.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ScreensFixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/Image.h"
#include "ui/MenuManager.h"
#include "ui/StartManager.h"

namespace {

using screens::Game;

// Pixels where the target, as dirty drawing leaves it, differs from the same moment drawn whole and
// plainly. (The end of a frame may change the scene after its drawing: both pictures are drawn
// here, from the same state, the first on top of what earlier dirty frames left.)
size_t DifferFromWhole(eng::Engine& engine) {
    eng::Renderer& r = engine.renderer();
    std::vector<eng::Rgba8> dirty, whole;
    int w = 0, h = 0;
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
}

TEST(DirtyDrawing, EveryFrameOfSwipesOnTheBoardIsTheOneAWholeRedrawGives) {
    Game g(screens::Later());
    g.PastTheLogo();
    g.Click("PlayButton");
    g.Run(1.0);
    ASSERT_TRUE(g.mm().BoardInFront());
    eng::Engine& engine = g.t->engine;
    if (!engine.renderer().dirtyDrawing()) GTEST_SKIP() << "dirty drawing is off (TESK_FULL_REDRAW=1)";

    for (const eng::Key k :
         {eng::Key::Left, eng::Key::Up, eng::Key::Right, eng::Key::Down, eng::Key::Left, eng::Key::Down}) {
        g.Key(k);
        for (int frame = 0; frame < 12; ++frame) {
            g.t->Frames(1);
            EXPECT_EQ(DifferFromWhole(engine), 0u)
                << "key " << static_cast<int>(k) << ", frame " << frame << " of the move";
        }
        g.Run(0.3);
        EXPECT_EQ(DifferFromWhole(engine), 0u) << "at rest after key " << static_cast<int>(k);
    }
}

// The focus ring going from control to control, and away again when a swipe clears the focus.
TEST(DirtyDrawing, TheFocusRingMovingOverTheBoardScreenLeavesNothingBehind) {
    Game g(screens::Later());
    g.PastTheLogo();
    g.Click("PlayButton");
    g.Run(1.0);
    eng::Engine& engine = g.t->engine;
    if (!engine.renderer().dirtyDrawing()) GTEST_SKIP() << "dirty drawing is off (TESK_FULL_REDRAW=1)";
    for (const eng::Key k : {eng::Key::Tab, eng::Key::Tab, eng::Key::Tab, eng::Key::BackTab, eng::Key::Tab,
                             eng::Key::Tab, eng::Key::Tab, eng::Key::Left}) {
        g.Key(k);
        EXPECT_EQ(eng::Find("FocusRing") != nullptr, k != eng::Key::Left) << "the ring shows until the swipe";
        for (int frame = 0; frame < 3; ++frame) {
            g.t->Frames(1);
            EXPECT_EQ(DifferFromWhole(engine), 0u) << "key " << static_cast<int>(k) << ", frame " << frame;
        }
    }
}

// A later start brings its logo in under a cover the logo's size, not one over the whole screen:
// every frame of that fade, as drawn, must be the picture the whole-screen cover at the same
// opacity gives (around the logo the start screen is the cover's colour).
TEST(DirtyDrawing, TheLogoFadesInAsUnderACoverOverTheWholeScreen) {
    Game g(screens::Later());
    eng::Engine& engine = g.t->engine;
    eng::Renderer& r = engine.renderer();
    eng::GameObject* patch = g.mm().stm->LogoCover;
    eng::GameObject* cover = g.mm().MenuBG;
    ASSERT_TRUE(patch && cover);
    int fading = 0;
    for (int frame = 0; frame < 20 && patch->activeInHierarchy(); ++frame, g.t->Frames(1)) {
        ++fading;
        const float alpha = patch->Require<eng::Image>().color().a;
        std::vector<eng::Rgba8> drawn, screenCover;
        int w = 0, h = 0;
        eng::Engine::MarkDirty();
        engine.DrawPending();
        ASSERT_TRUE(r.ReadPixels(drawn, w, h));
        patch->SetActive(false);
        auto& image = cover->Require<eng::Image>();
        image.SetColor(image.color().WithAlpha(alpha));
        cover->SetActive(true);
        r.RedrawWhole(true);
        eng::Engine::MarkDirty();
        engine.DrawPending();
        ASSERT_TRUE(r.ReadPixels(screenCover, w, h));
        cover->SetActive(false);
        patch->SetActive(true);
        ASSERT_EQ(drawn.size(), screenCover.size());
        // The whole-screen cover, blended over its own colour, rounds a shade off it here and there.
        size_t differ = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            const eng::Rgba8 a = drawn[i], b = screenCover[i];
            differ += std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1 ? 1u : 0u;
        }
        EXPECT_EQ(differ, 0u) << "frame " << frame << ", cover at " << alpha;
    }
    EXPECT_GE(fading, 4) << "the fade lasts a few frames";
    EXPECT_FALSE(patch->activeInHierarchy());
}

} // namespace
