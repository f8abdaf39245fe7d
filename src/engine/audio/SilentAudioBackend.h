#pragma once
// No device at all (headless runs): remembers what each channel would be playing and for how
// long, by the engine's game time, so clip lengths and isPlaying behave as with sound.

#include <vector>

#include "engine/audio/AudioBackend.h"

namespace eng {

class SilentAudioBackend : public AudioBackend {
public:
    [[nodiscard]] const char* name() const override { return "silent"; }
    [[nodiscard]] bool needsSamples() const override { return false; }
    void Play(int channel, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
    void Stop(int channel) override;
    void SetVolume(int channel, float volume) override;
    [[nodiscard]] bool IsPlaying(int channel) const override;

    // Volume of what the channel plays or played last (0 for a channel never used).
    [[nodiscard]] float volumeOf(int channel) const;
    // Name of the clip the channel plays, empty when silent.
    [[nodiscard]] std::string playingClip(int channel) const;

protected:
    void EnsureChannels(int count) override;

private:
    struct Voice {
        std::string clip;
        float length = 0;
        double start = 0;
        float volume = 0;
        bool loop = false;
        bool on = false;
    };
    [[nodiscard]] const Voice* voice(int channel) const;
    std::vector<Voice> voices_;
};

} // namespace eng
