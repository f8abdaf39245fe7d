#pragma once
// A clip of 16-bit stereo PCM at 44100 Hz with a name. Our clips are synthesised, so a clip can
// be created from a recipe: its length is known at once and its samples are made on first use
// (or on a worker thread, see RenderInBackground), which keeps start-up and headless runs cheap.
// A clip made from a synthesiser score can also be read back from a ClipCache instead.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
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
    // A long clip mixed in playing order at a fixed gain (SynthStream): it can play while it is
    // being made, and what was made of it before the game quit is kept in the cache and carried on
    // from at the next start.
    [[nodiscard]] static std::shared_ptr<AudioClip> Streamed(std::string name, Synth score, float gain);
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
    // True while a worker makes (or reads back) the samples and they are not there yet.
    [[nodiscard]] bool beingMade() const { return !ready() && pending_.valid(); }
    // Starts getting the samples on a worker thread: read from the cache when it holds them, else
    // made and then stored there. Does nothing when made or already started.
    void RenderInBackground(std::shared_ptr<const ClipCache> cache = nullptr) const;
    // A streamed clip's render stops keeping pace with the clock and goes as fast as it can (for a
    // player that needs the whole clip before it plays).
    void Hurry() const;
    // True for a clip made by Streamed.
    [[nodiscard]] bool streamed() const { return stream_ != nullptr; }
    // How many frames from the start are made: all once rendered; for a streamed clip, as many as
    // its render has got to (any thread may ask).
    [[nodiscard]] int framesMade() const;
    // A streamed clip's samples while they are being made: its first framesMade() frames may be
    // read from any thread. nullptr before its render started.
    [[nodiscard]] const std::int16_t* streamData() const;
    // The count framesMade() reads for a streamed clip, for a reader that cannot call in (the
    // page's audio thread reads it from the game's memory); nullptr for any other clip.
    [[nodiscard]] const std::atomic<int>* streamMade() const { return stream_ ? &stream_->made : nullptr; }
    // What the clip's samples are kept under in a cache; 0 for a clip that is never cached.
    [[nodiscard]] std::uint64_t cacheKey() const { return cacheKey_; }

    // How a streamed clip's render keeps ahead of the clock: its first seconds at once, then this
    // many seconds of it a second, up to this far ahead.
    static constexpr double kStreamFirstSeconds = 2.0;
    static constexpr double kStreamPace = 4.0;
    static constexpr double kStreamAheadSeconds = 10.0;
    // Frames of a clip of that many seconds (the rounding every clip and synth buffer shares).
    [[nodiscard]] static int FramesFor(float seconds);

private:
    using Make = std::function<std::vector<std::int16_t>(const std::atomic<bool>& stop)>;
    // A streamed clip's buffer, filled from the start by its render and read as it goes. Its pages
    // are touched only as the render reaches them, so memory grows with what is made.
    struct Stream {
        std::shared_ptr<const Synth> score;
        float gain = 1;
        std::unique_ptr<std::int16_t[]> pcm; // all the frames, allocated when the render starts
        std::atomic<int> made{0};
        // The render keeps only so far ahead of the clock unless someone waits for all of it.
        std::mutex mutex;
        std::condition_variable wake;
        bool hurry = false;
        bool stop = false;
    };
    AudioClip(std::string name, std::shared_ptr<Stream> stream, int frames, std::uint64_t key);
    // Fills the stream: what the cache holds first, then mixed on from there until done or told
    // to stop; keeps what it got to in the cache.
    static void FillStream(Stream& s, const ClipCache* cache, const std::string& name, std::uint64_t key, int frames);

    std::string name_;
    int frames_ = 0;
    std::uint64_t cacheKey_ = 0;
    mutable Make make_;
    // Shared with a background render, which gives up when it is set.
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    mutable std::future<std::vector<std::int16_t>> pending_;
    mutable std::vector<std::int16_t> samples_;
    mutable bool rendered_ = false;
    std::shared_ptr<Stream> stream_;
};

// Clips are shared: by the components that hold them, a source playing one, the mixer's chunk.
using AudioClipPtr = std::shared_ptr<const AudioClip>;

} // namespace eng
