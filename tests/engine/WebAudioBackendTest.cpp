// The page's sound backend over a stand-in for the browser's Web Audio: what it schedules, when,
// and what it answers about its channels.

#include "engine/audio/WebAudioBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include "engine/audio/WebAudioOutput.h"

namespace {

constexpr double kRate = eng::AudioClip::kSampleRate;

// The browser's side as the tests see it: a context made when the test says, its clock, and every
// call kept. The backend's own clock is `time` too, the context's runs `contextOffset` behind it.
struct Browser {
    double time = 100;
    double contextOffset = 100;
    bool made = false;
    bool streams = false; // plays a stream from our memory by itself
    bool ticking = false;
    int buffersMade = 0;
    std::function<void()> ready, tick;
    std::function<void(int)> released;
    struct Piece {
        int channel;
        const std::int16_t* pcm;
        int frames;
        double when;
    };
    struct Start {
        int channel;
        int buffer;
        double offset;
        bool loop;
    };
    struct Stream {
        int channel;
        int id;
        const std::int16_t* pcm;
        const std::atomic<int>* made;
        int frames;
        int from;
        double when;
        bool loop;
    };
    std::vector<Piece> pieces;
    std::vector<Stream> streamed;
    std::vector<Start> starts;
    std::vector<int> stops;
    std::map<int, float> gains;
    [[nodiscard]] double contextTime() const { return time - contextOffset; }
    void MakeContext() {
        made = true;
        if (ready) ready();
    }
    // Time passes; the timer fires every two seconds of it while it is wanted.
    void Run(double seconds) {
        const double end = time + seconds;
        while (time + 2 <= end) {
            time += 2;
            if (ticking && tick) tick();
        }
        time = end;
    }
};

class FakeOutput : public eng::WebAudioOutput {
public:
    explicit FakeOutput(Browser& b) : b_(b) {}
    void Listen(std::function<void()> ready, std::function<void()> tick, std::function<void(int)> released) override {
        b_.ready = std::move(ready);
        b_.tick = std::move(tick);
        b_.released = std::move(released);
    }
    [[nodiscard]] bool ready() const override { return b_.made; }
    [[nodiscard]] bool streams() const override { return b_.made && b_.streams; }
    [[nodiscard]] double Now() const override { return b_.contextTime(); }
    int MakeBuffer(const std::int16_t* /*pcm*/, int /*frames*/) override { return ++b_.buffersMade; }
    void FreeBuffer(int /*buffer*/) override {}
    void Play(int channel, int buffer, double offset, bool loop) override {
        b_.starts.push_back({channel, buffer, offset, loop});
    }
    void PlayPiece(int channel, const std::int16_t* pcm, int frames, double when) override {
        b_.pieces.push_back({channel, pcm, frames, when});
    }
    void PlayStream(int channel, int id, const std::int16_t* pcm, const std::atomic<int>* made, int frames, int from,
                    double when, bool loop) override {
        b_.streamed.push_back({channel, id, pcm, made, frames, from, when, loop});
    }
    void Stop(int channel) override { b_.stops.push_back(channel); }
    void SetGain(int channel, float gain) override { b_.gains[channel] = gain; }
    void WantTicks(bool want) override { b_.ticking = want; }

private:
    Browser& b_;
};

struct Web {
    Browser browser;
    eng::WebAudioBackend backend{std::make_unique<FakeOutput>(browser), [this] { return browser.time; }};
};

// A streamed clip of `seconds`, made whole here (its samples are silence: the tests follow where
// each piece points into them).
std::shared_ptr<const eng::AudioClip> Music(float seconds) {
    auto clip = eng::AudioClip::Streamed("music", eng::Synth(seconds), 1.f);
    (void)clip->samples();
    return clip;
}

std::shared_ptr<const eng::AudioClip> Effect(float seconds) {
    return std::make_shared<eng::AudioClip>("effect", seconds, [seconds] {
        return std::vector<std::int16_t>(static_cast<size_t>(eng::AudioClip::FramesFor(seconds)) * 2, 1);
    });
}

// Every piece on the channel follows the last without a gap or an overlap, in time and in the
// clip's samples; returns the frames they cover.
int CheckGapless(const Browser& b, const eng::AudioClip& clip, int channel, int firstFrame) {
    int frame = firstFrame;
    int covered = 0;
    double when = 0;
    bool first = true;
    for (const Browser::Piece& p : b.pieces) {
        if (p.channel != channel) continue;
        if (frame >= clip.frames()) frame -= clip.frames(); // the next pass of a loop
        EXPECT_EQ(p.pcm, clip.streamData() + static_cast<size_t>(frame) * 2) << "piece at " << p.when;
        if (!first) {
            EXPECT_NEAR(p.when, when, 1e-9) << "piece at frame " << frame;
        }
        EXPECT_LE(p.frames, eng::WebAudioBackend::kPieceFrames);
        first = false;
        when = p.when + p.frames / kRate;
        frame += p.frames;
        covered += p.frames;
    }
    return covered;
}

TEST(WebAudioBackend, StreamsTheMusicInGaplessPiecesAFewSecondsAheadThenLetsTheTimerGo) {
    Web w;
    w.browser.MakeContext();
    const auto music = Music(13.f);
    w.backend.Play(0, music, 0.5f, false);
    EXPECT_EQ(w.browser.gains[0], 0.5f);
    ASSERT_FALSE(w.browser.pieces.empty());
    EXPECT_NEAR(w.browser.pieces.front().when, w.browser.contextTime() + eng::WebAudioBackend::kLeadSeconds, 1e-9);
    EXPECT_TRUE(w.browser.ticking);
    // Never more than a few seconds of it with the browser at a time.
    for (int i = 0; i < 10; ++i) {
        const Browser::Piece& last = w.browser.pieces.back();
        EXPECT_LT(last.when, w.browser.contextTime() + eng::WebAudioBackend::kAheadSeconds);
        w.browser.Run(2);
    }
    EXPECT_EQ(CheckGapless(w.browser, *music, 0, 0), music->frames());
    EXPECT_FALSE(w.browser.ticking);
    // It plays until its last piece has: by the clock.
    w.browser.time = 100 + eng::WebAudioBackend::kLeadSeconds + music->frames() / kRate - 0.05;
    EXPECT_TRUE(w.backend.IsPlaying(0));
    w.browser.time += 0.1;
    EXPECT_FALSE(w.backend.IsPlaying(0));
}

TEST(WebAudioBackend, ALoopingStreamGoesOnFromItsFirstSampleAfterItsLast) {
    Web w;
    w.browser.MakeContext();
    const auto music = Music(5.f);
    w.backend.Play(1, music, 1.f, true);
    w.browser.Run(30);
    EXPECT_GT(CheckGapless(w.browser, *music, 1, 0), 5 * music->frames());
    EXPECT_TRUE(w.backend.IsPlaying(1));
    EXPECT_TRUE(w.browser.ticking);
    w.backend.Stop(1);
    EXPECT_EQ(w.browser.stops, std::vector<int>{1});
    EXPECT_FALSE(w.backend.IsPlaying(1));
    EXPECT_FALSE(w.browser.ticking);
}

TEST(WebAudioBackend, AStreamLeftBehindByTheClockCarriesOnFromNowLaterRatherThanSkipping) {
    Web w;
    w.browser.MakeContext();
    const auto music = Music(20.f);
    w.backend.Play(0, music, 1.f, false);
    const size_t before = w.browser.pieces.size();
    // The page slept: no tick for ten seconds, and the context's clock went past what was scheduled.
    w.browser.time += 10;
    w.browser.tick();
    ASSERT_GT(w.browser.pieces.size(), before);
    const Browser::Piece& last = w.browser.pieces[before - 1];
    const Browser::Piece& next = w.browser.pieces[before];
    EXPECT_NEAR(next.when, w.browser.contextTime() + eng::WebAudioBackend::kLeadSeconds, 1e-9);
    EXPECT_EQ(next.pcm, last.pcm + static_cast<size_t>(last.frames) * 2) << "no sample skipped";
    // It ends that much later too.
    w.browser.time = 100 + 20 + 1;
    EXPECT_TRUE(w.backend.IsPlaying(0));
    w.browser.time += 4;
    EXPECT_FALSE(w.backend.IsPlaying(0));
}

TEST(WebAudioBackend, BeforeTheContextMusicStartsWhereItWouldBeAndEffectsAreNotHeard) {
    Web w;
    const auto music = Music(13.f);
    const auto effect = Effect(0.5f);
    w.backend.Play(0, music, 0.8f, false);
    w.backend.Play(1, effect, 1.f, false);
    // Both play by the clock, as the desktop's device would have them.
    EXPECT_TRUE(w.backend.IsPlaying(0));
    EXPECT_TRUE(w.backend.IsPlaying(1));
    w.browser.time += 3;
    EXPECT_FALSE(w.backend.IsPlaying(1));
    w.browser.MakeContext();
    EXPECT_TRUE(w.browser.starts.empty());
    EXPECT_EQ(w.browser.gains[0], 0.8f);
    ASSERT_FALSE(w.browser.pieces.empty());
    EXPECT_EQ(w.browser.pieces.front().pcm, music->streamData() + 3 * eng::AudioClip::kSampleRate * 2);
    w.browser.Run(20);
    EXPECT_EQ(CheckGapless(w.browser, *music, 0, 3 * eng::AudioClip::kSampleRate), music->frames() - 3 * 44100);
    // Music whose time is over by the player's first touch is not started at all.
    Web late;
    late.backend.Play(0, music, 1.f, false);
    late.browser.time += 14;
    late.browser.MakeContext();
    EXPECT_TRUE(late.browser.pieces.empty());
    EXPECT_FALSE(late.backend.IsPlaying(0));
}

// Where the browser reads the music from our memory itself, the music goes out once, whole, with
// no pieces and no timer, and its clip outlives its stop until the browser lets it go.
TEST(WebAudioBackend, AStreamTheBrowserReadsItselfGoesOutOnceAndItsClipLastsUntilTheBrowserIsDone) {
    Web w;
    w.browser.streams = true;
    w.browser.MakeContext();
    auto music = Music(13.f);
    const std::weak_ptr<const eng::AudioClip> kept = music;
    w.backend.Play(0, music, 0.5f, true);
    w.browser.Run(30);
    ASSERT_EQ(w.browser.streamed.size(), 1u);
    const Browser::Stream& s = w.browser.streamed[0];
    EXPECT_EQ(s.pcm, music->streamData());
    EXPECT_EQ(s.made->load(), music->frames());
    EXPECT_EQ(s.frames, music->frames());
    EXPECT_EQ(s.from, 0);
    EXPECT_TRUE(s.loop);
    EXPECT_NEAR(s.when, w.browser.contextTime() - 30 + eng::WebAudioBackend::kLeadSeconds, 1e-9);
    EXPECT_EQ(w.browser.gains[0], 0.5f);
    EXPECT_TRUE(w.browser.pieces.empty());
    EXPECT_FALSE(w.browser.ticking);
    EXPECT_TRUE(w.backend.IsPlaying(0));

    // A new play on the channel stops the stream; its samples stay until the browser says so.
    const int id = s.id;
    w.backend.Play(0, Effect(0.2f), 1.f, false);
    EXPECT_EQ(w.browser.stops, std::vector<int>{0});
    music.reset();
    EXPECT_FALSE(kept.expired()) << "freed while the browser may still read it";
    w.browser.released(id + 1); // another stream's
    EXPECT_FALSE(kept.expired());
    w.browser.released(id);
    EXPECT_TRUE(kept.expired());
}

// Music asked for before the context starts, through the browser's own reader too, where it would
// be by now: a table of how far in, looping or not.
TEST(WebAudioBackend, AStreamTheBrowserReadsStartsWhereTheMusicWouldBeByNow) {
    const struct {
        double waited;
        bool loop;
        int from; // frame, or -1: not started
    } cases[] = {
        {3, false, 3 * 44100},
        {3, true, 3 * 44100},
        {16, true, 3 * 44100}, // 13 s clip: its second pass
        {14, false, -1},       // over by then
    };
    for (const auto& c : cases) {
        Web w;
        w.browser.streams = true;
        const auto music = Music(13.f);
        w.backend.Play(0, music, 1.f, c.loop);
        w.browser.time += c.waited;
        w.browser.MakeContext();
        SCOPED_TRACE(testing::Message() << c.waited << " s, loop " << c.loop);
        if (c.from < 0) {
            EXPECT_TRUE(w.browser.streamed.empty());
            continue;
        }
        ASSERT_EQ(w.browser.streamed.size(), 1u);
        EXPECT_EQ(w.browser.streamed[0].from, c.from);
        EXPECT_EQ(w.browser.streamed[0].loop, c.loop);
        EXPECT_TRUE(w.browser.pieces.empty());
    }
}

TEST(WebAudioBackend, EffectsPlayFromOneBufferEachThroughTheirChannelsGain) {
    Web w;
    w.browser.MakeContext();
    const auto effect = Effect(0.5f);
    w.backend.Play(2, effect, 0.3f, false);
    w.backend.Play(2, effect, 0.6f, false);
    // One buffer for both plays; the second cuts the first.
    EXPECT_EQ(w.browser.buffersMade, 1);
    ASSERT_EQ(w.browser.starts.size(), 2u);
    EXPECT_EQ(w.browser.starts[1].buffer, w.browser.starts[0].buffer);
    EXPECT_EQ(w.browser.stops, std::vector<int>{2});
    EXPECT_EQ(w.browser.gains[2], 0.6f);
    w.backend.SetVolume(2, 0.1f);
    EXPECT_EQ(w.browser.gains[2], 0.1f);
    EXPECT_TRUE(w.backend.IsPlaying(2));
    w.browser.time += 0.6;
    EXPECT_FALSE(w.backend.IsPlaying(2));
    // A looping effect plays until it is stopped.
    w.backend.Play(3, effect, 1.f, true);
    EXPECT_TRUE(w.browser.starts.back().loop);
    w.browser.time += 60;
    EXPECT_TRUE(w.backend.IsPlaying(3));
    w.backend.Stop(3);
    EXPECT_FALSE(w.backend.IsPlaying(3));
    EXPECT_FALSE(w.backend.IsPlaying(7)); // never used
}

TEST(WebAudioBackend, EffectsPreparedBeforeTheContextGetTheirBuffersAndGainsWhenItIsMade) {
    Web w;
    const int channel = w.backend.AcquireChannel();
    const auto made = Effect(0.5f);
    (void)made->samples();
    const auto unmade = Effect(0.3f);
    w.backend.Prepare(made);
    w.backend.Prepare(made); // twice: one buffer all the same
    w.backend.Prepare(unmade);
    w.backend.Prepare(Music(10)); // the music is streamed, never a buffer
    EXPECT_EQ(w.browser.buffersMade, 0);
    w.browser.MakeContext();
    // The made effect's buffer and the channel's gain are there before anything plays...
    EXPECT_EQ(w.browser.buffersMade, 1);
    EXPECT_EQ(w.browser.gains.count(channel), 1u);
    // ...so its first play makes nothing more.
    w.backend.Play(channel, made, 0.5f, false);
    EXPECT_EQ(w.browser.buffersMade, 1);
    ASSERT_EQ(w.browser.starts.size(), 1u);
    EXPECT_EQ(w.browser.starts[0].buffer, 1);
    // One still being made then gets its buffer at its first play, as any other clip.
    (void)unmade->samples();
    w.backend.Play(channel, unmade, 0.5f, false);
    EXPECT_EQ(w.browser.buffersMade, 2);
    // Once the context is there, a prepared effect's buffer is made at once.
    const auto later = Effect(0.2f);
    (void)later->samples();
    w.backend.Prepare(later);
    EXPECT_EQ(w.browser.buffersMade, 3);
}

} // namespace
