// The synthesiser behind the game's sounds.

#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/SynthStream.h"

namespace {

using eng::Synth;

int Peak(const std::vector<std::int16_t>& pcm) {
    int p = 0;
    for (std::int16_t s : pcm)
        p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
}

TEST(Synth, EnvelopeRisesDecaysHoldsAndReleases) {
    const Synth::Envelope e{0.1f, 0.2f, 0.5f, 0.4f};
    struct Case {
        float t, held, level;
    };
    const Case cases[] = {
        {-0.1f, 1.f, 0.f},
        {0.f, 1.f, 0.f},
        {0.05f, 1.f, 0.5f},
        {0.1f, 1.f, 1.f},
        {0.2f, 1.f, 0.75f},
        {0.6f, 1.f, 0.5f},
        {1.2f, 1.f, 0.125f},
        {1.4f, 1.f, 0.f},
        {5.f, 1.f, 0.f},
        // Released during the attack: the release starts from where the attack had got to.
        {0.05f, 0.05f, 0.5f},
        {0.25f, 0.05f, 0.125f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Synth::Level(e, c.t, c.held), c.level, 1e-5) << "t=" << c.t << " held=" << c.held;
}

TEST(Synth, NoteHasItsPitchPanAndPlaceInTime) {
    Synth s(1.f);
    Synth::Voice v;
    v.envelope = {0.01f, 0.f, 1.f, 0.01f};
    s.Note(0.25f, 0.5f, 440.f, v, 1.f, -1.f);
    const auto pcm = s.ToPcm(0.5f);
    ASSERT_EQ(pcm.size(), 44100u * 2);
    int crossings = 0, rightPeak = 0, before = 0, after = 0;
    for (size_t i = 1; i < pcm.size() / 2; ++i) {
        if ((pcm[2 * i] >= 0) != (pcm[2 * (i - 1)] >= 0)) ++crossings;
        rightPeak = std::max(rightPeak, std::abs(static_cast<int>(pcm[2 * i + 1])));
        if (i < 44100 / 4) before = std::max(before, std::abs(static_cast<int>(pcm[2 * i])));
        if (i > 44100 * 8 / 10) after = std::max(after, std::abs(static_cast<int>(pcm[2 * i])));
    }
    // 440 Hz sounding for 0.51 s (held plus release): two crossings a cycle.
    EXPECT_NEAR(crossings, 449, 4);
    EXPECT_LT(rightPeak, 2) << "panned hard left";
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 0);
    EXPECT_NEAR(Peak(pcm), 0.5 * 32767, 2);
}

TEST(Synth, GlideMovesThePitch) {
    Synth s(1.f);
    Synth::Voice v;
    v.envelope = {0.001f, 0.f, 1.f, 0.001f};
    s.Note(0.f, 0.99f, 200.f, v, 1.f, 0.f, 800.f);
    const auto pcm = s.ToPcm(0.8f);
    auto crossings = [&](size_t from, size_t to) {
        int n = 0;
        for (size_t i = from + 1; i < to; ++i)
            n += (pcm[2 * i] >= 0) != (pcm[2 * (i - 1)] >= 0);
        return n;
    };
    EXPECT_GT(crossings(33075, 44100), 2 * crossings(0, 11025));
}

TEST(Synth, SilenceStaysSilentAndEveryWaveStaysFiniteEvenWhenRinging) {
    EXPECT_EQ(Peak(Synth(0.5f).ToPcm(0.8f)), 0);
    for (auto wave :
         {Synth::Wave::Sine, Synth::Wave::Triangle, Synth::Wave::Saw, Synth::Wave::Square, Synth::Wave::Noise}) {
        for (auto filter : {Synth::Filter::LowPass, Synth::Filter::BandPass}) {
            Synth s(0.5f, 3);
            Synth::Voice v;
            v.wave = wave;
            v.filter = filter;
            v.cutoff = 20000.f; // beyond what the filter takes: it must clamp, not blow up
            v.cutoffEnd = 20.f;
            v.resonance = 5.f;
            v.detune = 12.f;
            v.octaveUp = 0.5f;
            s.Note(0.f, 0.3f, 8000.f, v, 1.f);
            const auto pcm = s.ToPcm(0.8f);
            const int peak = Peak(pcm);
            EXPECT_NEAR(peak, 0.8 * 32767, 2) << "wave " << static_cast<int>(wave);
            EXPECT_EQ(pcm[pcm.size() - 1], 0) << "a clip ends on silence, not a click";
        }
    }
}

TEST(Synth, EchoRepeatsTheSoundAfterItsDelay) {
    Synth s(1.f);
    Synth::Voice v;
    v.envelope = {0.001f, 0.f, 1.f, 0.001f};
    s.Note(0.f, 0.1f, 500.f, v, 1.f);
    s.Echo(0.5f, 0.f, 0.5f);
    const auto pcm = s.ToPcm(1.f);
    int quiet = 0, echo = 0;
    for (size_t i = 44100 * 3 / 10; i < 44100 * 45 / 100; ++i)
        quiet = std::max(quiet, std::abs(int{pcm[2 * i]}));
    for (size_t i = 44100 / 2; i < 44100 * 6 / 10; ++i)
        echo = std::max(echo, std::abs(int{pcm[2 * i]}));
    EXPECT_EQ(quiet, 0);
    EXPECT_GT(echo, 32767 / 4);
}

// Two overlapping notes, a noise swish and two echoes, one over the other: every kind of state a
// stream carries from one stretch to the next.
Synth Layered(float seconds) {
    Synth s(seconds, 5);
    Synth::Voice pad;
    pad.wave = Synth::Wave::Saw;
    pad.detune = 9.f;
    pad.filter = Synth::Filter::LowPass;
    pad.cutoff = 900.f;
    pad.vibratoHz = 0.3f;
    pad.vibratoCents = 5.f;
    s.Note(0.f, 1.2f, 220.f, pad, 0.3f, -0.4f);
    s.Note(0.7f, 1.f, 330.f, pad, 0.3f, 0.4f);
    Synth::Voice swish;
    swish.wave = Synth::Wave::Noise;
    swish.filter = Synth::Filter::BandPass;
    s.Note(0.4f, 0.3f, 1.f, swish, 0.2f);
    s.Echo(0.25f, 0.35f, 0.3f);
    s.Note(1.5f, 0.4f, 660.f, Synth::Voice{}, 0.2f);
    s.Echo(0.1f, 0.2f, 0.2f);
    return s;
}

std::vector<std::int16_t> Streamed(const std::shared_ptr<const Synth>& score, int from, int count) {
    eng::SynthStream stream(score, 0.6f);
    std::vector<std::int16_t> pcm(static_cast<size_t>(count) * 2);
    stream.Render(from, count, pcm.data());
    return pcm;
}

TEST(SynthStream, AnyStretchIsTheSameWhereverMixingStarted) {
    const auto score = std::make_shared<const Synth>(Layered(3.f));
    const int n = score->frames();
    const std::vector<std::int16_t> whole = Streamed(score, 0, n);
    // Mixed a block at a time, as a piece is made while it plays.
    {
        eng::SynthStream stream(score, 0.6f);
        std::vector<std::int16_t> pieces(whole.size());
        for (int at = 0; at < n; at += 1000)
            stream.Render(at, std::min(1000, n - at), pieces.data() + static_cast<size_t>(at) * 2);
        EXPECT_EQ(pieces, whole);
    }
    // Carried on from a part kept earlier: inside notes, inside the echoes, near the end.
    for (const int from : {1, 4096, 30000, 44100 * 2 + 17, n - 300}) {
        SCOPED_TRACE(from);
        const auto part = Streamed(score, from, n - from);
        EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + static_cast<std::ptrdiff_t>(from) * 2));
    }
    EXPECT_EQ(whole[whole.size() - 1], 0) << "a piece ends on silence, not a click";
}

TEST(SynthStream, SoundsLikeTheWholeMixAtTheGainThatGivesItsPeak) {
    // The stream's echo stops once it is below hearing and its noise is drawn per note; the rest
    // is the same mixing, so at the gain that gives the whole mix's peak the two are one sound.
    Synth s(2.f, 5);
    Synth::Voice pad;
    pad.wave = Synth::Wave::Triangle;
    s.Note(0.f, 1.f, 220.f, pad, 0.3f, -0.4f);
    s.Note(0.5f, 1.f, 330.f, pad, 0.3f, 0.4f);
    s.Echo(0.25f, 0.35f, 0.3f);
    const auto whole = s.ToPcm(0.5f);
    const auto score = std::make_shared<const Synth>(s);
    // The gain: 0.5 of full scale over the loudest sample of the mix (read off a stream at 0.6).
    const double loudest = Peak(Streamed(score, 0, score->frames())) / (0.6 * 32767.0);
    eng::SynthStream stream(score, static_cast<float>(0.5 / loudest));
    std::vector<std::int16_t> pcm(whole.size());
    stream.Render(0, score->frames(), pcm.data());
    int worst = 0;
    for (size_t i = 0; i < pcm.size(); ++i)
        worst = std::max(worst, std::abs(pcm[i] - whole[i]));
    EXPECT_LE(worst, 8) << "of a peak of " << Peak(whole);
}

} // namespace
