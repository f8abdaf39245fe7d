#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>
#include <utility>

namespace eng {

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples)
    : name_(std::move(name)), frames_(static_cast<int>(samples.size() / kChannels)), samples_(std::move(samples)),
      rendered_(true) {
    samples_.resize(static_cast<size_t>(frames_) * kChannels);
}

AudioClip::AudioClip(std::string name, float seconds, Recipe recipe)
    : name_(std::move(name)), frames_(FramesFor(seconds)), recipe_(std::move(recipe)) {}

// A pending render owns nothing of ours, but its future must be waited for before we go.
AudioClip::~AudioClip() {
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
    else if (recipe_)
        samples_ = recipe_();
    recipe_ = nullptr;
    // The length promised up front wins over whatever the recipe made.
    samples_.resize(static_cast<size_t>(frames_) * kChannels, 0);
    rendered_ = true;
    return samples_;
}

bool AudioClip::ready() const {
    if (rendered_) return true;
    return pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void AudioClip::RenderInBackground() const {
    if (rendered_ || pending_.valid() || !recipe_) return;
    try {
        pending_ = std::async(std::launch::async, recipe_);
        recipe_ = nullptr;
    } catch (const std::system_error&) {
        // No thread to be had: samples() will make them on the spot instead.
    }
}

} // namespace eng
