#pragma once
// A clip of 16-bit stereo PCM at 44100 Hz with a name. Our clips are synthesised, so a clip can
// be created from a recipe: its length is known at once and its samples are made on first use
// (or on a worker thread, see RenderInBackground), which keeps start-up and headless runs cheap.
// A clip made from a synthesiser score can also be read back from a ClipCache instead.

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Synth.h"

namespace eng {

class ClipCache;

class AudioClip {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    // Makes the interleaved stereo samples of a clip; must not touch shared state (it may run on
    // a worker thread).
    using Recipe = std::function<std::vector<std::int16_t>()>;

    // A clip with its samples already made (interleaved left/right).
    AudioClip(std::string name, std::vector<std::int16_t> samples);
    // A clip of `seconds` whose samples the recipe makes when they are first needed.
    AudioClip(std::string name, float seconds, Recipe recipe);
    // A clip that mixes the score at `peak` (Synth::ToPcm) when its samples are first needed; its
    // samples can be kept in a cache under the score's fingerprint.
    AudioClip(std::string name, Synth score, float peak);
    // A render still running on a worker is told to stop and is not waited for beyond that.
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    // Length in seconds.
    [[nodiscard]] float length() const { return static_cast<float>(frames_) / kSampleRate; }
    // Number of stereo frames.
    [[nodiscard]] int frames() const { return frames_; }
    // The samples, made now if need be (waits for a background render in progress).
    [[nodiscard]] const std::vector<std::int16_t>& samples() const;
    // True once the samples exist.
    [[nodiscard]] bool rendered() const { return rendered_; }
    // True when samples() would not have to wait: made already, or a background render finished.
    [[nodiscard]] bool ready() const;
    // Starts getting the samples on a worker thread: read from the cache when it holds them, else
    // made and then stored there. Does nothing when made or already started.
    void RenderInBackground(std::shared_ptr<const ClipCache> cache = nullptr) const;
    // What the clip's samples are kept under in a cache; 0 for a clip that is never cached.
    [[nodiscard]] std::uint64_t cacheKey() const { return cacheKey_; }

    // Frames of a clip of that many seconds (the rounding every clip and synth buffer shares).
    [[nodiscard]] static int FramesFor(float seconds);

private:
    using Make = std::function<std::vector<std::int16_t>(const std::atomic<bool>& stop)>;

    std::string name_;
    int frames_ = 0;
    std::uint64_t cacheKey_ = 0;
    mutable Make make_;
    // Shared with a background render, which gives up when it is set.
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    mutable std::future<std::vector<std::int16_t>> pending_;
    mutable std::vector<std::int16_t> samples_;
    mutable bool rendered_ = false;
};

// Clips are shared: by the components that hold them, a source playing one, the mixer's chunk.
using AudioClipPtr = std::shared_ptr<const AudioClip>;

} // namespace eng
