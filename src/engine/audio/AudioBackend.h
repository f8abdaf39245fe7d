#pragma once
// What the audio device does for the sources: play a clip on a channel, stop it, change its
// volume, tell whether it still plays. Three realisations: the SDL2_mixer device, a silent one
// for headless runs and a recording one for tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip;

// One play or stop, as the recording backend keeps it.
struct AudioEvent {
    enum class Kind : std::uint8_t { Play, Stop };
    Kind kind = Kind::Play;
    std::string clip;   // name of the clip played (for Stop: the clip that was on the channel)
    float volume = 0.f; // volume it was played at
    int channel = -1;
    double time = 0; // game time of the call
    bool loop = false;
};

class AudioBackend {
public:
    AudioBackend() = default;
    virtual ~AudioBackend() = default;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    // Short name for logs and tests: "mixer", "silent", "recording".
    [[nodiscard]] virtual const char* name() const = 0;
    // True when clips must carry samples because something really mixes them.
    [[nodiscard]] virtual bool needsSamples() const = 0;

    // Plays clip on channel from its start at volume (0..1), cutting what the channel played.
    virtual void Play(int channel, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) = 0;
    // Stops the channel (nothing happens when it is silent already).
    virtual void Stop(int channel) = 0;
    // Changes the volume of what the channel plays (0..1).
    virtual void SetVolume(int channel, float volume) = 0;
    // True while the channel plays.
    [[nodiscard]] virtual bool IsPlaying(int channel) const = 0;
    // Once per frame: lets a backend finish work it had to defer (nothing for most).
    virtual void Update() {}
    // True while Update has deferred work left.
    [[nodiscard]] virtual bool waiting() const { return false; }
    // A clip the game will soon play (Audio::Prepare): a backend may get it ready beforehand.
    virtual void Prepare(const std::shared_ptr<const AudioClip>& /*clip*/) {}

    // Hands out a free channel (lowest first); each source owns one.
    [[nodiscard]] int AcquireChannel();
    // Gives a channel back, stopping it first.
    void ReleaseChannel(int channel);
    // Number of channels handed out and not given back.
    [[nodiscard]] int channelsInUse() const;

protected:
    // Called when a channel index >= count-1 is about to be used.
    virtual void EnsureChannels(int /*count*/) {}

private:
    std::vector<bool> used_;
};

} // namespace eng
