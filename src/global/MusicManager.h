#pragma once
// Plays the music clips one after the other, in a cycle, with a second of quiet between them.
// One per process, like SoundManager; it starts the music when it wakes if music is on.

#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace eng {
class AudioSource;
}

class MusicManager : public eng::Component {
public:
    // The music, in playing order (at least one clip).
    std::vector<eng::AudioClipPtr> clips;
    // Music volume 0..1.
    float volume = 0.5f;
    // The object's own source, taken when the component wakes.
    eng::AudioSource* AS = nullptr;
    // The single live instance (nullptr before the first wakes).
    static inline MusicManager* instance = nullptr;
    // Index in clips of the clip the next PlayMusic starts.
    std::int32_t currentClip = 0;
    // The pending next-clip routine.
    eng::RoutineHandle co{};

    ~MusicManager() override;

    // The single live instance.
    [[nodiscard]] static MusicManager* Instance() { return instance; }
    // Single-instance set-up, takes the source, and starts the music when it is switched on.
    void Awake() override;
    // Starts the next clip of the cycle and schedules the one after it, when music is on.
    void PlayMusic();
    // Stops the music and the schedule; the cycle goes on from the next clip later.
    void StopMusic();

private:
    eng::Routine NextClip(float delay);
};
