/*
 * Appends an event for each play that has a clip and for each stop, then passes the call to the
 * silent backend, which keeps the channel state.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Routine.h"

namespace eng {

void RecordingAudioBackend::Play(int channel, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    if (!clip) return;
    events_.push_back({AudioEvent::Kind::Play, clip->name(), volume, channel, RoutineClockNow(), loop});
    SilentAudioBackend::Play(channel, clip, volume, loop);
}

void RecordingAudioBackend::Stop(int channel) {
    // Recorded before the base class stops the channel, because afterwards playingClip would give
    // an empty name.
    events_.push_back(
        {AudioEvent::Kind::Stop, playingClip(channel), volumeOf(channel), channel, RoutineClockNow(), false});
    SilentAudioBackend::Stop(channel);
}

std::vector<AudioEvent> RecordingAudioBackend::plays(int channel) const {
    std::vector<AudioEvent> out;
    for (const auto& e : events_)
        if (e.kind == AudioEvent::Kind::Play && (channel < 0 || e.channel == channel)) out.push_back(e);
    return out;
}

} // namespace eng
