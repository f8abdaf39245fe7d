// The synthesiser behind the game's sounds.

#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

} // namespace
