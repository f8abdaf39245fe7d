#pragma once
// A small offline synthesiser for the game's own sounds: notes of simple oscillators shaped by
// ADSR envelopes and a resonant filter, mixed into a stereo buffer, with an echo, then turned
// into the 16-bit PCM an AudioClip holds. Notes and echoes are written down first (a score, cheap
// to build and to fingerprint) and mixed only when the PCM is asked for, so a clip can know what
// it will sound like without paying for it. Pure computation: safe on a worker thread.

#include <atomic>
#include <cstdint>
#include <vector>

namespace eng {

class Synth {
public:
    enum class Wave : std::uint8_t { Sine, Triangle, Saw, Square, Noise };
    enum class Filter : std::uint8_t { None, LowPass, BandPass };

    struct Envelope {
        float attack = 0.01f; // seconds from silence to full level
        float decay = 0.1f;   // seconds from full level down to the sustain level
        float sustain = 0.7f; // level held while the note is down (0..1)
        float release = 0.2f; // seconds from the note's end to silence
    };

    struct Voice {
        Wave wave = Wave::Sine;
        Envelope envelope;
        Filter filter = Filter::None;
        float cutoff = 2000;    // filter frequency in Hz at the note's start
        float cutoffEnd = 0;    // filter frequency at the note's end (0: stays at cutoff)
        float resonance = 0.2f; // 0 (none) .. 0.9 (ringing)
        float detune = 0;       // cents; a second oscillator this far off thickens the tone
        float octaveUp = 0;     // level of a sine an octave above (bell-like brightness)
        float vibratoHz = 0;    // slow pitch wobble speed
        float vibratoCents = 0; // and depth
    };

    // An empty (silent) buffer of `seconds`; `seed` makes the noise repeatable.
    explicit Synth(float seconds, std::uint32_t seed = 1);

    // Mixes in one note starting at `start` s, held for `duration` s before its release. The pitch
    // glides from `hz` to `hzEnd` over the held part (0: no glide); pan is -1 (left) .. 1 (right).
    void Note(float start, float duration, float hz, const Voice& voice, float gain, float pan = 0, float hzEnd = 0);
    // Feedback echo over everything mixed in so far, bouncing between the sides (delay in s,
    // feedback and wet level 0..1).
    void Echo(float delay, float feedback, float wet);
    // 16-bit interleaved stereo, scaled so the loudest sample reaches `peak` of full scale; the
    // very end is faded so a clip never stops on a click. Mixing checks `stop` as it goes and gives
    // up with an empty buffer once it is set.
    [[nodiscard]] std::vector<std::int16_t> ToPcm(float peak, const std::atomic<bool>* stop = nullptr) const;
    // Identifies the PCM ToPcm(peak) makes: equal for equal scores, different (but for a 64-bit
    // accident) when any note, echo, length, seed or the mixing itself changes.
    [[nodiscard]] std::uint64_t Fingerprint(float peak) const;

    // Stereo frames in the buffer.
    [[nodiscard]] int frames() const { return frames_; }
    // Frequency of a MIDI note number (69 = A4 = 440 Hz).
    [[nodiscard]] static float Hz(float midiNote);
    // Envelope level at time t of a note held for `held` seconds.
    [[nodiscard]] static float Level(const Envelope& e, float t, float held);

private:
    friend class SynthStream;
    struct Step {
        bool echo = false;
        float start = 0, duration = 0, hz = 0, gain = 0, pan = 0, hzEnd = 0; // a note
        float delay = 0, feedback = 0, wet = 0;                              // an echo
        Voice voice;
    };
    // Where one note is in its mixing: oscillators, filters and noise, so it can go on later.
    struct NoteState {
        float low = 0, band = 0, low2 = 0, band2 = 0;
        float phase1 = 0, phase2 = 0.37f, phase3 = 0;
        std::uint32_t noise = 1;
        int next = -1; // the next frame it mixes (-1: its first)
    };
    struct Mix;

    // The frames [first frame of the note .. to) of note n, from where `state` left it, added into
    // left/right at index frame - offset; with no buffers the note only moves on.
    static void RunNote(const Step& n, NoteState& state, int to, float* left, float* right, int offset);
    // The frame a note starts and the frame after its release ends.
    static void NoteSpan(const Step& n, int& first, int& last);

    int frames_ = 0;
    std::uint32_t seed_ = 1;
    std::vector<Step> score_;
};

} // namespace eng
