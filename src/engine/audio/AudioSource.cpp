/*
 * Ties a clip to one channel of the engine's current backend. Play may take a channel; SetVolume,
 * Stop and isPlaying only use one already held. The backend is held weakly, so a source can
 * outlive it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"

namespace eng {

AudioSource::AudioSource(AudioClipPtr clip, float volume, bool loop)
    : clip_(std::move(clip)), volume_(std::clamp(volume, 0.f, 1.f)), loop_(loop) {}

AudioSource::~AudioSource() {
    if (auto b = backend_.lock()) b->ReleaseChannel(channel_);
}

AudioBackend* AudioSource::CurrentChannel() const {
    if (channel_ < 0) return nullptr;
    // A backend that was closed (or replaced) took our channel with it.
    auto b = backend_.lock();
    // A backend can still be alive yet no longer be the engine's; comparing the two keeps an old
    // channel number from reaching the new device.
    if (!b || !Engine::HasCurrent() || Engine::Current().audio().backend() != b.get()) return nullptr;
    return b.get();
}

AudioBackend* AudioSource::Channel() {
    if (AudioBackend* b = CurrentChannel()) return b;
    if (!Engine::HasCurrent()) return nullptr;
    const auto& shared = Engine::Current().audio().sharedBackend();
    if (!shared) return nullptr;
    // A replaced backend that is still alive gets its channel back before channel_ is overwritten,
    // as the number is lost after that.
    if (auto old = backend_.lock()) old->ReleaseChannel(channel_);
    backend_ = shared;
    channel_ = shared->AcquireChannel();
    return shared.get();
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.f, 1.f);
    if (AudioBackend* b = CurrentChannel()) b->SetVolume(channel_, volume_);
}

void AudioSource::Play() {
    if (!clip_) return;
    if (AudioBackend* b = Channel()) b->Play(channel_, clip_, volume_, loop_);
}

void AudioSource::Stop() {
    if (AudioBackend* b = CurrentChannel()) b->Stop(channel_);
}

bool AudioSource::isPlaying() const {
    const AudioBackend* b = CurrentChannel();
    return b && b->IsPlaying(channel_);
}

} // namespace eng
