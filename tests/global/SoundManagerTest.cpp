// SoundManager: effects by name on two sources in turn, obeying the sound switch, one instance
// per process.

#include "global/SoundManager.h"

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/GameObject.h"
#include "global/AudioAssets.h"
#include "static/StaticData.h"
#include "support/TestEngine.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

// The real "SoundManager" object in a scene named "Board", with audio recorded and sound on.
struct Sounds {
    test::TestEngine t;
    SoundManager* sm = nullptr;
    explicit Sounds(bool hasSound = true) {
        StaticData::state.soundOn = hasSound;
        t.engine.audio().Open(true, true);
        t.Load([] { AudioAssets::CreateSoundManager(); }, "Board");
        sm = SoundManager::Instance();
    }
    ~Sounds() { StaticData::state.soundOn = false; }
    [[nodiscard]] eng::RecordingAudioBackend& rec() { return *t.engine.audio().recording(); }
};

TEST(SoundManager, PlaysTheNamedEffectOnTheFirstSourceAtTheGivenVolume) {
    Sounds s;
    ASSERT_NE(s.sm, nullptr);
    s.sm->PlaySound("merge", 0.6f);
    const auto plays = s.rec().plays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "merge");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.6f);
    EXPECT_EQ(plays[0].channel, s.sm->AS1->channel());
    EXPECT_TRUE(s.sm->firstSourceIsUsed);
}

TEST(SoundManager, EveryNameSelectsItsOwnClip) {
    Sounds s;
    for (std::string_view name : AudioAssets::kEffectNames) {
        s.rec().Clear();
        s.sm->PlaySound(std::string(name), 1.f);
        ASSERT_EQ(s.rec().plays().size(), 1u);
        EXPECT_EQ(s.rec().plays()[0].clip, name);
    }
}

TEST(SoundManager, WithSoundOffPlaysNothingAndTouchesNothing) {
    Sounds s(false);
    s.sm->PlaySound("merge", 0.6f);
    EXPECT_TRUE(s.rec().events().empty());
    EXPECT_FALSE(s.sm->firstSourceIsUsed);
    EXPECT_EQ(s.sm->AS1->clip(), nullptr);
    EXPECT_EQ(s.sm->AS2->clip(), nullptr);
}

TEST(SoundManager, EffectsDuringTheFirstOnesLengthGoToTheSecondSourceEachCuttingTheLast) {
    Sounds s;
    const float lostLength = s.sm->lost->length();
    s.sm->PlaySound("lost", 1.f);
    s.t.Frames(2);
    s.sm->PlaySound("pop", 1.f);
    s.t.Frames(2);
    s.sm->PlaySound("toggle", 0.5f);

    const int ch1 = s.sm->AS1->channel();
    const int ch2 = s.sm->AS2->channel();
    ASSERT_EQ(s.rec().plays(ch1).size(), 1u);
    ASSERT_EQ(s.rec().plays(ch2).size(), 2u);
    EXPECT_EQ(s.rec().plays(ch2)[1].clip, "toggle");
    // Only the second source cut anything; the first plays to its end.
    EXPECT_TRUE(s.sm->AS1->isPlaying());
    s.t.RunFor(static_cast<double>(lostLength) - 4 * kFrame - kFrame);
    EXPECT_TRUE(s.sm->AS1->isPlaying());
    EXPECT_TRUE(s.sm->firstSourceIsUsed);

    // Once its length has passed the first source is free again.
    s.t.RunFor(2 * kFrame);
    EXPECT_FALSE(s.sm->firstSourceIsUsed);
    s.sm->PlaySound("merge", 0.6f);
    EXPECT_EQ(s.rec().plays().back().channel, ch1);
    EXPECT_EQ(s.rec().plays().back().clip, "merge");
}

TEST(SoundManager, AnUnknownNameReplaysTheSourcesLastClipAtTheNewVolume) {
    Sounds s;
    s.sm->PlaySound("pop", 1.f);
    s.t.RunFor(1.0);
    s.sm->PlaySound("no-such-sound", 0.3f);
    const auto plays = s.rec().plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].clip, "pop");
    EXPECT_FLOAT_EQ(plays[1].volume, 0.3f);

    // On a source that never had a clip nothing plays, and the first source is not held.
    s.t.RunFor(1.0);
    s.sm->AS1->SetClip(nullptr);
    s.sm->PlaySound("no-such-sound", 1.f);
    s.t.Frames(1);
    EXPECT_FALSE(s.sm->firstSourceIsUsed);
    EXPECT_EQ(s.rec().plays().size(), 2u);
}

TEST(SoundManager, ALaterCopyDestroysItselfAndTheFirstPlaysOnAcrossTheReload) {
    Sounds s;
    eng::GameObject* first = eng::Find("SoundManager");
    ASSERT_NE(first, nullptr);
    s.sm->PlaySound("best", 0.6f);
    s.t.Frames(3);

    s.t.engine.LoadSceneNow("Board");
    s.t.Frames(1);
    EXPECT_EQ(eng::Find("SoundManager"), first);
    EXPECT_EQ(SoundManager::Instance(), s.sm);
    EXPECT_TRUE(s.sm->AS1->isPlaying());
    for (const auto& e : s.rec().events())
        EXPECT_NE(e.kind, eng::AudioEvent::Kind::Stop);
    // Its routine survived the load too: the first source comes free after the effect.
    s.t.RunFor(2.0);
    EXPECT_FALSE(s.sm->firstSourceIsUsed);
}

} // namespace
