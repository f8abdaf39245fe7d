#pragma once
// A clip of 16-bit stereo PCM at 44100 Hz with a name. Our clips are synthesised, so a clip can
// be created from a recipe: its length is known at once and its samples are made on first use
// (or on a worker thread, see RenderInBackground), which keeps start-up and headless runs cheap.

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace eng {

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
    // Starts making the samples on a worker thread; does nothing when made or already started.
    void RenderInBackground() const;

    // Frames of a clip of that many seconds (the rounding every clip and synth buffer shares).
    [[nodiscard]] static int FramesFor(float seconds);

private:
    std::string name_;
    int frames_ = 0;
    mutable Recipe recipe_;
    mutable std::future<std::vector<std::int16_t>> pending_;
    mutable std::vector<std::int16_t> samples_;
    mutable bool rendered_ = false;
};

// Clips are shared: by the components that hold them, a source playing one, the mixer's chunk.
using AudioClipPtr = std::shared_ptr<const AudioClip>;

} // namespace eng
