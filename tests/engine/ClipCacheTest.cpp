// Rendered clips kept between runs: read back only when the file is whole and made by the same
// recipe; anything else is made again and replaced.

#include "engine/audio/ClipCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include "support/RunTesk.h"

namespace {

using eng::AudioClip;
using eng::ClipCache;
using eng::Synth;
using testsupport::ReadFile;
using testsupport::TempDir;

constexpr float kPeak = 0.8f;

// A short saw chime with an echo; every argument changes what it sounds like.
Synth Chime(float seconds = 0.3f, std::uint32_t seed = 3, float gain = 0.5f, float cutoff = 1500.f) {
    Synth s(seconds, seed);
    Synth::Voice v;
    v.wave = Synth::Wave::Saw;
    v.filter = Synth::Filter::LowPass;
    v.cutoff = cutoff;
    s.Note(0.f, 0.1f, 440.f, v, gain);
    v.wave = Synth::Wave::Noise;
    s.Note(0.05f, 0.05f, 1.f, v, 0.2f);
    s.Echo(0.05f, 0.3f, 0.2f);
    return s;
}

// The samples a fresh clip of the score gets through the worker and the cache.
std::vector<std::int16_t> ThroughCache(const Synth& score, const std::shared_ptr<const ClipCache>& cache) {
    const auto clip = std::make_shared<AudioClip>("chime", score, kPeak);
    clip->RenderInBackground(cache);
    return clip->samples();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(ClipCache, AClipMadeOnceIsReadBackUnchangedByTheNextClipOfTheSameRecipe) {
    const TempDir dir;
    const auto cache = std::make_shared<const ClipCache>(dir.File("sounds"));
    const Synth score = Chime();
    const auto made = score.ToPcm(kPeak);
    const std::uint64_t key = score.Fingerprint(kPeak);

    EXPECT_EQ(ThroughCache(score, cache), made);
    const auto kept = cache->Load("chime", key, score.frames());
    ASSERT_TRUE(kept.has_value()) << "the first render keeps its samples";
    EXPECT_EQ(*kept, made);

    // The next clip plays what the file holds rather than mixing again: mark the file and see.
    auto marked = made;
    marked[100] = static_cast<std::int16_t>(marked[100] + 1);
    ASSERT_TRUE(cache->Store("chime", key, marked));
    EXPECT_EQ(ThroughCache(score, cache), marked);
}

TEST(ClipCache, ADamagedOrForeignFileIsNeverPlayedButMadeAgainAndReplaced) {
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
    };
    const Damage damages[] = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"header only", [](std::string& b) { b.resize(40); }},
        {"cut short", [](std::string& b) { b.resize(b.size() - 2); }},
        {"longer", [](std::string& b) { b += "xx"; }},
        {"a sample changed", [](std::string& b) { b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x10); }},
        {"another magic", [](std::string& b) { b[0] = 'X'; }},
        {"another format version", [](std::string& b) { b[4] = static_cast<char>(b[4] + 1); }},
        {"another sample rate", [](std::string& b) { b[8] = static_cast<char>(b[8] + 1); }},
        {"another length", [](std::string& b) { b[16] = static_cast<char>(b[16] + 1); }},
        {"another key", [](std::string& b) { b[24] = static_cast<char>(b[24] ^ 1); }},
    };
    const Synth score = Chime();
    const auto made = score.ToPcm(kPeak);
    const std::uint64_t key = score.Fingerprint(kPeak);
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        const TempDir dir;
        const auto cache = std::make_shared<const ClipCache>(dir.File("sounds"));
        ASSERT_TRUE(cache->Store("chime", key, made));
        const std::string path = cache->PathOf("chime", key);
        std::string bytes = ReadFile(path);
        d.apply(bytes);
        WriteBytes(path, bytes);
        EXPECT_FALSE(cache->Load("chime", key, score.frames()).has_value());
        EXPECT_EQ(ThroughCache(score, cache), made);
        const auto mended = cache->Load("chime", key, score.frames());
        ASSERT_TRUE(mended.has_value()) << "the file is written again";
        EXPECT_EQ(*mended, made);
    }
}

TEST(ClipCache, AnyChangeToARecipeGivesAnotherKeyAndItsOlderFilesGo) {
    const std::uint64_t base = Chime().Fingerprint(kPeak);
    EXPECT_EQ(Chime().Fingerprint(kPeak), base) << "the same recipe, the same key";
    Synth echoed = Chime();
    echoed.Echo(0.1f, 0.2f, 0.1f);
    const std::uint64_t changed[] = {
        Chime(0.31f).Fingerprint(kPeak),
        Chime(0.3f, 4).Fingerprint(kPeak),
        Chime(0.3f, 3, 0.51f).Fingerprint(kPeak),
        Chime(0.3f, 3, 0.5f, 1400.f).Fingerprint(kPeak),
        echoed.Fingerprint(kPeak),
        Chime().Fingerprint(0.7f),
    };
    for (std::uint64_t k : changed)
        EXPECT_NE(k, base);

    const TempDir dir;
    const ClipCache cache(dir.File("sounds"));
    const auto pcm = Chime().ToPcm(kPeak);
    ASSERT_TRUE(cache.Store("chime", base, pcm));
    ASSERT_TRUE(cache.Store("chime2", base, pcm));
    ASSERT_TRUE(cache.Store("chime", changed[0], pcm));
    EXPECT_FALSE(std::filesystem::exists(cache.PathOf("chime", base))) << "an older recipe's file is removed";
    EXPECT_TRUE(std::filesystem::exists(cache.PathOf("chime2", base))) << "another clip's file stays";
    EXPECT_TRUE(std::filesystem::exists(cache.PathOf("chime", changed[0])));
}

TEST(ClipCache, AStoppedRenderGivesUpAndLeavesNoPartFileBehind) {
    const std::atomic<bool> stop{true};
    EXPECT_TRUE(Chime().ToPcm(kPeak, &stop).empty());

    const TempDir dir;
    const auto cache = std::make_shared<const ClipCache>(dir.File("sounds"));
    const Synth music = Chime(30.f);
    {
        // Quitting while the music is still being made: the clip goes at once.
        const auto clip = std::make_shared<AudioClip>("chime", music, kPeak);
        clip->RenderInBackground(cache);
    }
    // Whatever got to the folder is whole: nothing, or the finished clip.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("sounds"), ec)) {
        EXPECT_EQ(entry.path().extension(), ".pcm") << entry.path();
        EXPECT_TRUE(cache->Load("chime", music.Fingerprint(kPeak), music.frames()).has_value());
    }
}

TEST(ClipCache, AStreamedPieceKeepsWhatWasMadeBeforeTheQuitAndTheNextStartCarriesOn) {
    const TempDir dir;
    const auto cache = std::make_shared<const ClipCache>(dir.File("sounds"));
    const Synth music = Chime(30.f);
    const std::vector<std::int16_t> whole = AudioClip::Streamed("chime", music, 0.5f)->samples();
    const auto key = AudioClip::Streamed("chime", music, 0.5f)->cacheKey();
    int kept = 0;
    {
        // The render keeps its pace ahead of the clock: quitting a moment after the start stops
        // it part way.
        const auto clip = AudioClip::Streamed("chime", music, 0.5f);
        clip->RenderInBackground(cache);
        while (clip->framesMade() < AudioClip::kSampleRate)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<std::int16_t> part(whole.size());
    kept = cache->LoadStart("chime", key, music.frames(), part.data());
    ASSERT_GE(kept, AudioClip::kSampleRate);
    ASSERT_LT(kept, music.frames());
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + kept * 2, whole.begin()));
    EXPECT_FALSE(cache->Load("chime", key, music.frames()).has_value()) << "a part is never played as a whole";

    // The next start plays the part at once and makes only the rest; the clip it ends with is the
    // piece itself, and is kept whole.
    const auto next = AudioClip::Streamed("chime", music, 0.5f);
    next->RenderInBackground(cache);
    EXPECT_EQ(next->samples(), whole);
    EXPECT_TRUE(cache->Load("chime", key, music.frames()).has_value());

    // A damaged part is no part: the piece is made from its start again.
    const std::string path = cache->PathOf("chime", key);
    ASSERT_TRUE(cache->StoreStart("chime", key, music.frames(), whole.data(), 1000));
    std::string bytes = ReadFile(path);
    bytes[bytes.size() - 3] ^= 0x40;
    WriteBytes(path, bytes);
    EXPECT_EQ(cache->LoadStart("chime", key, music.frames(), part.data()), 0);
    const auto again = AudioClip::Streamed("chime", music, 0.5f);
    again->RenderInBackground(cache);
    EXPECT_EQ(again->samples(), whole);
}

TEST(ClipCache, AFolderThatCannotBeWrittenOnlyCostsTheCache) {
    const TempDir dir;
    WriteBytes(dir.File("file"), "not a folder");
    const auto cache = std::make_shared<const ClipCache>(dir.File("file") + "/sounds");
    const Synth score = Chime();
    EXPECT_FALSE(cache->Store("chime", score.Fingerprint(kPeak), score.ToPcm(kPeak)));
    EXPECT_EQ(ThroughCache(score, cache), score.ToPcm(kPeak));
}

} // namespace
