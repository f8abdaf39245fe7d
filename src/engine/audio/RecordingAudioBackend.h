#pragma once
// For tests: behaves like the silent backend and records every play and stop with the clip's
// name, the volume, the channel and the game time.

#include <vector>

#include "engine/audio/SilentAudioBackend.h"

namespace eng {

class RecordingAudioBackend : public SilentAudioBackend {
public:
    [[nodiscard]] const char* name() const override { return "recording"; }
    void Play(int channel, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
    void Stop(int channel) override;

    // Everything played and stopped so far, oldest first.
    [[nodiscard]] const std::vector<AudioEvent>& events() const { return events_; }
    // The plays only, optionally of one channel (-1: every channel).
    [[nodiscard]] std::vector<AudioEvent> plays(int channel = -1) const;
    // Forgets the events (what plays goes on playing).
    void Clear() { events_.clear(); }

private:
    std::vector<AudioEvent> events_;
};

} // namespace eng
