#include "engine/audio/SynthStream.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace eng {

namespace {

// Part of every streamed fingerprint: raise it whenever the mixing below changes its sound.
constexpr std::uint64_t kStreamVersion = 1;
// An echo bounce quieter than this part of the first is dropped.
constexpr float kEchoFloor = 1e-4f;

} // namespace

SynthStream::SynthStream(std::shared_ptr<const Synth> score, float gain) : score_(std::move(score)), gain_(gain) {
    const int n = score_->frames();
    for (const Synth::Step& step : score_->score_) {
        if (!step.echo) continue;
        EchoLine e;
        e.delay = static_cast<int>(std::lround(step.delay * static_cast<float>(AudioClip::kSampleRate)));
        e.feedback = std::clamp(step.feedback, 0.f, 0.95f);
        e.wet = step.wet;
        if (e.delay <= 0 || e.delay >= n || !(e.wet > 0.f)) {
            e.delay = 0; // no echo at all, as in a whole mix
        } else {
            e.taps = 1;
            for (float g = e.feedback; g >= kEchoFloor && e.taps < 64; g *= e.feedback)
                ++e.taps;
            e.ring.assign(static_cast<size_t>(e.taps * e.delay + kBlockFrames + 1), 0.f);
            history_ += e.taps * e.delay;
        }
        echoes_.push_back(std::move(e));
    }
    left_.assign(kBlockFrames, 0.f);
    right_.assign(kBlockFrames, 0.f);
    Reset();
}

int SynthStream::frames() const {
    return score_->frames();
}

std::uint64_t SynthStream::Fingerprint(const Synth& score, float gain) {
    std::uint64_t h = score.Fingerprint(gain);
    for (int i = 0; i < 8; ++i) {
        h ^= (kStreamVersion >> (8 * i)) & 0xffu;
        h *= 1099511628211ull;
    }
    return h;
}

void SynthStream::Reset() {
    notes_.assign(score_->score_.size(), Synth::NoteState{});
    // Each note draws its own noise, so a note sounds the same wherever mixing started.
    for (size_t i = 0; i < notes_.size(); ++i)
        notes_[i].noise = score_->seed_ * 2654435761u + static_cast<std::uint32_t>(i) * 40503u + 1u;
    for (EchoLine& e : echoes_)
        std::fill(e.ring.begin(), e.ring.end(), 0.f);
    next_ = 0;
}

void SynthStream::MixBlock(int a, int b) {
    std::fill(left_.begin(), left_.end(), 0.f);
    std::fill(right_.begin(), right_.end(), 0.f);
    const auto& steps = score_->score_;
    size_t echo = 0;
    for (size_t s = 0; s < steps.size(); ++s) {
        const Synth::Step& step = steps[s];
        if (!step.echo) {
            int first = 0, last = 0;
            Synth::NoteSpan(step, first, last);
            if (last <= a || first >= b) continue;
            Synth::NoteState& st = notes_[s];
            // A note that began before mixing did moves on to here without sounding.
            if (st.next < a) Synth::RunNote(step, st, a, nullptr, nullptr, 0);
            Synth::RunNote(step, st, b, left_.data(), right_.data(), a);
            continue;
        }
        EchoLine& e = echoes_[echo++];
        if (e.delay == 0) continue;
        // Bouncing between the sides: odd bounces on the left, even ones on the right, each the
        // feedback quieter than the one before.
        // The ring holds the frames from `taps` delays back up to now; before the piece's start
        // (or where mixing began) it holds silence.
        const int size = static_cast<int>(e.ring.size());
        int now = a % size; // the slot of frame i
        for (int i = a; i < b; ++i, now = now + 1 == size ? 0 : now + 1) {
            const auto k = static_cast<size_t>(i - a);
            e.ring[static_cast<size_t>(now)] = 0.5f * (left_[k] + right_[k]);
            float el = 0.f, er = 0.f, g = 1.f;
            for (int tap = 1; tap <= e.taps; ++tap, g *= e.feedback) {
                const int back = now - tap * e.delay; // never a whole ring back
                const float v = e.ring[static_cast<size_t>(back < 0 ? back + size : back)];
                (tap % 2 ? el : er) += g * v;
            }
            left_[k] += e.wet * el;
            right_[k] += e.wet * er;
        }
    }
}

void SynthStream::Render(int at, int count, std::int16_t* out) {
    const int n = frames();
    const int end = std::min(n, at + count);
    if (at < 0 || at >= end) return;
    if (at != next_) {
        // Start again far enough back for every echo that reaches `at`.
        Reset();
        next_ = std::max(0, at - history_);
        for (int a = next_; a < at; a += kBlockFrames)
            MixBlock(a, std::min(at, a + kBlockFrames));
        next_ = at;
    }
    const int fade = std::min(n, AudioClip::kSampleRate / 100);
    const float scale = gain_ * 32767.f;
    for (int a = at; a < end; a += kBlockFrames) {
        const int b = std::min(end, a + kBlockFrames);
        MixBlock(a, b);
        for (int i = a; i < b; ++i) {
            const auto k = static_cast<size_t>(i - a);
            // The very end is faded so the piece never stops on a click.
            const float tail = i >= n - fade ? static_cast<float>(n - 1 - i) / static_cast<float>(fade) : 1.f;
            const float g = scale * tail;
            const auto o = static_cast<size_t>(i - at) * 2;
            out[o] = static_cast<std::int16_t>(std::clamp(std::lround(left_[k] * g), -32767L, 32767L));
            out[o + 1] = static_cast<std::int16_t>(std::clamp(std::lround(right_[k] * g), -32767L, 32767L));
        }
    }
    next_ = end;
}

} // namespace eng
