// The audio device, its backends and the AudioSource component.

#include "engine/audio/Audio.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/audio/Synth.h"
#include "engine/core/GameObject.h"
#include "support/RunTesk.h"
#include "support/ScopedEnv.h"
#include "support/TestEngine.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

// A clip of `seconds` whose samples are a quiet tone; counts how often it was rendered.
std::shared_ptr<eng::AudioClip> Tone(const std::string& name, float seconds, int* renders = nullptr) {
    return std::make_shared<eng::AudioClip>(name, seconds, [seconds, renders] {
        if (renders) ++*renders;
        std::vector<std::int16_t> pcm(static_cast<size_t>(eng::AudioClip::FramesFor(seconds)) * 2);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<std::int16_t>((i / 2) % 100 < 50 ? 300 : -300);
        return pcm;
    });
}

// A headless engine whose audio records, with one object carrying two sources.
struct Recorded {
    test::TestEngine t;
    eng::GameObject* obj = nullptr;
    eng::AudioSource* a = nullptr;
    eng::AudioSource* b = nullptr;
    Recorded() {
        t.engine.audio().Open(true, true);
        t.Load([this] {
            obj = eng::CreateObject("Speaker");
            a = &obj->Add<eng::AudioSource>();
            b = &obj->Add<eng::AudioSource>();
        });
    }
    [[nodiscard]] eng::RecordingAudioBackend& rec() { return *t.engine.audio().recording(); }
};

TEST(Audio, PicksTheBackendFromHeadlessTheRecordingRequestAndTheEnvironment) {
    struct Case {
        bool headless;
        bool recording;
        const char* env;
        std::string expected;
    };
    const Case cases[] = {
        {true, false, nullptr, "silent"},   {true, true, nullptr, "recording"}, {true, false, "recording", "recording"},
        {false, false, "silent", "silent"}, {true, false, "bogus", "silent"},
    };
    for (const Case& c : cases) {
        const test::ScopedEnv env("TESK_AUDIO", c.env ? std::optional<std::string>(c.env) : std::nullopt);
        eng::Audio audio;
        EXPECT_TRUE(audio.Open(c.headless, c.recording));
        EXPECT_EQ(audio.backendName(), c.expected) << "headless=" << c.headless << " env=" << (c.env ? c.env : "");
        EXPECT_EQ(audio.recording() != nullptr, c.expected == "recording");
        audio.Close();
        EXPECT_FALSE(audio.isOpen());
        EXPECT_STREQ(audio.backendName(), "closed");
    }
}

TEST(AudioSource, PlayRecordsClipVolumeChannelLoopAndGameTime) {
    Recorded r;
    auto clip = Tone("merge", 0.25f);
    r.a->SetClip(clip);
    r.a->SetVolume(0.6f);
    r.b->SetClip(Tone("music", 2.f));
    r.b->SetLoop(true);
    r.t.Frames(3);
    r.a->Play();
    r.b->Play();

    const auto plays = r.rec().plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].clip, "merge");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.6f);
    EXPECT_FALSE(plays[0].loop);
    EXPECT_NEAR(plays[0].time, r.t.engine.time(), 1e-9);
    EXPECT_TRUE(plays[1].loop);
    // One channel each.
    EXPECT_EQ(plays[0].channel, r.a->channel());
    EXPECT_EQ(plays[1].channel, r.b->channel());
    EXPECT_NE(r.a->channel(), r.b->channel());
    // Headless runs never make samples.
    EXPECT_FALSE(clip->rendered());
}

TEST(AudioSource, PlaysForTheClipLengthByGameTimeUnlessItLoops) {
    Recorded r;
    r.a->SetClip(Tone("short", 0.5f));
    r.b->SetClip(Tone("loop", 0.5f));
    r.b->SetLoop(true);
    r.a->Play();
    r.b->Play();
    r.t.RunFor(0.5 - 2 * kFrame);
    EXPECT_TRUE(r.a->isPlaying());
    r.t.RunFor(3 * kFrame);
    EXPECT_FALSE(r.a->isPlaying());
    r.t.RunFor(5.0);
    EXPECT_TRUE(r.b->isPlaying());
    r.b->Stop();
    EXPECT_FALSE(r.b->isPlaying());
    EXPECT_EQ(r.rec().events().back().kind, eng::AudioEvent::Kind::Stop);
    EXPECT_EQ(r.rec().events().back().clip, "loop");
}

TEST(AudioSource, PlayCutsWhatTheSourcePlayedAndStartsAgainFromTheBeginning) {
    Recorded r;
    r.a->SetClip(Tone("one", 1.f));
    r.a->Play();
    r.t.RunFor(0.8);
    r.a->SetClip(Tone("two", 1.f));
    r.a->Play();
    r.t.RunFor(0.5);
    // "one" would have ended by now; "two" started 0.5 s ago and still plays.
    EXPECT_TRUE(r.a->isPlaying());
    EXPECT_EQ(r.rec().plays(r.a->channel()).back().clip, "two");
}

TEST(AudioSource, WithoutAClipOrADevicePlaysNothing) {
    Recorded r;
    r.a->Play();
    EXPECT_TRUE(r.rec().events().empty());
    EXPECT_FALSE(r.a->isPlaying());

    r.a->SetClip(Tone("x", 1.f));
    r.t.engine.audio().Close();
    r.a->Play();
    EXPECT_FALSE(r.a->isPlaying());
    r.a->Stop(); // harmless with no device
}

TEST(AudioSource, TakesAFreshChannelWhenTheDeviceIsReopened) {
    Recorded r;
    r.a->SetClip(Tone("x", 1.f));
    r.a->Play();
    ASSERT_TRUE(r.a->isPlaying());
    r.t.engine.audio().Open(true, true);
    // The old device went with what it played.
    EXPECT_FALSE(r.a->isPlaying());
    r.a->Play();
    EXPECT_TRUE(r.a->isPlaying());
    ASSERT_EQ(r.rec().plays().size(), 1u);
    EXPECT_EQ(r.rec().channelsInUse(), 1);
}

// A player who turns off both sound and music has no device held; turning one on takes it again,
// and the sources play on whichever backend is in place. Only the real device is ever let go.
TEST(Audio, LetsTheRealDeviceGoWhileNothingMaySoundAndTakesItAgain) {
    const testsupport::TempDir cache;
    const test::ScopedEnv cacheHome("XDG_CACHE_HOME", cache.path.string());
    const test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Recorded r;
    eng::Audio& audio = r.t.engine.audio();
    audio.Open(false);
    if (std::string_view(audio.backendName()) != "mixer") GTEST_SKIP() << "SDL's dummy audio driver did not open";
    r.a->SetClip(Tone("blip", 0.5f));
    r.a->Play();
    ASSERT_TRUE(r.a->isPlaying());

    audio.SetDeviceWanted(false);
    EXPECT_STREQ(audio.backendName(), "silent");
    EXPECT_FALSE(r.a->isPlaying()) << "what played went with the device";
    r.a->Play();
    EXPECT_TRUE(r.a->isPlaying()) << "lengths still run by the game's clock";
    audio.SetDeviceWanted(false);
    EXPECT_STREQ(audio.backendName(), "silent");

    audio.SetDeviceWanted(true);
    EXPECT_STREQ(audio.backendName(), "mixer");
    r.a->Play();
    EXPECT_TRUE(r.a->isPlaying());
    audio.SetDeviceWanted(true);
    EXPECT_STREQ(audio.backendName(), "mixer");

    // Tests and headless runs keep their backend whatever the switches say.
    for (const bool recording : {true, false}) {
        audio.Open(true, recording);
        const std::string before = audio.backendName();
        audio.SetDeviceWanted(false);
        audio.SetDeviceWanted(true);
        EXPECT_EQ(audio.backendName(), before);
    }
}

TEST(AudioSource, GivesItsChannelBackWhenItsObjectIsDestroyed) {
    Recorded r;
    r.a->SetClip(Tone("x", 1.f));
    r.b->SetClip(Tone("y", 1.f));
    r.a->Play();
    r.b->Play();
    EXPECT_EQ(r.rec().channelsInUse(), 2);
    eng::Destroy(r.obj);
    r.t.Frames(1);
    EXPECT_EQ(r.rec().channelsInUse(), 0);
    // The channels were stopped on the way out.
    EXPECT_EQ(r.rec().events().back().kind, eng::AudioEvent::Kind::Stop);
}

TEST(AudioSource, VolumeIsClampedAndAppliesToWhatPlays) {
    Recorded r;
    r.a->SetClip(Tone("x", 1.f));
    r.a->SetVolume(1.7f);
    EXPECT_FLOAT_EQ(r.a->volume(), 1.f);
    r.a->Play();
    r.a->SetVolume(-2.f);
    EXPECT_FLOAT_EQ(r.a->volume(), 0.f);
    EXPECT_FLOAT_EQ(r.rec().volumeOf(r.a->channel()), 0.f);
}

TEST(AudioClip, MakesItsSamplesOnceOnFirstUseAndKeepsThePromisedLength) {
    int renders = 0;
    auto clip = Tone("t", 0.3f, &renders);
    EXPECT_FALSE(clip->rendered());
    EXPECT_EQ(renders, 0);
    EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(eng::AudioClip::FramesFor(0.3f)) / 44100.f);
    EXPECT_EQ(clip->samples().size(), static_cast<size_t>(clip->frames()) * 2);
    (void)clip->samples();
    EXPECT_EQ(renders, 1);

    // A recipe that makes too little is padded with silence, too much is cut.
    eng::AudioClip shortRecipe("s", 0.1f, [] { return std::vector<std::int16_t>(10, 7); });
    EXPECT_EQ(shortRecipe.samples().size(), static_cast<size_t>(shortRecipe.frames()) * 2);
    EXPECT_EQ(shortRecipe.samples().back(), 0);
    eng::AudioClip longRecipe("l", 0.01f, [] { return std::vector<std::int16_t>(100000, 7); });
    EXPECT_EQ(longRecipe.samples().size(), static_cast<size_t>(longRecipe.frames()) * 2);
}

TEST(AudioClip, RendersInTheBackgroundToTheSameSamples) {
    int renders = 0;
    auto a = Tone("a", 0.2f, &renders);
    auto b = Tone("b", 0.2f);
    a->RenderInBackground();
    a->RenderInBackground(); // a second request does not render again
    EXPECT_EQ(a->samples(), b->samples());
    EXPECT_TRUE(a->ready());
    EXPECT_EQ(renders, 1);
}

// SDL2_mixer really mixing, on SDL's dummy driver so that no test makes a sound.
TEST(MixerAudioBackend, PlaysShortClipsAtOnceAndLongOnesOnceTheirSamplesAreMade) {
    const test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto mixer = eng::MixerAudioBackend::Open();
    if (!mixer) GTEST_SKIP() << "no audio driver at all, not even SDL's dummy one";
    const int ch1 = mixer->AcquireChannel();
    const int ch2 = mixer->AcquireChannel();
    EXPECT_NE(ch1, ch2);

    auto blip = Tone("blip", 0.5f);
    mixer->Play(ch1, blip, 0.f, false);
    EXPECT_TRUE(blip->rendered());
    EXPECT_TRUE(mixer->IsPlaying(ch1));

    auto music = Tone("music", 20.f);
    mixer->Play(ch2, music, 0.f, true);
    // Not made yet: it counts as playing while a worker makes it, and starts at the next Update
    // after it is ready.
    EXPECT_TRUE(mixer->IsPlaying(ch2));
    (void)music->samples(); // waits for the worker
    mixer->Update();
    EXPECT_TRUE(mixer->IsPlaying(ch2));
    mixer->Stop(ch2);
    EXPECT_FALSE(mixer->IsPlaying(ch2));

    // A stop while the samples are still being made cancels the start.
    auto other = Tone("other", 20.f);
    mixer->Play(ch2, other, 0.f, false);
    mixer->Stop(ch2);
    (void)other->samples();
    mixer->Update();
    EXPECT_FALSE(mixer->IsPlaying(ch2));
    mixer->ReleaseChannel(ch1);
    mixer->ReleaseChannel(ch2);
    EXPECT_EQ(mixer->channelsInUse(), 0);
}

// What the device mixed, as it left the mixer.
struct Heard {
    std::mutex mutex;
    std::vector<std::int16_t> samples;
    static void Take(void* self, Uint8* stream, int bytes) {
        auto& h = *static_cast<Heard*>(self);
        const std::lock_guard lock(h.mutex);
        const auto* s = reinterpret_cast<const std::int16_t*>(stream);
        h.samples.insert(h.samples.end(), s, s + bytes / 2);
    }
};

TEST(MixerAudioBackend, AStreamedPieceStartsOnceItsFirstSecondIsMadeAndIsHeardWholeFromItsFirstFrame) {
    const test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto mixer = eng::MixerAudioBackend::Open();
    if (!mixer) GTEST_SKIP() << "no audio driver at all, not even SDL's dummy one";
    eng::Synth score(20.f, 4);
    eng::Synth::Voice v;
    v.envelope = {0.2f, 0.5f, 0.6f, 0.5f};
    for (int i = 0; i < 20; ++i)
        score.Note(static_cast<float>(i), 0.8f, 220.f + 20.f * static_cast<float>(i), v, 0.3f);
    score.Echo(0.3f, 0.3f, 0.2f);
    const auto piece = eng::AudioClip::Streamed("piece", score, 0.5f);
    const int ch = mixer->AcquireChannel();
    Heard heard;
    Mix_SetPostMix(&Heard::Take, &heard);
    mixer->Play(ch, piece, 1.f, false);
    EXPECT_TRUE(mixer->IsPlaying(ch));
    for (int i = 0; i < 2000 && mixer->waiting(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mixer->Update();
    }
    ASSERT_FALSE(mixer->waiting()) << "playing once its first second is made";
    EXPECT_LT(piece->framesMade(), piece->frames()) << "and long before the whole is";
    EXPECT_TRUE(mixer->IsPlaying(ch));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Mix_SetPostMix(nullptr, nullptr);
    mixer->Stop(ch);
    EXPECT_FALSE(mixer->IsPlaying(ch));

    // Silence until the play began, then the piece sample for sample.
    const std::vector<std::int16_t>& made = piece->samples();
    const auto first = [](const std::vector<std::int16_t>& pcm) {
        return static_cast<size_t>(std::find_if(pcm.begin(), pcm.end(), [](std::int16_t s) { return s != 0; }) -
                                   pcm.begin());
    };
    const size_t start = first(heard.samples) - first(made);
    ASSERT_LT(first(heard.samples), heard.samples.size()) << "nothing was heard";
    const size_t span = std::min<size_t>(heard.samples.size() - start, 44100 / 4 * 2);
    ASSERT_GT(span, 44100 / 10 * 2u);
    EXPECT_TRUE(std::equal(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(span),
                           heard.samples.begin() + static_cast<std::ptrdiff_t>(start)));
    mixer->ReleaseChannel(ch);
}

} // namespace

namespace {

// The game opens no sound device only where nothing at all could sound.
TEST(MixerAudioBackend, NoDeviceIsOpenedOnlyWhereNothingCouldSound) {
    const std::string card = " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n";
    const struct {
        eng::SoundPlaces places;
        bool silent;
    } cases[] = {
        {{"", false, false, false}, true},                        // no ALSA at all
        {{"--- no soundcards ---\n", false, false, false}, true}, // ALSA without a card
        {{card, false, false, false}, false},                     // a card
        {{"", true, false, false}, false},                        // PULSE_SERVER names a server
        {{"--- no soundcards ---\n", false, true, false}, false}, // a PipeWire or Pulse socket
        {{"", false, false, true}, false},                        // SDL_AUDIODRIVER chosen by hand
    };
    for (const auto& c : cases)
        EXPECT_EQ(eng::NothingCanSound(c.places), c.silent)
            << c.places.alsaCards << c.places.pulseServerSet << c.places.serverSocket << c.places.driverChosen;
}

} // namespace
