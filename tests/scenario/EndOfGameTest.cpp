// The end of a game on the real "Board" scene, headless: the game-over screen, taking the losing
// move back, going home, the milestone screen and the rate-us pop-up after every seventh loss.
// Each test starts from a small board put in the store, as a player's saved game would be.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/Deployment.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/MessageChannel.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "game/BoardFixture.h"
#include "game/GameManager.h"
#include "global/PublisherPluginStandIn.h"
#include "global/PublisherTestScene.h"
#include "scene/Scenes.h"
#include "static/StaticData.h"
#include "support/TestEngine.h"
#include "ui/LostManager.h"
#include "ui/MenuManager.h"
#include "ui/ParticleEmitterCustom.h"

namespace {

using boardtest::Record;

// Full but for the top-left square; a swipe to the left fills the top right with a 2 or a 4 and
// leaves no two equal neighbours, whatever the new tile.
const std::string kLosingBoard = Record({{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 64}, {0, 8, 16, 32}}, 1000);
// As above, but the losing swipe also merges two 128s into the first 256 of the game.
const std::string kLosingMilestoneBoard = Record({{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 64}, {128, 128, 16, 32}}, 1000);
// A swipe to the left makes the first 256; then a swipe down merges the other pair into a second one.
const std::string kTwoMilestonesBoard = Record({{128, 128, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 128}, {0, 0, 0, 128}}, 0);

// Squares holding 256 in a board record string (the score field is not a square, but is never 256 here).
int Count256(const std::string& record) {
    int n = 0;
    size_t from = 0;
    for (size_t dash; (dash = record.find('-', from)) != std::string::npos; from = dash + 1)
        n += record.compare(from, dash - from, "256") == 0 ? 1 : 0;
    return n;
}

class EndOfGame : public ::testing::Test {
protected:
    void SetUp() override { test::ResetPublisherServices(); }
    void TearDown() override {
        te.reset();
        eng::MessageChannel::Clear();
        eng::JavaBridge::Install(nullptr);
        test::ResetProcessState();
    }

    struct Store {
        std::string board;
        int best = 0;
        int losses = 0;
        bool rated = false;
    };

    // Starts the game on a store holding `store`, and enters the saved 4x4 board from the start
    // screen as the continue button does.
    void Open(const Store& store) {
        test::ResetProcessState();
        te = std::make_unique<test::TestEngine>();
        te->engine.audio().Open(true, true);
        eng::Prefs::SetInt("gdprconsent", 1);
        eng::Prefs::SetString("json_save", R"({"s":0})");
        eng::Prefs::SetString("json_history", R"({"v":0,"g":0,"b":{"0":)" + std::to_string(store.best) +
                                                  R"(},"l":{"0":")" + store.board + R"("}})");
        if (store.losses) eng::Prefs::SetInt("losses", store.losses);
        if (store.rated) eng::Prefs::SetInt("rated", 0);
        RegisterScenes(te->engine);
        te->engine.LoadSceneNow("Board");
        te->Frames(2);
        ASSERT_TRUE(StaticData::state.recordsLoaded);
        ASSERT_EQ(StaticData::state.savedBoards[0], store.board);
        StaticData::state.launching = false;
        StaticData::state.restoreSavedBoard = true;
        Reload();
    }
    // The scene again (as entering a board does) and the new scene's parts.
    void Reload() {
        te->engine.LoadSceneNow("Board");
        te->Frames(2);
        Refind();
        te->RunFor(0.5);
    }
    void Refind() {
        eng::GameObject* controller = eng::FindWithTag("GameController");
        ASSERT_NE(controller, nullptr);
        gm = &controller->Require<GameManager>();
        mm = dynamic_cast<MenuManager*>(gm->mm);
        ASSERT_NE(mm, nullptr);
        ASSERT_NE(mm->lm, nullptr);
    }
    // A real drag on the board, then the move cycle to its end and the screens' fades.
    void Swipe(eng::Vec2 delta) {
        eng::GameObject* area = eng::Find("BoardTouchArea");
        ASSERT_NE(area, nullptr);
        te->Drag(te->engine.CanvasToWindow(area->rect().CanvasCenter()), delta);
        for (int k = 0; k < 60 && gm->isMoving; ++k)
            te->Frames(1);
        te->RunFor(0.3);
    }
    void SwipeLeft() { Swipe({-200, 0}); }
    void SwipeUp() { Swipe({0, -200}); }
    void SwipeDown() { Swipe({0, 200}); }

    [[nodiscard]] int Plays(const std::string& clip) const {
        int n = 0;
        for (const auto& e : te->engine.audio().recording()->plays())
            n += e.clip == clip ? 1 : 0;
        return n;
    }
    [[nodiscard]] bool Shown(const std::string& name) const { return eng::Find(name) != nullptr; }
    [[nodiscard]] std::string TextOf(const std::string& name) const {
        eng::GameObject* o = eng::Find(name);
        auto* t = o ? o->GetInChildren<eng::Text>() : nullptr;
        return t ? t->text() : "<missing " + name + ">";
    }

    std::unique_ptr<test::TestEngine> te;
    GameManager* gm = nullptr;
    MenuManager* mm = nullptr;
};

TEST_F(EndOfGame, LosingSwipeShowsYouLostWithTheScoreAndSoundsLost) {
    Open({kLosingBoard, 5000});
    ASSERT_FALSE(Shown("LostContainer"));
    SwipeLeft();
    ASSERT_TRUE(gm->gamelost);
    ASSERT_TRUE(Shown("LostContainer"));
    EXPECT_EQ(TextOf("LostTitle"), "YOU LOST!");
    EXPECT_EQ(TextOf("LostScoreLabel"), "Score");
    EXPECT_EQ(TextOf("LostScoreValue"), "1000");
    EXPECT_EQ(Plays("lost"), 1);
    EXPECT_EQ(Plays("best"), 0);
    EXPECT_TRUE(StaticData::state.savedBoards[0].empty()) << "a lost game is not offered to continue";
    EXPECT_EQ(StaticData::state.losses, 1);
}

TEST_F(EndOfGame, NewBestScoreCelebratesUnlessTheBoardHadNoBestScoreYet) {
    struct Case {
        int best;
        bool celebrates;
    };
    // A board type without a best score makes every score a new best: no celebration for that.
    for (const Case c : {Case{500, true}, Case{0, false}}) {
        Open({kLosingBoard, c.best});
        SwipeLeft();
        te->RunFor(0.5);
        EXPECT_EQ(TextOf("LostTitle"), "CONGRATS!") << c.best;
        EXPECT_EQ(TextOf("LostScoreLabel"), "New Best Score");
        EXPECT_EQ(Plays("best"), c.celebrates ? 1 : 0) << c.best;
        EXPECT_EQ(Plays("lost"), c.celebrates ? 0 : 1) << c.best;
        const auto& emitter = mm->lm->ParticleEmitter->Require<ParticleEmitterCustom>();
        int flying = 0;
        for (eng::GameObject* p : emitter.preparedParticles)
            flying += p->activeSelf() ? 1 : 0;
        EXPECT_EQ(flying, c.celebrates ? 50 : 0) << c.best;
        EXPECT_EQ(StaticData::state.bestScore[0], 1000);
        EXPECT_FALSE(StaticData::state.skipBestScoreAnimation) << "the flag lasts one game";
    }
}

TEST_F(EndOfGame, TakeBackRestoresTheBoardAndScoreBeforeTheLosingMoveAndPlayGoesOn) {
    Open({kLosingBoard, 5000});
    SwipeLeft();
    ASSERT_TRUE(Shown("LostTakeBack"));
    ASSERT_TRUE(te->Click("LostTakeBack"));
    te->RunFor(0.3); // the cover, then the scene is entered again
    Refind();
    te->RunFor(0.5);
    EXPECT_FALSE(Shown("LostContainer"));
    EXPECT_EQ(gm->RegisterGrid(), kLosingBoard);
    EXPECT_EQ(gm->Score(), 1000);
    EXPECT_EQ(TextOf("ScorePanelValue"), "1000");

    SwipeUp();
    EXPECT_FALSE(gm->gamelost);
    EXPECT_NE(gm->RegisterGrid(), kLosingBoard);
    EXPECT_FALSE(Shown("LostContainer"));
    EXPECT_EQ(StaticData::state.savedBoards[0], gm->RegisterGrid());
}

TEST_F(EndOfGame, HomeGoesToTheStartScreenWithoutASecondInterstitial) {
    Open({kLosingBoard, 5000});
    const int before = PublisherPluginStandIn::interstitialRequests();
    SwipeLeft();
    const int afterLoss = PublisherPluginStandIn::interstitialRequests();
    EXPECT_EQ(afterLoss, before + 1) << "the loss asks for one";
    ASSERT_TRUE(te->Click("LostHome"));
    te->RunFor(0.6);
    EXPECT_TRUE(Shown("StartContainer"));
    EXPECT_FALSE(Shown("LostContainer"));
    EXPECT_EQ(StaticData::state.screen, Screen::Start);
    EXPECT_EQ(PublisherPluginStandIn::interstitialRequests(), afterLoss);
}

TEST_F(EndOfGame, BackKeyOnTheGameOverScreenBringsAStartScreenThatAnswersToFront) {
    Open({kLosingBoard, 5000});
    SwipeLeft();
    ASSERT_TRUE(Shown("LostContainer"));
    te->engine.InjectKey(eng::Key::Escape);
    te->RunFor(0.6);
    ASSERT_TRUE(Shown("StartContainer"));
    // The game-over screen must not lie over the start screen and take its touches.
    ASSERT_TRUE(te->Click("PlayButton"));
    te->RunFor(0.3);
    Refind();
    te->RunFor(0.5);
    EXPECT_FALSE(Shown("LostContainer"));
    EXPECT_FALSE(gm->gamelost);
    EXPECT_EQ(StaticData::state.screen, Screen::Board);
}

TEST_F(EndOfGame, FirstTwoFiftySixOpensTheMilestoneScreenAndALaterOneDoesNot) {
    Open({kTwoMilestonesBoard, 5000});
    const int before = PublisherPluginStandIn::interstitialRequests();
    SwipeLeft();
    ASSERT_TRUE(Shown("MilestoneScreen"));
    EXPECT_EQ(TextOf("MilestoneNumber"), "256");
    te->RunFor(0.6);
    const std::string underneath = gm->RegisterGrid();
    SwipeDown();
    EXPECT_EQ(gm->RegisterGrid(), underneath) << "the board does not move under the milestone screen";
    ASSERT_TRUE(Shown("MilestoneScreen"));
    ASSERT_TRUE(te->Click("MilestoneClose"));
    EXPECT_FALSE(Shown("MilestoneScreen"));
    EXPECT_EQ(PublisherPluginStandIn::interstitialRequests(), before + 1);

    SwipeDown();
    EXPECT_EQ(gm->model.biggest, 256);
    EXPECT_EQ(Count256(StaticData::state.savedBoards[0]), 2)
        << "the second 256 was made: " << StaticData::state.savedBoards[0];
    EXPECT_FALSE(Shown("MilestoneScreen"));
}

TEST_F(EndOfGame, LosingMoveThatMakesAMilestoneShowsOnlyTheGameOverScreen) {
    Open({kLosingMilestoneBoard, 5000});
    SwipeLeft();
    EXPECT_TRUE(gm->gamelost);
    EXPECT_TRUE(Shown("LostContainer"));
    EXPECT_FALSE(Shown("MilestoneScreen"));
    EXPECT_FALSE(gm->flashImg->enabled());
    EXPECT_EQ(TextOf("LostScoreValue"), "1256");
}

TEST_F(EndOfGame, RateUsFollowsEverySeventhLossWhileTheGameIsNotRated) {
    struct Case {
        int lossesBefore;
        bool rated;
        bool asks;
    };
    const Case cases[] = {{6, false, true},  {13, false, true}, {20, false, true},
                          {7, false, false}, {0, false, false}, {6, true, false}};
    for (const auto& c : cases) {
        Open({kLosingBoard, 5000, c.lossesBefore, c.rated});
        SwipeLeft();
        te->RunFor(1.0);
        EXPECT_EQ(Shown("RateBody"), c.asks) << "after loss " << c.lossesBefore + 1 << (c.rated ? ", rated" : "");
        EXPECT_TRUE(Shown("LostContainer"));
    }
}

TEST_F(EndOfGame, FourStarsOpenTheStorePageAndReturnMarksTheGameRatedForGood) {
    Open({kLosingBoard, 5000, 6});
    SwipeLeft();
    te->RunFor(1.0);
    ASSERT_TRUE(Shown("RateBody"));
    const size_t soundsBefore = te->engine.audio().recording()->plays().size();
    ASSERT_TRUE(te->Click("Star3"));
    te->RunFor(0.2);
    EXPECT_EQ(te->engine.audio().recording()->plays().size(), soundsBefore) << "choosing a star is silent";
    const int popsBefore = Plays("pop");
    ASSERT_TRUE(te->Click("RateButton"));
    EXPECT_EQ(Plays("pop"), popsBefore + 1);
    EXPECT_EQ(eng::Platform::LastRequestedURL(), Deployment::storePageUrl);
    EXPECT_FALSE(eng::Prefs::HasKey("rated"));
    te->RunFor(1.1);
    EXPECT_EQ(TextOf("RateButton"), "RETURN");
    ASSERT_TRUE(te->Click("RateButton"));
    te->RunFor(0.6);
    EXPECT_FALSE(Shown("RateBody"));
    EXPECT_TRUE(StaticData::state.rated);
    EXPECT_TRUE(eng::Prefs::HasKey("rated"));
    EXPECT_TRUE(Shown("LostContainer")) << "the game-over screen is still there to leave";
}

} // namespace
