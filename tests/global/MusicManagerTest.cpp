// MusicManager: the clips in a cycle with a second of quiet between them, obeying the music
// switch, one instance per process.

#include "global/MusicManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/GameObject.h"
#include "global/AudioAssets.h"
#include "static/StaticData.h"
#include "support/TestEngine.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

// A "MusicManager" object with two short clips: "a" of 2 s and "b" of 3 s.
struct Music {
    test::TestEngine t;
    MusicManager* mm = nullptr;
    double woke = 0;
    explicit Music(bool hasMusic = true) {
        StaticData::state.musicOn = hasMusic;
        t.engine.audio().Open(true, true);
        t.Load(
            [this] {
                eng::GameObject* o = eng::CreateObject("MusicManager");
                o->Add<eng::AudioSource>();
                mm = &o->Add<MusicManager>();
                mm->clips = {std::make_shared<eng::AudioClip>("a", 2.f, nullptr),
                             std::make_shared<eng::AudioClip>("b", 3.f, nullptr)};
            },
            "Board");
        woke = t.engine.time();
    }
    ~Music() { StaticData::state.musicOn = false; }
    [[nodiscard]] eng::RecordingAudioBackend& rec() { return *t.engine.audio().recording(); }
    // Names and start times (relative to the wake) of every clip played.
    [[nodiscard]] std::vector<std::pair<std::string, double>> Plays() {
        std::vector<std::pair<std::string, double>> out;
        for (const auto& e : rec().plays())
            out.emplace_back(e.clip, e.time - woke);
        return out;
    }
};

void ExpectPlays(const std::vector<std::pair<std::string, double>>& got,
                 const std::vector<std::pair<std::string, double>>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first) << "play " << i;
        // A wait ends on the first frame at or after its time.
        EXPECT_NEAR(got[i].second, want[i].second, kFrame + 1e-6) << "play " << i;
    }
}

TEST(MusicManager, WakesWithItsOwnSourceAtItsVolumeNotRepeatingAndStartsTheMusic) {
    Music m;
    ASSERT_NE(m.mm->AS, nullptr);
    EXPECT_FLOAT_EQ(m.mm->AS->volume(), 0.5f);
    EXPECT_FALSE(m.mm->AS->loop());
    ExpectPlays(m.Plays(), {{"a", 0}});
    EXPECT_FLOAT_EQ(m.rec().plays()[0].volume, 0.5f);
    EXPECT_FALSE(m.rec().plays()[0].loop);
    EXPECT_EQ(m.mm->currentClip, 1);
}

TEST(MusicManager, CyclesThroughTheClipsWithASecondBetweenThem) {
    Music m;
    m.t.RunFor(8.5);
    // a (2 s), quiet, b at 3 (3 s), quiet, a at 7.
    ExpectPlays(m.Plays(), {{"a", 0}, {"b", 3}, {"a", 7}});
    EXPECT_TRUE(m.mm->AS->isPlaying());
    m.t.RunFor(1.0);
    EXPECT_FALSE(m.mm->AS->isPlaying()) << "the second of quiet after a clip";
    m.t.RunFor(1.0);
    ExpectPlays(m.Plays(), {{"a", 0}, {"b", 3}, {"a", 7}, {"b", 10}});
}

TEST(MusicManager, StartsSilentWithMusicOffAndBeginsWhenSwitchedOn) {
    Music m(false);
    m.t.RunFor(5.0);
    EXPECT_TRUE(m.rec().events().empty());
    m.mm->PlayMusic();
    EXPECT_TRUE(m.rec().events().empty()) << "PlayMusic obeys the switch";
    StaticData::state.musicOn = true;
    m.mm->PlayMusic();
    ASSERT_EQ(m.rec().plays().size(), 1u);
    EXPECT_EQ(m.rec().plays()[0].clip, "a");
}

TEST(MusicManager, StoppingAndRestartingPlaysTheNextClipAtOnceWithOneScheduleOnly) {
    Music m;
    m.t.RunFor(1.0);
    m.mm->StopMusic();
    EXPECT_FALSE(m.mm->AS->isPlaying());
    m.t.RunFor(5.0);
    // The schedule went with the stop: nothing more played.
    EXPECT_EQ(m.rec().plays().size(), 1u);

    m.mm->PlayMusic(); // at 6: the clip after the stopped one
    m.t.RunFor(1.0);
    m.mm->PlayMusic(); // at 7: cuts b, plays a; only this one's schedule counts
    m.t.RunFor(6.5);
    ExpectPlays(m.Plays(), {{"a", 0}, {"b", 6}, {"a", 7}, {"b", 10}});
}

TEST(MusicManager, ALaterCopyDestroysItselfAndTheMusicPlaysOnUninterrupted) {
    StaticData::state.musicOn = true;
    test::TestEngine t;
    t.engine.audio().Open(true, true);
    t.Load([] { AudioAssets::CreateMusicManager(); }, "Board");
    MusicManager* first = MusicManager::Instance();
    ASSERT_NE(first, nullptr);
    eng::GameObject* object = eng::Find("MusicManager");
    t.RunFor(2.0);
    t.engine.LoadSceneNow("Board");
    t.RunFor(2.0);
    EXPECT_EQ(eng::Find("MusicManager"), object);
    EXPECT_EQ(MusicManager::Instance(), first);
    const auto& rec = *t.engine.audio().recording();
    ASSERT_EQ(rec.events().size(), 1u) << "no stop, no second start";
    EXPECT_EQ(rec.events()[0].clip, "morning");
    EXPECT_TRUE(first->AS->isPlaying());
    StaticData::state.musicOn = false;
}

TEST(MusicManager, WithoutClipsOrASourceItStaysQuietInsteadOfFailing) {
    StaticData::state.musicOn = true;
    test::TestEngine t;
    t.engine.audio().Open(true, true);
    MusicManager* bare = nullptr;
    t.Load([&bare] { bare = &eng::CreateObject("MusicManager")->Add<MusicManager>(); }, "Board");
    bare->PlayMusic();
    bare->currentClip = 7;
    bare->StopMusic();
    t.RunFor(1.0);
    EXPECT_TRUE(t.engine.audio().recording()->events().empty());
    StaticData::state.musicOn = false;
}

} // namespace
