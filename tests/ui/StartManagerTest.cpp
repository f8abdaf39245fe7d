// The start screen on the real scene: the carousel, its captions and buttons, entering a board.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/widgets/Button.h"
#include "scenario/ScreensFixture.h"
#include "static/StaticData.h"
#include "ui/StartManager.h"

namespace {

using screens::Game;

// A 4x4 board with two tiles and a score of 12.
const std::string kSaved4 = "2-0-0-0-0-0-0-0-0-0-0-0-0-0-0-4-12";
// A 5x5 board with one tile.
const std::string kSaved5 = "8-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0";

// Looks the component up again on each call, so no reference is carried from one Game to the next.
// The scene must already be loaded, because the pointer is dereferenced directly.
StartManager& Start() {
    return *eng::Find("StartManager")->Get<StartManager>();
}

// Slot 1 is the centre of the strip and slots 0 and 2 are its neighbours. Board types run from 0
// to 3 in a ring, so type 0 in the centre has type 3 on its left.
TEST(StartManager, ArrowsTurnTheCarouselWithWrapAndIgnorePressesDuringATurn) {
    Game g(screens::Later());
    g.PastTheLogo();
    ASSERT_FALSE(Start().isStarting);
    EXPECT_EQ(Game::TextOf("GridCaption1"), "Classic - 4x4");
    EXPECT_EQ(Game::TextOf("GridCaption0"), "Huge - 8x8");
    g.ClearSounds();

    // Going left from type 0 wraps to 3. The type changes with the click itself, while isChanging
    // and the disabled play button last until the turn has ended.
    g.Click("ArrowLeft");
    EXPECT_EQ(StaticData::state.boardType, 3);
    EXPECT_TRUE(Start().isChanging);
    EXPECT_FALSE(eng::Find("PlayButton")->Require<eng::Button>().interactable());
    g.Click("ArrowRight"); // mid-turn: dropped
    // One accepted press would leave 0 or 2 here. If both were accepted they would cancel out at
    // 3, and only the sound count at the end would tell.
    g.Click("ArrowLeft");
    EXPECT_EQ(StaticData::state.boardType, 3);
    g.Run(0.4);
    EXPECT_FALSE(Start().isChanging);
    EXPECT_EQ(Game::TextOf("GridCaption1"), "Huge - 8x8");
    EXPECT_EQ(Game::TextOf("GridCaption2"), "Classic - 4x4");
    // The strip is back at its origin although the captions have moved on by one slot, so each
    // turn starts from the same position.
    EXPECT_EQ(Game::Object("GridTypeBody")->rect().anchoredPosition(), (eng::Vec2{0, 0}));
    EXPECT_TRUE(eng::Find("PlayButton")->Require<eng::Button>().interactable());

    // The wrap in the other direction: right from 3 gives 0.
    g.Click("ArrowRight");
    g.Run(0.4);
    EXPECT_EQ(StaticData::state.boardType, 0);
    EXPECT_EQ(Game::TextOf("GridCaption1"), "Classic - 4x4");
    // Four presses were made after the sounds were cleared on a settled carousel, or two accepted
    // and two dropped; only the accepted ones play the sound.
    EXPECT_EQ(g.Plays("change", 0.5f), 2);
}

TEST(StartManager, StripSlidesTowardTheNeighbourThatComesIn) {
    Game g(screens::Later());
    g.PastTheLogo();
    g.Click("ArrowRight");
    // 0.15 s falls inside the turn, while the strip is still displaced. The right arrow moves it
    // to negative x, the left arrow to positive x.
    g.Run(0.15);
    EXPECT_LT(Game::Object("GridTypeBody")->rect().anchoredPosition().x, -100.f);
    // The first turn has to finish here, or the next press would be dropped as one made mid-turn.
    g.Run(0.3);
    g.Click("ArrowLeft");
    g.Run(0.15);
    EXPECT_GT(Game::Object("GridTypeBody")->rect().anchoredPosition().x, 100.f);
}

TEST(StartManager, MainButtonReadsContinueAndNewGameShowsOnlyWithASavedBoard) {
    // Only type 1 has a saved board. Three right presses from type 0 therefore visit 1, 2 and 3,
    // which covers gaining a saved board, losing it, and having none on either side.
    Game g(screens::Later([] { StaticData::state.savedBoards[1] = kSaved5; }));
    g.PastTheLogo();
    EXPECT_EQ(Game::TextOf("PlayButton"), "PLAY");
    EXPECT_EQ(Game::Scale(Game::Object("NewGameButton")), 0.f);

    // To a type with a saved board: after half the turn the caption changes and the button grows.
    g.Click("ArrowRight");
    g.Run(0.1);
    EXPECT_EQ(Game::TextOf("PlayButton"), "PLAY");
    // Together with the 0.1 s above this makes 0.45 s, past the end of the turn, so the button has
    // reached its full scale.
    g.Run(0.35);
    EXPECT_EQ(Game::TextOf("PlayButton"), "CONTINUE");
    EXPECT_FLOAT_EQ(Game::Scale(Game::Object("NewGameButton")), 1.f);

    // To a type without: it shrinks and the caption goes back.
    g.Click("ArrowRight");
    g.Run(0.45);
    EXPECT_EQ(Game::TextOf("PlayButton"), "PLAY");
    EXPECT_FLOAT_EQ(Game::Scale(Game::Object("NewGameButton")), 0.f);

    // Between two types without a saved board nothing changes.
    g.Click("ArrowRight");
    g.Run(0.1);
    EXPECT_FLOAT_EQ(Game::Scale(Game::Object("NewGameButton")), 0.f);
    EXPECT_EQ(Game::TextOf("PlayButton"), "PLAY");
}

TEST(StartManager, LaunchAnimationHidesTheControlsThenFadesThemIn) {
    // The saved board for the starting type makes NewGameButton one of the controls that must
    // appear at the end.
    Game g(screens::Later([] { StaticData::state.savedBoards[0] = kSaved4; }));
    g.Run(0.5);
    EXPECT_TRUE(Start().isStarting);
    EXPECT_TRUE(Game::Shown("Logo"));
    for (const char* hidden : {"PlayButton", "NewGameButton", "ArrowBody", "ButtonBody", "StartHeader", "GridSlot1"})
        EXPECT_FALSE(Game::Shown(hidden)) << hidden;
    // Brings the total to 4.3 s, by which time the animation has run out without any input.
    g.Run(3.8);
    EXPECT_FALSE(Start().isStarting);
    EXPECT_FALSE(Game::Shown("Logo"));
    for (const char* shown : {"PlayButton", "NewGameButton", "ArrowBody", "ButtonBody", "StartHeader", "GridSlot0",
                              "GridSlot1", "GridSlot2"})
        EXPECT_TRUE(Game::Shown(shown)) << shown;
    EXPECT_EQ(Game::TextOf("PlayButton"), "CONTINUE");
}

// Three kinds of input at two moments give six runs, each with a fresh Game and the same saved
// board.
TEST(StartManager, ATapOrAKeyDuringTheLaunchAnimationShowsTheControlsAtOnce) {
    struct Case {
        const char* what;
        std::function<void(Game&)> skip;
    };
    const Case cases[] = {
        {"tap",
         [](Game& g) {
             // Only the press is injected here; the loop below sends the release one frame later.
             g.t->engine.InjectPointerDown(g.t->engine.CanvasToWindow({540, 300}));
         }},
        {"enter", [](Game& g) { g.t->engine.InjectKey(eng::Key::Enter); }},
        // The back key skips too, and is not taken as a request to quit.
        {"escape", [](Game& g) { g.t->engine.InjectKey(eng::Key::Escape); }},
    };
    // While the logo still fades in (the second frame), and while it stands.
    for (const Case& c : cases)
        for (const double at : {0.0, 0.5}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(at));
            Game g(screens::Later([] { StaticData::state.savedBoards[0] = kSaved4; }));
            if (at > 0) g.Run(at);
            // Guards the premise: if the animation had already ended, the checks below would pass
            // without the skip having done anything.
            ASSERT_TRUE(Start().isStarting);
            c.skip(g);
            g.t->Frames(1);
            // Sent in the key cases as well, where no press came before it; the expected outcome
            // is the same.
            g.t->engine.InjectPointerUp(g.t->engine.CanvasToWindow({540, 300}));
            g.t->Frames(1);
            EXPECT_FALSE(Start().isStarting);
            EXPECT_FALSE(Game::Shown("Logo"));
            // Matters for the escape case, where the same key press could also have opened the
            // quit pop-up.
            EXPECT_FALSE(Game::Shown("QuitBody"));
            // Nothing is left over the controls to catch the next tap.
            EXPECT_FALSE(Game::Shown("LogoCover"));
            EXPECT_FALSE(Game::Shown("MenuBG"));
            EXPECT_FLOAT_EQ(Game::Scale(Game::Object("GridBody")), 1.f);
            for (const char* shown :
                 {"PlayButton", "NewGameButton", "ArrowBody", "GridSlot0", "GridSlot1", "GridSlot2"}) {
                ASSERT_TRUE(Game::Shown(shown)) << shown;
                // Not every object in the list needs a CanvasGroup, so a missing one is passed
                // over. Where there is one, a skip in the middle of a fade must still leave it at
                // full alpha.
                const auto* group = Game::Object(shown)->Get<eng::CanvasGroup>();
                if (group) {
                    EXPECT_FLOAT_EQ(group->alpha(), 1.f) << shown;
                }
            }
            // A real click shows that the controls can be used, not just seen. The score 12 is the
            // last field of kSaved4, after its 16 cells.
            g.Click("PlayButton");
            g.Run(0.5);
            EXPECT_EQ(StaticData::state.screen, Screen::Board);
            EXPECT_EQ(Game::TextOf("ScorePanelValue"), "12");
        }
}

// Each half has its own scope, so the first Game is destroyed before the second sets up the
// StaticData::state that both use.
TEST(StartManager, PlayContinuesTheSavedBoardAndNewGameDropsIt) {
    {
        Game g(screens::Later([] { StaticData::state.savedBoards[0] = kSaved4; }));
        g.PastTheLogo();
        g.Click("PlayButton");
        g.Run(0.5);
        EXPECT_FALSE(StaticData::state.launching);
        EXPECT_EQ(StaticData::state.screen, Screen::Board);
        EXPECT_EQ(Game::TextOf("ScorePanelValue"), "12");
    }
    {
        Game g(screens::Later([] { StaticData::state.savedBoards[0] = kSaved4; }));
        g.PastTheLogo();
        g.Click("NewGameButton");
        g.Run(0.5);
        EXPECT_FALSE(StaticData::state.restoreSavedBoard);
        EXPECT_EQ(Game::TextOf("ScorePanelValue"), "0");
        // Checks only that the old board is gone, so it holds whether the entry is now empty or
        // already contains the new game.
        EXPECT_NE(StaticData::state.savedBoards[0], kSaved4);
    }
}

} // namespace
