/*
 * Turns a written-down score into 16-bit stereo samples. Note and Echo only append steps; ToPcm
 * later walks them in order into two float buffers, finds the loudest sample and scales everything
 * to it. RunNote makes the sound of a single note and keeps its place in a NoteState, so a note
 * can be mixed in stretches. Fingerprint hashes the same steps without mixing them. The buffers
 * belong to one ToPcm call, and the score is only read there.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/audio/AudioClip.h"

namespace eng {

namespace {

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;

// Part of every fingerprint: raise it whenever the mixing below changes what a score sounds like,
// so that samples kept from an older build are not mistaken for the new sound.
constexpr std::uint32_t kMixVersion = 1;

// How many samples a note or the echo mixes between two looks at the stop flag.
constexpr int kStopCheckEvery = 8192;

// Rounds off the jump of a saw or square edge inside one sample, so high notes do not alias
// into a hiss.
float PolyBlep(float t, float dt) {
    // t is the phase and dt its step per sample. The correction climbs from -1 to 0 in the step
    // after the wrap and from 0 to 1 in the step before it. A saw subtracts it, so at phase 0 it
    // gives -1 + 1 = 0, the middle of the jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.f;
    }
    if (t > 1.f - dt) {
        t = (t - 1.f) / dt;
        return t * t + t + t + 1.f;
    }
    return 0.f;
}

// Advances a phase in [0, 1) by dt.
void Advance(float& phase, float dt) {
    phase += dt;
    if (phase >= 1.f) phase -= std::floor(phase);
}

// xorshift32: cheap, repeatable, good enough for a swish.
float NextNoise(std::uint32_t& noise) {
    // The state must not be 0, since these shifts would then give 0 for ever; the constructor
    // replaces a zero seed for this reason.
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    return static_cast<float>(noise) / 2147483648.f - 1.f;
}

bool Stopped(const std::atomic<bool>* stop) {
    // Relaxed order is enough because only the flag itself is read, not data published along with
    // it.
    return stop && stop->load(std::memory_order_relaxed);
}

// FNV-1a, fed whole values.
struct Digest {
    std::uint64_t h = 14695981039346656037ull;
    void Add(std::uint32_t v) {
        // Takes the bytes lowest first by shifting, so the result does not depend on the machine's
        // byte order.
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    void Add(float v) {
        std::uint32_t bits = 0;
        // Hashes the exact bits, so even 0 and -0 count as different.
        std::memcpy(&bits, &v, sizeof bits);
        Add(bits);
    }
    void Add(int v) { Add(static_cast<std::uint32_t>(v)); }
};

} // namespace

// The buffers a score is mixed into, alive only while ToPcm runs.
struct Synth::Mix {
    std::vector<float> left;
    std::vector<float> right;
    std::uint32_t noise = 1;

    [[nodiscard]] int frames() const { return static_cast<int>(left.size()); }

    void Note(const Step& n, const std::atomic<bool>* stop);
    void Echo(const Step& e, const std::atomic<bool>* stop);
};

Synth::Synth(float seconds, std::uint32_t seed) : frames_(AudioClip::FramesFor(seconds)), seed_(seed ? seed : 1) {}

// Twelve semitones double the frequency: note 81 gives 440 * 2^(12/12) = 880 Hz.
float Synth::Hz(float midiNote) {
    return 440.f * std::exp2((midiNote - 69.f) / 12.f);
}

// The release falls from the level reached when the note ends, not from the sustain level. With
// attack 0.1, held 0.05 and release 0.2, it starts at 0.5, and at t = 0.15 k is 0.5, giving 0.125.
// Stages of zero length are skipped by the comparisons, so nothing divides by zero.
float Synth::Level(const Envelope& e, float t, float held) {
    auto whileHeld = [&e](float x) {
        if (x < e.attack) return x / e.attack;
        x -= e.attack;
        if (x < e.decay) return 1.f - (1.f - e.sustain) * (x / e.decay);
        return e.sustain;
    };
    if (t < 0.f) return 0.f;
    if (t < held) return whileHeld(t);
    const float r = t - held;
    if (r >= e.release) return 0.f;
    // A squared fall sounds like a natural die-away rather than a fade.
    const float k = 1.f - r / e.release;
    return whileHeld(held) * k * k;
}

void Synth::Note(float start, float duration, float hz, const Voice& voice, float gain, float pan, float hzEnd) {
    // The negated comparisons also drop a pitch or gain that is not a number.
    if (!(hz > 0.f) || !(gain > 0.f) || duration < 0.f) return;
    Step n;
    n.start = start;
    n.duration = duration;
    n.hz = hz;
    n.gain = gain;
    n.pan = pan;
    n.hzEnd = hzEnd;
    n.voice = voice;
    score_.push_back(n);
}

void Synth::Echo(float delay, float feedback, float wet) {
    Step e;
    e.echo = true;
    e.delay = delay;
    e.feedback = feedback;
    e.wet = wet;
    score_.push_back(e);
}

void Synth::NoteSpan(const Step& n, int& first, int& last) {
    constexpr float sr = static_cast<float>(AudioClip::kSampleRate);
    // A negative start is moved to 0 and the end counted from there, so the note keeps its full
    // length.
    first = static_cast<int>(std::lround(std::max(0.f, n.start) * sr));
    last = first + static_cast<int>(std::lround((n.duration + n.voice.envelope.release) * sr));
}

// Mixes from st.next up to `to` and writes the state back, so a note cut into stretches continues
// without a seam. Anything that carries over from one sample to the next must therefore live in
// NoteState.
void Synth::RunNote(const Step& n, NoteState& st, int to, float* left, float* right, int offset) {
    const Voice& voice = n.voice;
    const float duration = n.duration, hz = n.hz, gain = n.gain, pan = n.pan, hzEnd = n.hzEnd;
    constexpr float sr = static_cast<float>(AudioClip::kSampleRate);
    int first = 0, last = 0;
    NoteSpan(n, first, last);
    if (st.next < first) st.next = first;
    to = std::min(to, last);

    // Glides are measured in octaves, so pitch moves evenly to the ear: 220 to 880 Hz is 2
    // octaves, and halfway is 440.
    const float glide = hzEnd > 0.f ? std::log2(hzEnd / hz) : 0.f;
    const float sweep = voice.cutoffEnd > 0.f && voice.cutoff > 0.f ? std::log2(voice.cutoffEnd / voice.cutoff) : 0.f;
    const float detuneRatio = std::exp2(voice.detune / 1200.f);
    // Equal-power panning: the squares of the two sides add up to gain squared. The centre gives
    // each side about 0.707 of the gain, and -1 gives it all to the left.
    const float angle = (std::clamp(pan, -1.f, 1.f) + 1.f) * std::numbers::pi_v<float> / 4.f;
    const float panL = std::cos(angle) * gain;
    const float panR = std::sin(angle) * gain;
    // Chamberlin state-variable filter, run twice per sample for stability at higher cutoffs.
    const float damping = 0.1f + 1.4f * (1.f - std::clamp(voice.resonance, 0.f, 0.9f));
    float low = st.low, band = st.band, low2 = st.low2, band2 = st.band2;
    float phase1 = st.phase1, phase2 = st.phase2, phase3 = st.phase3;
    std::uint32_t noise = st.noise;

    for (int i = st.next; i < to; ++i) {
        const float t = static_cast<float>(i - first) / sr;
        const float level = Level(voice.envelope, t, duration);
        // Stays at 1 through the release, which keeps the final pitch and cutoff. A note of zero
        // duration starts there at once.
        const float held = duration > 0.f ? std::min(t / duration, 1.f) : 1.f;
        float f = glide != 0.f ? hz * std::exp2(held * glide) : hz;
        if (voice.vibratoCents > 0.f)
            f *= std::exp2(voice.vibratoCents / 1200.f * std::sin(kTwoPi * voice.vibratoHz * t));
        // Kept under half a cycle per sample, the highest pitch the sample rate can carry.
        const float dt = std::min(f / sr, 0.45f);

        auto oscillator = [&](float& phase, float step) {
            float s = 0.f;
            switch (voice.wave) {
            case Wave::Sine: s = std::sin(kTwoPi * phase); break;
            case Wave::Triangle: s = 1.f - 4.f * std::abs(std::fmod(phase + 0.25f, 1.f) - 0.5f); break;
            case Wave::Saw: s = 2.f * phase - 1.f - PolyBlep(phase, step); break;
            case Wave::Square:
                // A square has two jumps, up at phase 0 and down at 0.5, so the second correction
                // is taken half a cycle away.
                s = (phase < 0.5f ? 1.f : -1.f) + PolyBlep(phase, step) - PolyBlep(std::fmod(phase + 0.5f, 1.f), step);
                break;
            case Wave::Noise: s = NextNoise(noise); break;
            }
            Advance(phase, step);
            return s;
        };

        float s = oscillator(phase1, dt);
        if (voice.detune != 0.f) s = 0.5f * (s + oscillator(phase2, std::min(dt * detuneRatio, 0.45f)));
        if (voice.octaveUp > 0.f) {
            s += voice.octaveUp * std::sin(kTwoPi * phase3);
            Advance(phase3, std::min(2.f * dt, 0.45f));
        }

        if (voice.filter != Filter::None) {
            const float fc =
                std::clamp(sweep != 0.f ? voice.cutoff * std::exp2(held * sweep) : voice.cutoff, 20.f, 6000.f);
            // The rate is doubled because the filter makes two passes per sample.
            const float k = 2.f * std::sin(std::numbers::pi_v<float> * fc / (2.f * sr));
            for (int pass = 0; pass < 2; ++pass) {
                low += k * band;
                const float high = s - low - damping * band;
                band += k * high;
            }
            if (voice.filter == Filter::LowPass) {
                s = low;
            } else {
                // One band-pass falls off by only 6 dB an octave, which leaves white noise hissing
                // far above the band; a second stage on the first one's output makes it 12.
                for (int pass = 0; pass < 2; ++pass) {
                    low2 += k * band2;
                    const float high = band - low2 - damping * band2;
                    band2 += k * high;
                }
                s = band2;
            }
        }

        if (left) {
            const float out = s * level;
            left[static_cast<size_t>(i - offset)] += out * panL;
            right[static_cast<size_t>(i - offset)] += out * panR;
        }
    }
    // The max keeps the position from moving back when `to` lies before it.
    st = NoteState{low, band, low2, band2, phase1, phase2, phase3, noise, std::max(st.next, to)};
}

void Synth::Mix::Note(const Step& n, const std::atomic<bool>* stop) {
    int first = 0, last = 0;
    NoteSpan(n, first, last);
    // Cutting the note at the buffer's end keeps every write in range; one that starts past the
    // end mixes nothing.
    last = std::min(frames(), last);
    // The whole note in one go, looking at the stop flag between stretches; the noise runs on
    // from note to note through the score.
    NoteState st;
    st.noise = noise;
    for (int from = first; from < last; from += kStopCheckEvery) {
        if (Stopped(stop)) return;
        RunNote(n, st, std::min(last, from + kStopCheckEvery), left.data(), right.data(), 0);
    }
    noise = st.noise;
}

// Each bounce changes side. With feedback 0.5, a 1 on both sides returns as 1 on the left after
// one delay, 0.5 on the right after two and 0.25 on the left after three, all times wet.
void Synth::Mix::Echo(const Step& e, const std::atomic<bool>* stop) {
    const int d = static_cast<int>(std::lround(e.delay * static_cast<float>(AudioClip::kSampleRate)));
    const int n = frames();
    if (d <= 0 || d >= n || e.wet <= 0.f) return;
    const float feedback = std::clamp(e.feedback, 0.f, 0.95f);
    // Echoes gather in their own buffers and are added at the end; added in place, they would be
    // read again as dry sound.
    std::vector<float> echoL(static_cast<size_t>(n), 0.f), echoR(static_cast<size_t>(n), 0.f);
    for (int i = d; i < n; ++i) {
        if (i % kStopCheckEvery == 0 && Stopped(stop)) return;
        const auto j = static_cast<size_t>(i - d);
        const float dry = 0.5f * (left[j] + right[j]);
        echoL[static_cast<size_t>(i)] = dry + feedback * echoR[j];
        echoR[static_cast<size_t>(i)] = feedback * echoL[j];
    }
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        left[i] += e.wet * echoL[i];
        right[i] += e.wet * echoR[i];
    }
}

std::vector<std::int16_t> Synth::ToPcm(float peak, const std::atomic<bool>* stop) const {
    Mix mix;
    mix.left.assign(static_cast<size_t>(frames_), 0.f);
    mix.right.assign(static_cast<size_t>(frames_), 0.f);
    mix.noise = seed_;
    // Order matters: an echo repeats only the steps before it, and later notes stay dry.
    for (const Step& step : score_) {
        if (step.echo)
            mix.Echo(step, stop);
        else
            mix.Note(step, stop);
        // A stopped step leaves a half-made mix, so it is thrown away here.
        if (Stopped(stop)) return {};
    }

    const int n = frames_;
    std::vector<std::int16_t> pcm(static_cast<size_t>(n) * 2, 0);
    float loudest = 0.f;
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        loudest = std::max({loudest, std::abs(mix.left[k]), std::abs(mix.right[k])});
    }
    // Silence or an infinite peak gives zeros of full length, since no usable scale can be had
    // from it.
    if (!(loudest > 1e-9f) || !std::isfinite(loudest)) return pcm;
    const float scale = std::clamp(peak, 0.f, 1.f) * 32767.f / loudest;
    // The last hundredth of a second, or the whole clip if shorter; the final frame is multiplied
    // by 0.
    const int fade = std::min(n, AudioClip::kSampleRate / 100);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        const float tail = i >= n - fade ? static_cast<float>(n - 1 - i) / static_cast<float>(fade) : 1.f;
        const float g = scale * tail;
        pcm[2 * k] = static_cast<std::int16_t>(std::clamp(std::lround(mix.left[k] * g), -32767L, 32767L));
        pcm[2 * k + 1] = static_cast<std::int16_t>(std::clamp(std::lround(mix.right[k] * g), -32767L, 32767L));
    }
    return pcm;
}

// Must take in every value that affects the mix: a new field in Step, Voice or Envelope left out
// here would let different sounds share a fingerprint.
std::uint64_t Synth::Fingerprint(float peak) const {
    Digest d;
    d.Add(kMixVersion);
    d.Add(frames_);
    d.Add(seed_);
    d.Add(peak);
    d.Add(static_cast<std::uint32_t>(score_.size()));
    for (const Step& s : score_) {
        d.Add(static_cast<std::uint32_t>(s.echo));
        if (s.echo) {
            for (float v : {s.delay, s.feedback, s.wet})
                d.Add(v);
            continue;
        }
        for (float v : {s.start, s.duration, s.hz, s.gain, s.pan, s.hzEnd})
            d.Add(v);
        const Voice& v = s.voice;
        d.Add(static_cast<std::uint32_t>(v.wave));
        d.Add(static_cast<std::uint32_t>(v.filter));
        for (float f : {v.envelope.attack, v.envelope.decay, v.envelope.sustain, v.envelope.release, v.cutoff,
                        v.cutoffEnd, v.resonance, v.detune, v.octaveUp, v.vibratoHz, v.vibratoCents})
            d.Add(f);
    }
    return d.h;
}

} // namespace eng
