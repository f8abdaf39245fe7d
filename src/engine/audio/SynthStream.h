#pragma once
// A score mixed in playing order, a stretch at a time, at a gain fixed up front, so a long piece
// can start playing as soon as its first seconds are made. What it makes of a frame does not
// depend on where mixing started: it can go on from any frame, which lets a piece that was only
// partly made carry on from there at the next start. The echo is cut off once it has faded below
// hearing (a ten-thousandth of its first bounce), which is what makes the frames independent of
// the distant past. Pure computation: safe on a worker thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/Synth.h"

namespace eng {

class SynthStream {
public:
    // Frames mixed at a time.
    static constexpr int kBlockFrames = 4096;

    // Mixes `score` at `gain` (a sample of 1.0 in the mix is `gain` of full scale).
    SynthStream(std::shared_ptr<const Synth> score, float gain);

    // Stereo frames of the whole piece.
    [[nodiscard]] int frames() const;
    // Writes the 16-bit interleaved stereo frames [at, at + count) into out (2 * count samples);
    // fastest when `at` is where the previous call ended. Frames past the end are left alone.
    void Render(int at, int count, std::int16_t* out);
    // Identifies what this mixing makes of `score` at `gain`.
    [[nodiscard]] static std::uint64_t Fingerprint(const Synth& score, float gain);

private:
    struct EchoLine {
        int delay = 0; // frames
        int taps = 0;  // bounces kept
        float feedback = 0, wet = 0;
        std::vector<float> ring; // what went into the echo, from `taps` delays back
    };

    void Reset();
    // Mixes frames [a, b) into the block buffers (b - a <= kBlockFrames).
    void MixBlock(int a, int b);

    std::shared_ptr<const Synth> score_;
    float gain_ = 1;
    std::vector<Synth::NoteState> notes_; // one a step (unused for echoes)
    std::vector<EchoLine> echoes_;        // one an echo step, in score order
    std::vector<float> left_, right_;
    int history_ = 0; // frames before a frame that decide it
    int next_ = 0;    // the frame the next Render carries on from
};

} // namespace eng
