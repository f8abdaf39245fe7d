// The tutorial pop-up on the real scene: paging, its edges, its sounds and closing.

#include <gtest/gtest.h>

#include "engine/widgets/Image.h"
#include "scenario/ScreensFixture.h"
#include "ui/TutoManager.h"

namespace {

using screens::Game;

// Paging hides an arrow by disabling its Image, so the check reads that flag instead of using
// Game::Shown.
bool ArrowShown(const char* name) {
    return Game::Object(name)->Require<eng::Image>().enabled();
}

TEST(TutoManager, PagesForwardAndBackWithinThreePages) {
    Game g(screens::Later());
    g.PastTheLogo();
    g.Click("StartHowToPlay");
    g.Run(0.5);
    ASSERT_TRUE(Game::Shown("TutoBody"));
    // The pop-up's full size is the menu manager's _scalePopUp, not necessarily 1.
    EXPECT_FLOAT_EQ(Game::Scale(Game::Object("TutoBody")), g.mm()._scalePopUp);
    EXPECT_EQ(Game::TextOf("TutoPage"), "1");
    EXPECT_EQ(Game::TextOf("TutoPageTotal"), "3");
    EXPECT_FALSE(ArrowShown("TutoPrev"));
    EXPECT_TRUE(ArrowShown("TutoNext"));
    EXPECT_FALSE(Game::Shown("TutoPlayBody"));
    EXPECT_TRUE(Game::Shown("TutoText1"));
    EXPECT_FALSE(Game::Shown("TutoBoard2"));
    g.ClearSounds();

    // The pages are also turned by direct calls, since the arrow that would go past an edge is
    // hidden there. The step counts from 0 while the caption counts from 1, so step 2 is page "3".
    auto* tuto = eng::Find("TutoManager")->Get<TutoManager>();
    tuto->ChangePage(false); // before the first page: nothing, silently
    EXPECT_EQ(tuto->step, 0);
    g.Click("TutoNext");
    g.Click("TutoNext");
    EXPECT_EQ(Game::TextOf("TutoPage"), "3");
    EXPECT_FALSE(ArrowShown("TutoNext"));
    EXPECT_TRUE(ArrowShown("TutoPrev"));
    EXPECT_TRUE(Game::Shown("TutoPlayBody"));
    EXPECT_TRUE(Game::Shown("TutoBoard3"));
    EXPECT_FALSE(Game::Shown("TutoText1"));
    tuto->ChangePage(true); // past the last page: nothing, silently
    EXPECT_EQ(tuto->step, 2);
    // Two clicks turned a page; the two calls beyond the edges add no sound.
    EXPECT_EQ(g.Plays("change", 0.5f), 2);

    g.Click("TutoPrev");
    EXPECT_EQ(Game::TextOf("TutoPage"), "2");
    // The play button belongs to the last page alone, so stepping back hides it again.
    EXPECT_FALSE(Game::Shown("TutoPlayBody"));
}

TEST(TutoManager, PlayClosesWithPopCloseWithHalfVolumeCloseAndReopeningStartsAtPageOne) {
    Game g(screens::Later());
    g.PastTheLogo();
    g.Click("StartHowToPlay");
    g.Run(0.5);
    // Goes to page 3 because the play button is shown only there. It also makes the later check
    // meaningful: reopening must reset the page to 1 instead of keeping 3.
    g.Click("TutoNext");
    g.Click("TutoNext");
    // Drops the sounds of opening and paging, so that the count covers the closing click only.
    g.ClearSounds();
    g.Click("TutoPlay");
    EXPECT_EQ(g.Plays("pop", 1.f), 1);
    g.Run(0.5);
    EXPECT_FALSE(Game::Shown("TutoBody"));
    EXPECT_FALSE(Game::Shown("TutoBG"));

    g.Click("StartHowToPlay");
    g.Run(0.5);
    EXPECT_EQ(Game::TextOf("TutoPage"), "1");
    EXPECT_FALSE(Game::Shown("TutoPlayBody"));
    g.ClearSounds();
    g.Click("TutoClose");
    EXPECT_EQ(g.Plays("close", 0.5f), 1);
    g.Run(0.5);
    EXPECT_FALSE(Game::Shown("TutoBody"));
}

} // namespace
