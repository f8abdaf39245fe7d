#pragma once
// Plays the short effects by name on two sources used in turn, so that a new effect does not
// always cut the one before it. One per process: it survives reloads of the board scene, and a
// copy arriving with a later load destroys itself.

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace eng {
class AudioSource;
}

class SoundManager : public eng::Component {
public:
    // The single live instance (nullptr before the first wakes).
    static inline SoundManager* instance = nullptr;
    eng::AudioSource* AS1 = nullptr;
    eng::AudioSource* AS2 = nullptr;
    eng::AudioClipPtr move;
    eng::AudioClipPtr merge;
    eng::AudioClipPtr pop;
    eng::AudioClipPtr toggle;
    eng::AudioClipPtr change;
    eng::AudioClipPtr close;
    eng::AudioClipPtr lost;
    eng::AudioClipPtr best;
    eng::AudioClipPtr merge2;
    // The first source is held by an effect that has not yet run its length.
    bool firstSourceIsUsed = false;

    ~SoundManager() override;

    // The single live instance.
    [[nodiscard]] static SoundManager* Instance() { return instance; }
    // Single-instance set-up: the first one stays across loads, a later copy destroys itself.
    void Awake() override;
    // Plays the named effect ("move", "merge", ...) at volume 0..1, when sound is on.
    void PlaySound(const std::string& sound, float volume);

    // Keeps the sound device only while sound or music is on, so that a player who has turned both
    // off has no audio thread waking (see eng::Audio::SetDeviceWanted). Call when either switch
    // changes or is read from the store.
    static void KeepDeviceForSwitches();

private:
    eng::Routine FreeFirstSource(float seconds);
};
