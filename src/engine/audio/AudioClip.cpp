#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>
#include <utility>

#include "engine/audio/ClipCache.h"

namespace eng {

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

// A render on a worker owns nothing of ours but the stop flag; mixing looks at the flag every few
// thousand samples, so the wait here is a few milliseconds at most, never the whole render.
AudioClip::~AudioClip() {
    stop_->store(true);
    if (pending_.valid()) pending_.wait();
}

int AudioClip::FramesFor(float seconds) {
    if (!(seconds > 0)) return 0;
    // Ten minutes is far beyond any clip of ours and keeps the frame count inside an int.
    seconds = std::min(seconds, 600.f);
    return static_cast<int>(std::lround(static_cast<double>(seconds) * kSampleRate));
}

const std::vector<std::int16_t>& AudioClip::samples() const {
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
        pending_ = std::async(std::launch::async, std::move(work));
        make_ = nullptr;
    } catch (const std::system_error&) {
        // No thread to be had: samples() will make them on the spot instead.
    }
}

} // namespace eng
