// The screen flow on the real scene: start-up, pop-ups and their guard, transitions, entering
// and leaving the board, the back key, quitting and the interstitial request points.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/Prefs.h"
#include "global/AdManager.h"
#include "global/PublisherPluginStandIn.h"
#include "scenario/ScreensFixture.h"
#include "static/StaticData.h"

namespace {

using screens::Game;

TEST(MenuManager, FirstStartOpensTheWelcomeAfterHalfASecondAndIgnoresTapsWhileItOpens) {
    Game g;
    EXPECT_TRUE(StaticData::state.firstRun);
    EXPECT_EQ(StaticData::state.screen, Screen::Start);
    EXPECT_TRUE(Game::Shown("StartContainer"));
    g.Run(0.4);
    EXPECT_FALSE(Game::Shown("WelcomeBody"));
    EXPECT_TRUE(g.mm().is_animating);
    g.mm().LoadBoard(true); // refused while a pop-up animates
    g.Run(0.25);
    ASSERT_TRUE(Game::Shown("WelcomeBody"));
    g.Click("WelcomeClose"); // mid-opening: dropped
    g.Run(0.5);
    EXPECT_TRUE(StaticData::state.launching);
    EXPECT_FALSE(g.mm().is_animating);
    EXPECT_FLOAT_EQ(Game::Scale(Game::Object("WelcomeBody")), g.mm()._scalePopUp);
    EXPECT_FLOAT_EQ(Game::ImageAlpha(Game::Object("WelcomeBG")), 0.6f);
    EXPECT_FALSE(Game::Shown("Logo")); // no logo animation on the first start
}

TEST(MenuManager, WelcomeHowToPlayPutsTheTutorialInItsPlaceWithoutAFade) {
    Game g;
    g.Run(1.0);
    g.Click("WelcomeHowToPlay");
    EXPECT_FALSE(Game::Shown("WelcomeBG"));
    ASSERT_TRUE(Game::Shown("TutoBG"));
    EXPECT_FLOAT_EQ(Game::ImageAlpha(Game::Object("TutoBG")), 0.6f);
    EXPECT_LT(Game::Scale(Game::Object("TutoBody")), g.mm()._scalePopUp); // the body still grows
    g.Run(0.5);
    EXPECT_FLOAT_EQ(Game::Scale(Game::Object("TutoBody")), g.mm()._scalePopUp);
    EXPECT_EQ(Game::TextOf("TutoPage"), "1");
}

TEST(MenuManager, WelcomeCloseLeavesTheStartScreen) {
    Game g;
    g.Run(1.0);
    g.Click("WelcomeClose");
    g.Run(0.5);
    EXPECT_FALSE(Game::Shown("WelcomeBG"));
    EXPECT_FALSE(g.mm().is_animating);
    EXPECT_TRUE(Game::Shown("PlayButton"));
}

// Two screen changes close together, in every way they can overlap: each swap of the screens
// happens under the cover, the screens end as the later change left them, and the cover goes.
TEST(MenuManager, ASecondTransitionTakesOverCleanly) {
    for (const double gap : {0.05, 0.1, 0.3, 0.35}) {
        Game g(screens::Later());
        g.PastTheLogo();
        MenuManager& mm = g.mm();
        bool settingsShown = false;
        int uncoveredSwaps = 0;
        auto watch = [&] {
            const bool shown = Game::Shown("SettingsContainer");
            eng::GameObject* cover = Game::Object("MenuBG");
            // The fade that uncovers makes its first two steps in the frame of the swap.
            if (shown != settingsShown && !(cover && Game::ImageAlpha(cover) > 0.5f)) ++uncoveredSwaps;
            settingsShown = shown;
        };
        mm.OpenSettingsScreen();
        for (double t = 0; t < gap - 1e-6; t += 1.0 / 30) {
            g.t->Frames(1);
            watch();
        }
        mm.CloseSettingsSreen();
        for (int frame = 0; frame < 30; ++frame) {
            g.t->Frames(1);
            watch();
        }
        EXPECT_EQ(uncoveredSwaps, 0) << "gap " << gap;
        EXPECT_FALSE(Game::Shown("MenuBG")) << "gap " << gap;
        EXPECT_FALSE(Game::Shown("SettingsContainer")) << "gap " << gap;
        EXPECT_TRUE(Game::Shown("StartContainer")) << "gap " << gap;
    }
}

TEST(MenuManager, EnteringTheFirstBoardClearsLaunchAndRequestsTheStartInterstitialOnce) {
    Game g(screens::Later());
    g.PastTheLogo();
    const int before = PublisherPluginStandIn::interstitialRequests();
    g.Click("PlayButton");
    g.Run(0.1);
    EXPECT_TRUE(StaticData::state.launching);
    g.Run(0.4);
    EXPECT_FALSE(StaticData::state.launching);
    EXPECT_EQ(StaticData::state.screen, Screen::Board);
    EXPECT_FALSE(Game::Shown("StartContainer"));
    EXPECT_TRUE(Game::Shown("Cell"));
    EXPECT_FALSE(Game::Shown("MenuBG"));
    ASSERT_NE(AdManager::instance, nullptr);
    EXPECT_EQ(PublisherPluginStandIn::interstitialRequests() - before, 1);
}

TEST(MenuManager, BackKeyOnTheBoardSavesAndOpensStartAndOnStartOpensQuit) {
    Game g(screens::Later());
    g.PastTheLogo();
    g.Key(eng::Key::Escape);
    EXPECT_TRUE(Game::Shown("QuitBody"));
    g.Click("QuitCancel");
    EXPECT_FALSE(Game::Shown("QuitBody"));

    g.Click("PlayButton");
    g.Run(0.6);
    ASSERT_EQ(StaticData::state.screen, Screen::Board);
    g.Key(eng::Key::Left);
    g.Key(eng::Key::Up);
    g.Run(0.4);
    const std::string board = StaticData::state.savedBoards[0];
    ASSERT_FALSE(board.empty());
    g.Key(eng::Key::Escape);
    EXPECT_EQ(StaticData::state.screen, Screen::Start);
    EXPECT_NE(eng::Prefs::GetString("json_history").find(board), std::string::npos);
    g.Run(0.5);
    EXPECT_TRUE(Game::Shown("StartContainer"));
    EXPECT_EQ(Game::TextOf("PlayButton"), "CONTINUE");
    EXPECT_FALSE(Game::Shown("QuitBody"));
    g.Key(eng::Key::Escape);
    EXPECT_TRUE(Game::Shown("QuitBody"));
}

// The back key over the game-over or the milestone screen leaves the board for the start screen ("board"
// is still the scene in front): the start screen must lie over the covering screen and answer, and the
// way back onto a board must be open.
TEST(MenuManager, BackKeyFromTheGameOverOrMilestoneScreenBringsAStartScreenThatAnswers) {
    struct Case {
        const char* covering;
        std::string board; // the saved 4x4 board that is continued
        const char* playCaption;
        bool closesFirst; // the first press closes the card, as its Continue would
    };
    const Case cases[] = {
        // Full but for one square: a swipe to the left loses.
        {"LostContainer", "2-4-2-4-4-2-4-2-2-4-2-64-0-8-16-32-1000", "PLAY", false},
        // A swipe to the left makes the first 256 of the game and goes on.
        {"MilestoneScreen", "128-128-0-0-0-0-0-0-0-0-0-128-0-0-0-128-0", "CONTINUE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.covering);
        Game g(screens::Later([&c] {
            StaticData::state.savedBoards[0] = c.board;
            StaticData::state.bestScore[0] = 5000;
        }));
        g.PastTheLogo();
        g.Click("PlayButton");
        g.Run(0.6);
        g.Key(eng::Key::Left);
        g.Run(0.6);
        ASSERT_TRUE(Game::Shown(c.covering));
        ASSERT_EQ(StaticData::state.screen, Screen::Board);

        if (c.closesFirst) {
            g.Key(eng::Key::Escape);
            g.Run(0.5);
            EXPECT_FALSE(Game::Shown(c.covering));
            EXPECT_TRUE(g.mm().BoardInFront());
        }
        g.Key(eng::Key::Escape);
        g.Run(0.5);
        EXPECT_EQ(StaticData::state.screen, Screen::Start);
        ASSERT_TRUE(Game::Shown("StartContainer"));
        EXPECT_FALSE(Game::Shown("MenuBG"));
        EXPECT_FALSE(g.mm().is_animating);
        EXPECT_FALSE(g.mm().BoardInFront());
        EXPECT_EQ(Game::TextOf("PlayButton"), c.playCaption);

        // Its controls take the touches, not the screen underneath.
        g.Click("StartSettings");
        g.Run(0.5);
        ASSERT_TRUE(Game::Shown("SettingsContainer"));
        g.Click("SettingsContinue");
        g.Run(0.5);
        EXPECT_FALSE(Game::Shown("SettingsContainer"));
        g.Key(eng::Key::Escape);
        EXPECT_TRUE(Game::Shown("QuitBody"));
        g.Click("QuitCancel");
        EXPECT_FALSE(Game::Shown("QuitBody"));

        g.Click("PlayButton");
        g.Run(0.6);
        EXPECT_EQ(StaticData::state.screen, Screen::Board);
        EXPECT_FALSE(Game::Shown(c.covering));
        EXPECT_FALSE(Game::Shown("StartContainer"));
        EXPECT_TRUE(g.mm().BoardInFront());
    }
}

TEST(MenuManager, QuitWithTheBoardInFrontSavesTheGameFirst) {
    Game g(screens::Later());
    g.PastTheLogo();
    g.Click("PlayButton");
    g.Run(0.6);
    g.Key(eng::Key::Right);
    g.Run(0.4);
    const std::string board = StaticData::state.savedBoards[0];
    ASSERT_EQ(eng::Prefs::GetString("json_history").find(board), std::string::npos);
    g.mm().OpenQuitPopUp();
    g.Click("QuitConfirm");
    EXPECT_TRUE(g.t->engine.quitting());
    EXPECT_NE(eng::Prefs::GetString("json_history").find(board), std::string::npos);
}

TEST(MenuManager, QuitPopUpBlocksTouchesOnlyWhileOpen) {
    Game g(screens::Later());
    g.PastTheLogo();
    auto* bg = Game::Object("QuitBG")->Get<eng::Image>();
    EXPECT_FALSE(bg->raycastTarget());
    EXPECT_FLOAT_EQ(bg->color().a, 0.f);
    g.mm().OpenQuitPopUp();
    g.mm().OpenQuitPopUp(); // again: the same state
    EXPECT_TRUE(bg->raycastTarget());
    EXPECT_FLOAT_EQ(bg->color().a, 0.3f);
    g.Click("QuitCancel");
    EXPECT_FALSE(bg->raycastTarget());
    EXPECT_FLOAT_EQ(bg->color().a, 0.f);
}

} // namespace
