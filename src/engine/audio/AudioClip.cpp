#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/audio/ClipCache.h"
#include "engine/audio/SynthStream.h"

namespace eng {

namespace {

// One worker makes the short clips got ready ahead, one after the other: each takes a few
// milliseconds, and made side by side on a thread each they would hold all their mixing buffers
// at once. It lives as long as the process (a clip freed late still finds it).
class ShortClipWorker {
public:
    using Work = std::function<std::vector<std::int16_t>()>;
    static std::future<std::vector<std::int16_t>> Post(Work work) {
        static ShortClipWorker* worker = new ShortClipWorker();
        std::packaged_task<std::vector<std::int16_t>()> task(std::move(work));
        auto done = task.get_future();
        {
            const std::lock_guard lock(worker->mutex_);
            if (!worker->started_) {
                std::thread(&ShortClipWorker::Run, worker).detach();
                worker->started_ = true;
            }
            worker->queue_.push_back(std::move(task));
        }
        worker->wake_.notify_one();
        return done;
    }

private:
    void Run() {
        for (;;) {
            std::packaged_task<std::vector<std::int16_t>()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty(); });
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<std::vector<std::int16_t>()>> queue_;
    bool started_ = false;
};

} // namespace

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples)
    : name_(std::move(name)), frames_(static_cast<int>(samples.size() / kChannels)), samples_(std::move(samples)),
      rendered_(true) {
    samples_.resize(static_cast<size_t>(frames_) * kChannels);
}

AudioClip::AudioClip(std::string name, float seconds, Recipe recipe)
    : name_(std::move(name)), frames_(FramesFor(seconds)) {
    if (recipe) make_ = [recipe = std::move(recipe)](const std::atomic<bool>&) { return recipe(); };
}

AudioClip::AudioClip(std::string name, Synth score, float peak)
    : name_(std::move(name)), frames_(score.frames()), cacheKey_(score.Fingerprint(peak)) {
    make_ = [score = std::make_shared<const Synth>(std::move(score)), peak](const std::atomic<bool>& stop) {
        return score->ToPcm(peak, &stop);
    };
}

AudioClip::AudioClip(std::string name, std::shared_ptr<Stream> stream, int frames, std::uint64_t key)
    : name_(std::move(name)), frames_(frames), cacheKey_(key), stream_(std::move(stream)) {}

std::shared_ptr<AudioClip> AudioClip::Streamed(std::string name, Synth score, float gain) {
    auto stream = std::make_shared<Stream>();
    const int frames = score.frames();
    const std::uint64_t key = SynthStream::Fingerprint(score, gain);
    stream->score = std::make_shared<const Synth>(std::move(score));
    stream->gain = gain;
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(stream), frames, key));
}

int AudioClip::framesMade() const {
    if (stream_) return stream_->made.load(std::memory_order_acquire);
    return rendered_ ? frames_ : 0;
}

void AudioClip::Hurry() const {
    if (!stream_) return;
    const std::lock_guard lock(stream_->mutex);
    stream_->hurry = true;
    stream_->wake.notify_all();
}

const std::int16_t* AudioClip::streamData() const {
    return stream_ ? stream_->pcm.get() : nullptr;
}

void AudioClip::FillStream(Stream& s, const ClipCache* cache, const std::string& name, std::uint64_t key, int frames) {
    using Clock = std::chrono::steady_clock;
    const auto began = Clock::now();
    int at = cache ? cache->LoadStart(name, key, frames, s.pcm.get()) : 0;
    s.made.store(at, std::memory_order_release);
    const int kept = at;
    std::optional<SynthStream> mixer; // only when something is left to make
    if (at < frames) mixer.emplace(s.score, s.gain);
    while (at < frames) {
        {
            // Made ahead of a player who started with the render: the first seconds at once, then
            // four seconds a second until ten seconds ahead, which is plenty on a busy machine. The
            // work (and the memory) is spread over the piece instead of its first moment, where
            // the first frame is being drawn.
            std::unique_lock lock(s.mutex);
            const auto allowed = [](double since) {
                return std::min(since + kStreamAheadSeconds, kStreamFirstSeconds + kStreamPace * since);
            };
            const auto due = [&] {
                const double since = std::chrono::duration<double>(Clock::now() - began).count();
                return static_cast<double>(at) < allowed(since) * kSampleRate;
            };
            while (!s.stop && !s.hurry && !due()) {
                // When `allowed` passes what is made, and a quarter of a second more to make a
                // stretch at a time.
                const double made = static_cast<double>(at) / kSampleRate;
                const double when =
                    std::max(made - kStreamAheadSeconds, (made - kStreamFirstSeconds) / kStreamPace) + 0.25;
                s.wake.wait_until(
                    lock, began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(when)));
            }
            if (s.stop) break;
        }
        const int count = std::min(frames - at, SynthStream::kBlockFrames);
        mixer->Render(at, count, s.pcm.get() + static_cast<size_t>(at) * kChannels);
        at += count;
        s.made.store(at, std::memory_order_release);
    }
    // What was made is kept, whole or as far as it got, so no start makes the same part twice.
    if (cache && at > kept) (void)cache->StoreStart(name, key, frames, s.pcm.get(), at);
}

// A render on a worker owns nothing of ours but the stop flag; mixing looks at the flag every few
// thousand samples, so the wait here is a few milliseconds at most, never the whole render.
AudioClip::~AudioClip() {
    stop_->store(true);
    if (stream_) {
        const std::lock_guard lock(stream_->mutex);
        stream_->stop = true;
        stream_->wake.notify_all();
    }
    if (pending_.valid()) pending_.wait();
}

int AudioClip::FramesFor(float seconds) {
    if (!(seconds > 0)) return 0;
    // Ten minutes is far beyond any clip of ours and keeps the frame count inside an int.
    seconds = std::min(seconds, 600.f);
    return static_cast<int>(std::lround(static_cast<double>(seconds) * kSampleRate));
}

const std::vector<std::int16_t>& AudioClip::samples() const {
    if (stream_) {
        // A copy of the stream, for those who want the whole clip as one vector (the mixer reads
        // the stream itself).
        if (rendered_) return samples_;
        if (pending_.valid()) {
            Hurry();
            pending_.get();
        } else {
            if (!stream_->pcm) stream_->pcm.reset(new std::int16_t[static_cast<size_t>(frames_) * kChannels]);
            stream_->hurry = true;
            FillStream(*stream_, nullptr, name_, cacheKey_, frames_);
        }
        const std::int16_t* pcm = stream_->pcm.get();
        samples_.assign(pcm, pcm + static_cast<size_t>(frames_) * kChannels);
        rendered_ = true;
        return samples_;
    }
    if (rendered_) return samples_;
    if (pending_.valid())
        samples_ = pending_.get();
    else if (make_)
        samples_ = make_(*stop_);
    make_ = nullptr;
    // The length promised up front wins over whatever the recipe made.
    samples_.resize(static_cast<size_t>(frames_) * kChannels, 0);
    rendered_ = true;
    return samples_;
}

bool AudioClip::ready() const {
    if (rendered_) return true;
    return pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void AudioClip::RenderInBackground(std::shared_ptr<const ClipCache> cache) const {
    if (stream_) {
        if (rendered_ || pending_.valid()) return;
        // Allocated here, before any reader can see it, and never moved after; left unset, as
        // only the frames made are ever read.
        if (!stream_->pcm) stream_->pcm.reset(new std::int16_t[static_cast<size_t>(frames_) * kChannels]);
        try {
            pending_ = std::async(std::launch::async,
                                  [s = stream_, cache = std::move(cache), key = cacheKey_, name = name_,
                                   frames = frames_]() -> std::vector<std::int16_t> {
                                      FillStream(*s, cache.get(), name, key, frames);
                                      return {};
                                  });
        } catch (const std::system_error&) {
            // No thread to be had: samples() will make them on the spot instead.
        }
        return;
    }
    if (rendered_ || pending_.valid() || !make_) return;
    if (!cacheKey_) cache = nullptr;
    auto work = [make = make_, stop = stop_, cache = std::move(cache), key = cacheKey_, name = name_,
                 frames = frames_]() -> std::vector<std::int16_t> {
        if (cache)
            if (auto kept = cache->Load(name, key, frames)) return std::move(*kept);
        std::vector<std::int16_t> pcm = make(*stop);
        // Only a whole clip is worth keeping: a stopped render is thrown away.
        if (cache && !stop->load() && pcm.size() == static_cast<size_t>(frames) * kChannels)
            (void)cache->Store(name, key, pcm);
        return pcm;
    };
    try {
        pending_ = ShortClipWorker::Post(std::move(work));
        make_ = nullptr;
    } catch (const std::system_error&) {
        // No thread to be had: samples() will make them on the spot instead.
    }
}

} // namespace eng
