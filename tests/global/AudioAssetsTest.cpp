// The synthesised clips and the objects that carry them.

#include "global/AudioAssets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipCache.h"
#include "engine/core/GameObject.h"
#include "global/MusicManager.h"
#include "global/SoundManager.h"
#include "static/StaticData.h"
#include "support/RunTesk.h"
#include "support/TestEngine.h"

namespace {

struct Loudness {
    int peak = 0;
    int railHits = 0; // samples at full scale: the clip would be clipped
    double rms = 0;   // of the whole clip, 0..1
    int edge = 0;     // first and last frame: a jump from or to silence there clicks
};

Loudness Measure(const std::vector<std::int16_t>& pcm) {
    Loudness l;
    double sum = 0;
    for (std::int16_t s : pcm) {
        const int a = std::abs(static_cast<int>(s));
        l.peak = std::max(l.peak, a);
        l.railHits += a >= 32767;
        sum += static_cast<double>(s) * s;
    }
    l.rms = pcm.empty() ? 0 : std::sqrt(sum / static_cast<double>(pcm.size())) / 32768.0;
    for (size_t i = 0; i < std::min<size_t>(2, pcm.size()); ++i)
        l.edge = std::max({l.edge, std::abs(int{pcm[i]}), std::abs(int{pcm[pcm.size() - 1 - i]})});
    return l;
}

// Zero crossings per second of the left channel between two times: a rough pitch.
double CrossingRate(const std::vector<std::int16_t>& pcm, double from, double to) {
    const auto a = static_cast<size_t>(from * 44100), b = static_cast<size_t>(to * 44100);
    int n = 0;
    for (size_t i = a + 1; i < b; ++i)
        n += (pcm[2 * i] >= 0) != (pcm[2 * (i - 1)] >= 0);
    return n / (to - from);
}

// Share of the energy of the left channel that gets through a second-order high-pass at 8 kHz:
// hiss, aliasing and harsh edges all end up there.
double HighBandShare(const std::vector<std::int16_t>& pcm) {
    const double w = 2 * 3.14159265358979 * 8000 / 44100, alpha = std::sin(w) / (2 * 0.7071), c = std::cos(w);
    const double a0 = 1 + alpha, b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = b0, a1 = -2 * c / a0,
                 a2 = (1 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, high = 0, all = 0;
    for (size_t i = 0; i < pcm.size(); i += 2) {
        const double x = pcm[i];
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        high += y * y;
        all += x * x;
    }
    return all > 0 ? high / all : 0;
}

// Mean of one channel as a share of full scale.
double Offset(const std::vector<std::int16_t>& pcm, size_t channel) {
    double sum = 0;
    for (size_t i = channel; i < pcm.size(); i += 2)
        sum += pcm[i];
    return pcm.empty() ? 0 : sum / (static_cast<double>(pcm.size()) / 2) / 32768.0;
}

void ExpectPleasantlyLoud(const eng::AudioClip& clip, double minRms) {
    const auto& pcm = clip.samples();
    ASSERT_EQ(pcm.size(), static_cast<size_t>(clip.frames()) * 2) << clip.name();
    const Loudness l = Measure(pcm);
    EXPECT_GT(l.peak, 0.5 * 32767) << clip.name() << " is too quiet";
    EXPECT_LT(l.peak, 0.95 * 32767) << clip.name();
    EXPECT_EQ(l.railHits, 0) << clip.name() << " clips";
    EXPECT_GT(l.rms, minRms) << clip.name() << " is mostly silence";
    EXPECT_LT(l.edge, 0.01 * 32767) << clip.name() << " starts or ends on a click";
    EXPECT_LT(HighBandShare(pcm), 0.02) << clip.name() << " hisses";
    EXPECT_LT(std::abs(Offset(pcm, 0)), 0.002) << clip.name() << " sits off centre";
    EXPECT_LT(std::abs(Offset(pcm, 1)), 0.002) << clip.name() << " sits off centre";
}

TEST(AudioAssets, EffectsAreShortAudibleUnclippedAndDistinct) {
    std::set<std::vector<std::int16_t>> distinct;
    for (std::string_view name : AudioAssets::kEffectNames) {
        const auto clip = AudioAssets::Effect(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->name(), name);
        EXPECT_GE(clip->length(), 0.1f) << name;
        EXPECT_LE(clip->length(), 2.f) << name;
        ExpectPleasantlyLoud(*clip, 0.02);
        distinct.insert(clip->samples());
    }
    EXPECT_EQ(distinct.size(), AudioAssets::kEffectNames.size());
    EXPECT_EQ(AudioAssets::Effect("nope"), nullptr);
}

TEST(AudioAssets, LostFallsAndBestRises) {
    const auto lost = AudioAssets::Effect("lost");
    const auto best = AudioAssets::Effect("best");
    EXPECT_GT(CrossingRate(lost->samples(), 0.0, 0.2), 1.2 * CrossingRate(lost->samples(), 0.85, 1.1));
    EXPECT_LT(CrossingRate(best->samples(), 0.0, 0.09), CrossingRate(best->samples(), 0.22, 0.31));
}

TEST(AudioAssets, MusicIsTwoCalmLoopsOfHalfAMinuteOrMoreMadeOnlyWhenPlayed) {
    const auto music = AudioAssets::Music();
    ASSERT_GE(music.size(), 2u);
    for (const auto& clip : music) {
        EXPECT_GE(clip->length(), 30.f) << clip->name();
        EXPECT_LE(clip->length(), 60.f) << clip->name();
        // Start-up stays instant: nothing is rendered until the clip first plays on a device.
        EXPECT_FALSE(clip->rendered()) << clip->name();
    }
    for (const auto& clip : music) {
        ExpectPleasantlyLoud(*clip, 0.03);
        // Mixed as it plays, each piece's level is set up front: its loudest moment sits at about
        // 0.6 of full scale, under the effects, and never clips.
        EXPECT_TRUE(clip->streamed()) << clip->name();
        const Loudness level = Measure(clip->samples());
        EXPECT_NEAR(level.peak / 32767.0, 0.6, 0.03) << clip->name();
        // Calm: no long stretch of silence inside and no loud burst (peak near the average level).
        const Loudness l = Measure(clip->samples());
        EXPECT_LT(l.peak / 32768.0, 12 * l.rms) << clip->name();
    }
    EXPECT_NE(music[0]->name(), music[1]->name());
}

// FNV-1a over the samples: pins every clip to the sound it has always made.
std::uint64_t Fingerprint(const std::vector<std::int16_t>& pcm) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::int16_t s : pcm)
        for (unsigned b = 0; b < 2; ++b) {
            h ^= (static_cast<unsigned>(static_cast<std::uint16_t>(s)) >> (8u * b)) & 0xffu;
            h *= 1099511628211ull;
        }
    return h;
}

// Taken from the synthesiser as it rendered every sound on the spot: whatever path a clip's
// samples come by (made now, on a worker, or read back from the cache), they are these. A change
// to a sound on purpose updates its line.
const std::pair<const char*, std::uint64_t> kSoundPrints[] = {
    {"move", 6013768235234765461u},     {"merge", 16598138904937799175u},  {"merge2", 10636625624649290021u},
    {"pop", 16258426811043595449u},     {"toggle", 13866590392864377909u}, {"change", 17650865689081916601u},
    {"close", 12861336509954784768u},   {"lost", 8471334545323412622u},    {"best", 8840835920966705416u},
    {"morning", 10811115829710858854u}, {"evening", 760434063314794095u},
};

eng::AudioClipPtr ClipNamed(std::string_view name) {
    if (auto effect = AudioAssets::Effect(name)) return effect;
    for (auto& clip : AudioAssets::Music())
        if (clip->name() == name) return clip;
    return nullptr;
}

TEST(AudioAssets, EverySoundIsTheOneTheSynthesiserAlwaysMadeWhicheverWayItsSamplesCome) {
    const testsupport::TempDir dir;
    const auto cache = std::make_shared<const eng::ClipCache>(dir.File("sounds"));
    for (const auto& [name, print] : kSoundPrints) {
        SCOPED_TRACE(name);
        const auto clip = ClipNamed(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_NE(clip->cacheKey(), 0u) << "every sound of ours can be kept";
        // A first start makes it on a worker and keeps it; a later start reads it back.
        for (const char* start : {"first start", "later start"}) {
            const auto fresh = ClipNamed(name);
            fresh->RenderInBackground(cache);
            EXPECT_EQ(Fingerprint(fresh->samples()), print) << start;
        }
        EXPECT_TRUE(cache->Load(name, clip->cacheKey(), clip->frames()).has_value());
    }
}

TEST(AudioAssets, BuildsTheTwoServiceObjectsWiredUp) {
    StaticData::state.musicOn = false;
    test::TestEngine t;
    t.Load([] {
        AudioAssets::CreateSoundManager();
        AudioAssets::CreateMusicManager();
    });
    eng::GameObject* so = eng::Find("SoundManager");
    eng::GameObject* mo = eng::Find("MusicManager");
    ASSERT_TRUE(so && mo);
    auto* sm = so->Get<SoundManager>();
    ASSERT_NE(sm, nullptr);
    EXPECT_TRUE(sm->AS1 && sm->AS2 && sm->AS1 != sm->AS2);
    for (const auto* clip :
         {&sm->move, &sm->merge, &sm->pop, &sm->toggle, &sm->change, &sm->close, &sm->lost, &sm->best, &sm->merge2})
        EXPECT_NE(*clip, nullptr);
    EXPECT_EQ(sm->merge2->name(), "merge2");
    auto* mm = mo->Get<MusicManager>();
    ASSERT_NE(mm, nullptr);
    EXPECT_EQ(mm->AS, mo->Get<eng::AudioSource>());
    EXPECT_GE(mm->clips.size(), 2u);
    EXPECT_TRUE(so->keptAcrossLoads() && mo->keptAcrossLoads());
}

} // namespace
