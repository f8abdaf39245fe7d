/*
 * Keeps one voice per channel and works out from the game clock whether it still sounds. Play
 * stamps the start time and length, Stop only clears a flag, and IsPlaying compares the clock with
 * them when asked. Channels outside the list are ignored or read as silent.
 */
#include "engine/audio/SilentAudioBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Routine.h"

namespace eng {

void SilentAudioBackend::EnsureChannels(int count) {
    // Only grows, so a smaller count never drops a channel's state.
    if (count > static_cast<int>(voices_.size())) voices_.resize(static_cast<size_t>(count));
}

const SilentAudioBackend::Voice* SilentAudioBackend::voice(int channel) const {
    if (channel < 0 || channel >= static_cast<int>(voices_.size())) return nullptr;
    return &voices_[static_cast<size_t>(channel)];
}

void SilentAudioBackend::Play(int channel, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    if (channel < 0 || !clip) return;
    EnsureChannels(channel + 1);
    Voice& v = voices_[static_cast<size_t>(channel)];
    v.clip = clip->name();
    v.length = clip->length();
    v.start = RoutineClockNow();
    v.volume = volume;
    v.loop = loop;
    v.on = true;
}

void SilentAudioBackend::Stop(int channel) {
    if (channel < 0 || channel >= static_cast<int>(voices_.size())) return;
    voices_[static_cast<size_t>(channel)].on = false;
}

void SilentAudioBackend::SetVolume(int channel, float volume) {
    if (channel < 0 || channel >= static_cast<int>(voices_.size())) return;
    voices_[static_cast<size_t>(channel)].volume = volume;
}

// The flag stays set after a clip runs out, so its end is found here: 2 s started at 10 are over
// at 12. A loop goes on until stopped, unless its length is 0.
bool SilentAudioBackend::IsPlaying(int channel) const {
    const Voice* v = voice(channel);
    if (!v || !v->on) return false;
    // Same clock and comparison as a routine waiting the clip's length: at that moment it is over.
    return v->loop ? v->length > 0 : RoutineClockNow() < v->start + static_cast<double>(v->length);
}

float SilentAudioBackend::volumeOf(int channel) const {
    const Voice* v = voice(channel);
    return v ? v->volume : 0.f;
}

std::string SilentAudioBackend::playingClip(int channel) const {
    const Voice* v = voice(channel);
    return v && IsPlaying(channel) ? v->clip : std::string{};
}

} // namespace eng
