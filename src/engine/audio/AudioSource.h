#pragma once
// A component that plays one clip at a time on a mixer channel of its own: clip, volume, repeat
// flag, Play from the start, Stop. The channel is taken from the engine's audio device on first
// use and given back when the component goes.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace eng {

class AudioBackend;

class AudioSource : public Component {
public:
    AudioSource() = default;
    // A source with a clip and volume already set (the scene builder's shorthand).
    explicit AudioSource(AudioClipPtr clip, float volume = 1.f, bool loop = false);
    ~AudioSource() override;

    // The clip the next Play plays (nullptr: none).
    [[nodiscard]] const AudioClipPtr& clip() const { return clip_; }
    // Changes the clip; what plays goes on until the next Play or Stop.
    void SetClip(AudioClipPtr clip) { clip_ = std::move(clip); }
    [[nodiscard]] float volume() const { return volume_; }
    // Volume 0..1 (clamped); applies at once to what this source plays.
    void SetVolume(float volume);
    // Whether the clip repeats until stopped.
    [[nodiscard]] bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }

    // Plays the clip from its start, cutting whatever this source played. Nothing without a clip.
    void Play();
    // Stops this source.
    void Stop();
    // True while this source's clip is sounding.
    [[nodiscard]] bool isPlaying() const;
    // Mixer channel of this source, -1 before its first play.
    [[nodiscard]] int channel() const { return channel_; }

private:
    // The backend this source's channel lives on, taking a channel first when there is none yet or
    // the device was reopened since. nullptr when there is no device.
    AudioBackend* Channel();
    [[nodiscard]] AudioBackend* CurrentChannel() const;

    AudioClipPtr clip_;
    float volume_ = 1.f;
    bool loop_ = false;
    std::weak_ptr<AudioBackend> backend_;
    int channel_ = -1;
};

} // namespace eng
