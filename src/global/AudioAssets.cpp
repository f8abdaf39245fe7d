#include "global/AudioAssets.h"

#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/GameObject.h"
#include "global/MusicManager.h"
#include "global/SoundManager.h"

namespace {

using eng::Synth;
using Wave = Synth::Wave;
using Filter = Synth::Filter;

// Effects are normalised a little below full scale; PlaySound's volumes do the balancing.
constexpr float kEffectPeak = 0.8f;
// The music sits lower: it plays for minutes under the effects. It is mixed as it plays, so its
// level is set up front rather than measured: these gains bring each piece's loudest moment to
// about 0.6 of full scale (a test holds them to it when a piece changes).
constexpr float kMorningGain = 1.2f;
constexpr float kEveningGain = 1.32f;

// ---- voices shared by several sounds ----

Synth::Voice Bell() {
    Synth::Voice v;
    v.wave = Wave::Sine;
    v.envelope = {0.003f, 0.5f, 0.f, 0.2f};
    v.octaveUp = 0.25f;
    return v;
}

Synth::Voice Pluck(float cutoff) {
    Synth::Voice v;
    v.wave = Wave::Triangle;
    v.envelope = {0.003f, 0.1f, 0.f, 0.06f};
    v.filter = Filter::LowPass;
    v.cutoff = cutoff;
    return v;
}

Synth::Voice Brass() {
    Synth::Voice v;
    v.wave = Wave::Saw;
    v.detune = 7.f;
    v.envelope = {0.015f, 0.12f, 0.7f, 0.12f};
    v.filter = Filter::LowPass;
    v.cutoff = 1100.f;
    v.cutoffEnd = 2600.f;
    v.resonance = 0.1f;
    return v;
}

// ---- the nine effects ----

// A soft swish: a band of noise sweeping up, with a faint low thud under it.
Synth Move() {
    Synth s(0.16f, 11);
    Synth::Voice swish;
    swish.wave = Wave::Noise;
    swish.envelope = {0.045f, 0.09f, 0.f, 0.02f};
    // A narrow-ish band kept below 2.4 kHz: a sound heard at every move must not hiss.
    swish.filter = Filter::BandPass;
    swish.cutoff = 700.f;
    swish.cutoffEnd = 2400.f;
    swish.resonance = 0.5f;
    s.Note(0.f, 0.135f, 1.f, swish, 1.f);
    Synth::Voice thud;
    thud.envelope = {0.005f, 0.06f, 0.f, 0.03f};
    s.Note(0.f, 0.06f, 180.f, thud, 0.12f, 0.f, 120.f);
    return s;
}

// A bright pop: a quick upward blip with a sparkle on top and a tiny click.
Synth Merge() {
    Synth s(0.24f, 12);
    Synth::Voice blip;
    blip.envelope = {0.002f, 0.12f, 0.f, 0.08f};
    blip.octaveUp = 0.3f;
    s.Note(0.f, 0.12f, 620.f, blip, 1.f, 0.f, 940.f);
    Synth::Voice sparkle;
    sparkle.envelope = {0.002f, 0.08f, 0.f, 0.05f};
    s.Note(0.03f, 0.1f, 1880.f, sparkle, 0.25f, 0.2f);
    Synth::Voice click;
    click.wave = Wave::Noise;
    click.envelope = {0.001f, 0.012f, 0.f, 0.005f};
    click.filter = Filter::BandPass;
    click.cutoff = 4000.f;
    s.Note(0.f, 0.012f, 1.f, click, 0.3f);
    return s;
}

// A richer merge for the big tiles: a rolled major chord of bells with a little echo.
Synth Merge2() {
    Synth s(0.8f, 13);
    const float notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        s.Note(0.025f * static_cast<float>(i), 0.45f, Synth::Hz(notes[i]), Bell(), 0.5f,
               -0.4f + 0.27f * static_cast<float>(i));
    Synth::Voice under = Pluck(1200.f);
    under.envelope = {0.005f, 0.4f, 0.f, 0.2f};
    s.Note(0.f, 0.4f, Synth::Hz(60), under, 0.35f);
    s.Echo(0.11f, 0.3f, 0.25f);
    return s;
}

// A short soft pop for buttons.
Synth Pop() {
    Synth s(0.12f, 14);
    Synth::Voice v;
    v.envelope = {0.002f, 0.07f, 0.f, 0.04f};
    v.octaveUp = 0.15f;
    s.Note(0.f, 0.07f, 440.f, v, 1.f, 0.f, 280.f);
    return s;
}

// Two quick rising blips, like a switch clicking over.
Synth Toggle() {
    Synth s(0.2f, 15);
    Synth::Voice v = Pluck(3000.f);
    v.envelope = {0.003f, 0.05f, 0.f, 0.04f};
    s.Note(0.f, 0.05f, Synth::Hz(79), v, 0.9f, -0.15f);
    s.Note(0.07f, 0.05f, Synth::Hz(86), v, 0.8f, 0.15f);
    return s;
}

// A light whoosh with a rising tone, for turning pages and boards.
Synth Change() {
    Synth s(0.22f, 16);
    Synth::Voice whoosh;
    whoosh.wave = Wave::Noise;
    whoosh.envelope = {0.03f, 0.08f, 0.f, 0.04f};
    whoosh.filter = Filter::BandPass;
    whoosh.cutoff = 1200.f;
    whoosh.cutoffEnd = 3000.f;
    whoosh.resonance = 0.3f;
    s.Note(0.f, 0.12f, 1.f, whoosh, 0.4f);
    Synth::Voice tone;
    tone.envelope = {0.004f, 0.1f, 0.f, 0.06f};
    tone.octaveUp = 0.1f;
    s.Note(0.02f, 0.1f, Synth::Hz(72), tone, 0.6f, 0.f, Synth::Hz(76));
    return s;
}

// Two falling notes: something is put away.
Synth Close() {
    Synth s(0.3f, 17);
    Synth::Voice v = Pluck(2500.f);
    v.envelope = {0.003f, 0.1f, 0.f, 0.08f};
    s.Note(0.f, 0.08f, Synth::Hz(81), v, 0.9f, 0.1f);
    s.Note(0.09f, 0.08f, Synth::Hz(76), v, 0.8f, -0.1f);
    return s;
}

// A gentle falling phrase over a quiet minor chord; the last note droops a little.
Synth Lost() {
    Synth s(1.7f, 18);
    Synth::Voice lead;
    lead.wave = Wave::Triangle;
    lead.envelope = {0.01f, 0.2f, 0.5f, 0.25f};
    lead.filter = Filter::LowPass;
    lead.cutoff = 1800.f;
    lead.vibratoHz = 5.f;
    lead.vibratoCents = 6.f;
    const float phrase[] = {76, 72, 69};
    for (int i = 0; i < 3; ++i)
        s.Note(0.28f * static_cast<float>(i), 0.22f, Synth::Hz(phrase[i]), lead, 0.8f);
    Synth::Voice last = lead;
    last.envelope.release = 0.4f;
    s.Note(0.84f, 0.4f, Synth::Hz(64), last, 0.8f, 0.f, Synth::Hz(63.3f));
    Synth::Voice pad;
    pad.wave = Wave::Triangle;
    pad.envelope = {0.3f, 0.4f, 0.6f, 0.4f};
    pad.filter = Filter::LowPass;
    pad.cutoff = 900.f;
    for (float n : {57.f, 60.f, 64.f})
        s.Note(0.f, 1.05f, Synth::Hz(n), pad, 0.18f, (n - 60.f) / 8.f);
    s.Echo(0.2f, 0.25f, 0.2f);
    return s;
}

// A rising fanfare: three quick notes up into a held chord, with bells sparkling over it.
Synth Best() {
    Synth s(1.8f, 19);
    const float run[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i)
        s.Note(0.11f * static_cast<float>(i), 0.09f, Synth::Hz(run[i]), Brass(), 0.5f);
    Synth::Voice chord = Brass();
    chord.envelope = {0.02f, 0.2f, 0.75f, 0.45f};
    const float held[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        s.Note(0.36f, 0.75f, Synth::Hz(held[i]), chord, 0.35f, -0.3f + 0.2f * static_cast<float>(i));
    Synth::Voice bell = Bell();
    bell.envelope = {0.002f, 0.35f, 0.f, 0.15f};
    const float sparkle[] = {84, 88, 91, 96, 100, 103};
    for (int i = 0; i < 6; ++i)
        s.Note(0.36f + 0.07f * static_cast<float>(i), 0.3f, Synth::Hz(sparkle[i]), bell, 0.15f, i % 2 ? 0.5f : -0.5f);
    s.Echo(0.15f, 0.25f, 0.2f);
    return s;
}

// ---- music ----

struct Chord {
    float bass;
    std::array<float, 4> pad;
    std::array<float, 4> arpeggio;
};

struct Piece {
    float bar;                // seconds per chord
    int stepsPerBar;          // arpeggio notes per chord
    std::vector<int> pattern; // arpeggio order, indexes into the chord's arpeggio notes
    Synth::Voice pad;
    Synth::Voice arp;
    float arpHeld; // seconds each arpeggio note is held before its release
    float echo;    // echo delay in seconds
};

// Chords in bars, a pad and a bass under each, an arpeggio over it, and a last chord that rings
// out: the shape of both of our calm loops.
Synth Render(float seconds, std::uint32_t seed, const Piece& p, const std::vector<Chord>& chords, const Chord& ending) {
    Synth s(seconds, seed);
    Synth::Voice bass;
    bass.envelope = {0.08f, 1.0f, 0.6f, 1.0f};
    bass.octaveUp = 0.1f;
    const float step = p.bar / static_cast<float>(p.stepsPerBar);
    for (size_t c = 0; c < chords.size(); ++c) {
        const Chord& ch = chords[c];
        const float t = p.bar * static_cast<float>(c);
        s.Note(t, p.bar * 0.85f, Synth::Hz(ch.bass), bass, 0.32f);
        for (int i = 0; i < 4; ++i)
            s.Note(t, p.bar * 0.8f, Synth::Hz(ch.pad[static_cast<size_t>(i)]), p.pad, 0.14f,
                   -0.45f + 0.3f * static_cast<float>(i));
        // The first bar is pad alone: the piece breathes in before the arpeggio starts.
        if (c == 0) continue;
        for (int k = 0; k < p.stepsPerBar; ++k) {
            const int idx = p.pattern[static_cast<size_t>(k) % p.pattern.size()];
            const float accent = k == 0 ? 1.f : 0.75f;
            s.Note(t + step * static_cast<float>(k), p.arpHeld, Synth::Hz(ch.arpeggio[static_cast<size_t>(idx)]), p.arp,
                   0.2f * accent, k % 2 ? 0.35f : -0.35f);
        }
    }
    const float end = p.bar * static_cast<float>(chords.size());
    Synth::Voice ring = p.pad;
    ring.envelope.release = seconds - end - 1.2f;
    s.Note(end, 1.f, Synth::Hz(ending.bass), bass, 0.3f);
    for (int i = 0; i < 4; ++i)
        s.Note(end, 1.f, Synth::Hz(ending.pad[static_cast<size_t>(i)]), ring, 0.14f,
               -0.45f + 0.3f * static_cast<float>(i));
    Synth::Voice lastBell = p.arp;
    lastBell.envelope.decay = 2.f;
    s.Note(end, 1.f, Synth::Hz(ending.arpeggio[0]), lastBell, 0.18f);
    s.Echo(p.echo, 0.35f, 0.25f);
    return s;
}

constexpr float kMorningSeconds = 36.f;
constexpr float kEveningSeconds = 41.f;

// Morning: C major, one chord every four seconds, a bell arpeggio in eighths.
Synth Morning() {
    Piece p;
    p.bar = 4.f;
    p.stepsPerBar = 8;
    p.pattern = {0, 1, 2, 3, 1, 2, 3, 2};
    p.pad.wave = Wave::Saw;
    p.pad.detune = 9.f;
    p.pad.envelope = {1.0f, 1.0f, 0.8f, 1.6f};
    p.pad.filter = Filter::LowPass;
    p.pad.cutoff = 700.f;
    p.pad.resonance = 0.1f;
    p.pad.vibratoHz = 0.2f;
    p.pad.vibratoCents = 4.f;
    p.arp = Bell();
    p.arp.envelope = {0.005f, 0.9f, 0.f, 0.4f};
    p.arp.octaveUp = 0.2f;
    p.arpHeld = 0.5f;
    p.echo = 0.375f;
    const Chord cmaj7{48, {60, 64, 67, 71}, {72, 76, 79, 83}};
    const Chord am7{45, {57, 60, 64, 67}, {69, 72, 76, 79}};
    const Chord fmaj7{41, {57, 60, 64, 65}, {69, 72, 76, 77}};
    const Chord g6{43, {55, 59, 62, 64}, {67, 71, 74, 79}};
    const Chord em7{40, {55, 59, 62, 64}, {71, 74, 76, 79}};
    const Chord csus{48, {55, 60, 62, 67}, {72, 74, 79, 84}};
    return Render(kMorningSeconds, 21, p, {cmaj7, am7, fmaj7, g6, cmaj7, em7, fmaj7, g6}, csus);
}

// Evening: F major, slower, a softer glassy arpeggio in triplets over a warm triangle pad.
Synth Evening() {
    Piece p;
    p.bar = 4.5f;
    p.stepsPerBar = 6;
    p.pattern = {0, 1, 2, 3, 2, 1};
    p.pad.wave = Wave::Triangle;
    p.pad.detune = 7.f;
    p.pad.envelope = {1.5f, 1.2f, 0.85f, 2.0f};
    p.pad.filter = Filter::LowPass;
    p.pad.cutoff = 1100.f;
    p.pad.vibratoHz = 0.15f;
    p.pad.vibratoCents = 5.f;
    p.arp.wave = Wave::Sine;
    p.arp.envelope = {0.01f, 1.2f, 0.f, 0.5f};
    p.arp.octaveUp = 0.12f;
    p.arpHeld = 0.7f;
    p.echo = 0.5f;
    const Chord fmaj9{41, {57, 60, 64, 67}, {69, 72, 76, 79}};
    const Chord dm9{38, {53, 57, 60, 64}, {74, 69, 72, 76}};
    const Chord bbmaj7{46, {53, 57, 62, 65}, {70, 74, 77, 81}};
    const Chord csus{48, {55, 60, 62, 65}, {67, 72, 74, 79}};
    const Chord c{48, {55, 60, 64, 67}, {72, 76, 79, 84}};
    return Render(kEveningSeconds, 22, p, {fmaj9, dm9, bbmaj7, csus, fmaj9, dm9, bbmaj7, c}, fmaj9);
}

struct EffectRecipe {
    std::string_view name;
    Synth (*score)();
};

constexpr EffectRecipe kEffects[] = {
    {"move", Move},     {"merge", Merge}, {"merge2", Merge2}, {"pop", Pop},   {"toggle", Toggle},
    {"change", Change}, {"close", Close}, {"lost", Lost},     {"best", Best},
};

} // namespace

eng::AudioClipPtr AudioAssets::Effect(std::string_view name) {
    for (const EffectRecipe& e : kEffects)
        if (e.name == name) return std::make_shared<eng::AudioClip>(std::string(e.name), e.score(), kEffectPeak);
    return nullptr;
}

std::vector<eng::AudioClipPtr> AudioAssets::Music() {
    return {eng::AudioClip::Streamed("morning", Morning(), kMorningGain),
            eng::AudioClip::Streamed("evening", Evening(), kEveningGain)};
}

eng::GameObject* AudioAssets::CreateSoundManager() {
    eng::GameObject* o = eng::CreateObject("SoundManager");
    auto& as1 = o->Add<eng::AudioSource>();
    auto& as2 = o->Add<eng::AudioSource>();
    auto& sm = o->Add<SoundManager>();
    sm.AS1 = &as1;
    sm.AS2 = &as2;
    sm.move = Effect("move");
    sm.merge = Effect("merge");
    sm.pop = Effect("pop");
    sm.toggle = Effect("toggle");
    sm.change = Effect("change");
    sm.close = Effect("close");
    sm.lost = Effect("lost");
    sm.best = Effect("best");
    sm.merge2 = Effect("merge2");
    return o;
}

eng::GameObject* AudioAssets::CreateMusicManager() {
    eng::GameObject* o = eng::CreateObject("MusicManager");
    o->Add<eng::AudioSource>();
    auto& mm = o->Add<MusicManager>();
    mm.clips = Music();
    return o;
}
