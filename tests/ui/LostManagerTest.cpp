// The game-over screen's manager on its real screen, beside a bare screen flow.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Text.h"
#include "global/AudioAssets.h"
#include "scene/LostScreen.h"
#include "static/StaticData.h"
#include "support/ProcessState.h"
#include "support/TestEngine.h"
#include "ui/LostManager.h"
#include "ui/MenuManager.h"
#include "ui/ParticleEmitterCustom.h"

namespace {

// Each test gets its own engine, scene and LostManager. SetUp builds the screen and initialises it
// at `scale`; the tests then call the manager directly and drive time by frames. Sounds are
// checked through the audio recording, and the rest through widgets, particles and StaticData,
// which is shared by the whole process and so is reset both before and after.
class LostManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetProcessState();
        StaticData::state.launching = false;
        te = std::make_unique<test::TestEngine>();
        te->engine.audio().Open(true, true);
        // The scene is built during this call, so `mm` and `parts` are filled when it returns. The
        // MenuManager comes first because the screen is built with a pointer to it.
        te->Load([this] {
            AudioAssets::CreateSoundManager();
            mm = &eng::CreateObject("MenuManager")->Add<MenuManager>();
            parts = BuildLostScreen(eng::CreateObject("Canvas"), mm);
        });
        // Set after the load, so nothing that building the scene does to the state can leave the
        // sound off while plays are counted.
        StaticData::state.soundOn = true;
        lost = parts.manager;
        parts.container->SetActive(true);
        lost->Initialize(scale);
        // The starts of the loaded objects run in this frame, so each test begins after them.
        te->Frames(1);
    }
    void TearDown() override {
        // The engine goes first, while the state its objects may read is still in place; `mm`,
        // `parts` and `lost` dangle from here on.
        te.reset();
        test::ResetProcessState();
    }
    // Counts from the opening of the audio, not from the last call: a test that expects 0 and
    // later 1 has heard one sound in all.
    [[nodiscard]] int Plays(const std::string& clip) const {
        int n = 0;
        for (const auto& e : te->engine.audio().recording()->plays())
            n += e.clip == clip ? 1 : 0;
        return n;
    }
    [[nodiscard]] ParticleEmitterCustom& Emitter() const {
        return lost->ParticleEmitter->Require<ParticleEmitterCustom>();
    }

    // Not 1, so a body or particle that never received the scale fails the comparison.
    static constexpr float scale = 0.9f;
    std::unique_ptr<test::TestEngine> te;
    MenuManager* mm = nullptr;
    LostScreenParts parts;
    LostManager* lost = nullptr;
};

TEST_F(LostManagerTest, ShowsTheTitleLabelAndScoreOfTheGameJustLost) {
    struct Case {
        bool best;
        int score;
        const char* title;
        const char* label;
        const char* value;
    };
    const Case cases[] = {
        {false, 0, "YOU LOST!", "Score", "0"},
        {false, 2048, "YOU LOST!", "Score", "2048"},
        {true, 123456, "CONGRATS!", "New Best Score", "123,456"},
    };
    for (const auto& c : cases) {
        StaticData::state.currentScore = c.score;
        lost->UpdateScore(c.best);
        EXPECT_EQ(lost->titleText->text(), c.title);
        EXPECT_EQ(lost->scoreText1->text(), c.label);
        EXPECT_EQ(lost->scoreText2->text(), c.value);
        // The opposite flag comes first, so the last call has to bring the title back: in the 2048
        // case CONGRATS! and then YOU LOST! again.
        lost->Activate(!c.best);
        lost->Activate(c.best);
        EXPECT_EQ(lost->titleText->text(), c.title) << "Activate is UpdateScore";
    }
}

TEST_F(LostManagerTest, InitializePreparesFiftyInactiveParticlesAtTheScreenScale) {
    EXPECT_EQ(lost->LostBody->rect().localScale(), (eng::Vec3{scale, scale, 1}));
    // Stops the test on a wrong count, since the loop below would pass on an empty list.
    ASSERT_EQ(Emitter().preparedParticles.size(), 50u);
    EXPECT_EQ(lost->ParticleEmitter->childCount(), 50);
    for (eng::GameObject* p : Emitter().preparedParticles) {
        EXPECT_FALSE(p->activeSelf());
        EXPECT_EQ(p->rect().localScale(), (eng::Vec3{scale, scale, 1}));
    }
}

TEST_F(LostManagerTest, BestScorePopSoundsBestEndsAtRestAndThenBurstsEveryParticle) {
    // The routine runs on the MenuManager's own object, outside the screen it animates.
    mm->StartRoutine(lost->DoBestScoreAnimation());
    EXPECT_EQ(Plays("best"), 0) << "the pop waits a tenth of a second";
    float largest = 0;
    bool burstBeforeRest = false;
    // Fifteen frames of 1/30 s are half a second: three for the wait, the others for the pop and
    // the start of the burst.
    for (int frame = 0; frame < 15; ++frame) {
        te->Frames(1);
        const float s = lost->Score->rect().localScale().x;
        largest = std::max(largest, s);
        // An active emitter stands for the burst, which may begin only once the score block is
        // back at exactly 1.
        if (lost->ParticleEmitter->activeSelf() && s != 1.f) burstBeforeRest = true;
    }
    EXPECT_EQ(Plays("best"), 1);
    EXPECT_FLOAT_EQ(te->engine.audio().recording()->plays().back().volume, 0.6f);
    EXPECT_GT(largest, 1.05f) << "the score block pops";
    EXPECT_FALSE(burstBeforeRest);
    EXPECT_EQ(lost->Score->rect().localScale(), (eng::Vec3{1, 1, 1}));
    ASSERT_TRUE(lost->ParticleEmitter->activeInHierarchy());
    for (eng::GameObject* p : Emitter().preparedParticles)
        EXPECT_TRUE(p->activeSelf());

    // The flight ends with every particle switched off and kept for another burst.
    te->RunFor(2.5);
    EXPECT_EQ(lost->ParticleEmitter->childCount(), 50);
    for (eng::GameObject* p : Emitter().preparedParticles)
        EXPECT_FALSE(p->activeSelf());
}

TEST_F(LostManagerTest, BestScorePopLeftBehindDoesNotStrandParticles) {
    mm->StartRoutine(lost->DoBestScoreAnimation());
    // No frame has run yet, so the screen is hidden within the opening wait. The half second that
    // follows is long enough for the burst when the screen stays open.
    parts.container->SetActive(false); // the player went home during the pop
    te->RunFor(0.5);
    for (eng::GameObject* p : Emitter().preparedParticles)
        EXPECT_FALSE(p->activeSelf());
}

TEST_F(LostManagerTest, SharingHidesTheScreenOnceAndBringsItBack) {
    auto* group = parts.container->Get<eng::CanvasGroup>();
    lost->ShareScore();
    // No frame runs between the two presses, so the first must set its guard before it returns.
    lost->ShareScore();
    EXPECT_EQ(Plays("pop"), 1) << "a second press during the share is ignored";
    EXPECT_TRUE(lost->isSharing);
    EXPECT_EQ(group->alpha(), 0.f);
    EXPECT_FALSE(group->interactable());
    te->RunFor(1.5);
    EXPECT_FALSE(lost->isSharing);
    EXPECT_EQ(group->alpha(), 1.f);
    EXPECT_TRUE(group->interactable());
}

TEST_F(LostManagerTest, SharingWithoutAShareServiceGivesTheScreenBackAtOnce) {
    auto* bare = eng::CreateObject("BareLostScreen");
    auto& group = bare->Add<eng::CanvasGroup>();
    auto& alone = bare->Add<LostManager>();
    // Only `mm` is wired, and no frame runs after ShareScore, so the screen has to be restored
    // within that call.
    alone.mm = mm;
    alone.ShareScore();
    EXPECT_FALSE(alone.isSharing);
    EXPECT_EQ(group.alpha(), 1.f) << "the game-over screen must not stay invisible";
    EXPECT_TRUE(group.interactable());
}

TEST_F(LostManagerTest, TakeBackStoresTheBoardBeforeTheLosingMoveEvenWhenTheFlowIsBusy) {
    // The board type picks the slot: 2 must fill savedBoards[2] and leave slot 0 empty.
    StaticData::state.boardType = 2;
    StaticData::state.takeBackBoard = "2-4-8-16";
    mm->is_animating = true;
    lost->GoBackToPreviousMove();
    EXPECT_EQ(StaticData::state.savedBoards[2], "2-4-8-16");
    EXPECT_TRUE(StaticData::state.savedBoards[0].empty());
    EXPECT_EQ(Plays("pop"), 0) << "the busy flow refuses the reload";

    mm->is_animating = false;
    // Cleared so that the true expected below can come only from the second call.
    StaticData::state.restoreSavedBoard = false;
    lost->GoBackToPreviousMove();
    EXPECT_TRUE(StaticData::state.restoreSavedBoard) << "the board is entered to continue";
    EXPECT_EQ(Plays("pop"), 1);
}

} // namespace
