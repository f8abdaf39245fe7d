#pragma once
// The game's sounds, all made by our own synthesiser (no sound files): nine short effects and
// the music. Clips are recipes: their samples are made the first time they play, so a headless
// run or a service copy that destroys itself never pays for them.

#include <array>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {
class GameObject;
}

class AudioAssets {
public:
    AudioAssets() = delete;

    // The nine effect names SoundManager accepts.
    static constexpr std::array<std::string_view, 9> kEffectNames{"move",   "merge", "merge2", "pop", "toggle",
                                                                  "change", "close", "lost",   "best"};

    // A new clip of the named effect; nullptr for a name that is not an effect.
    [[nodiscard]] static eng::AudioClipPtr Effect(std::string_view name);
    // The music clips, in playing order.
    [[nodiscard]] static std::vector<eng::AudioClipPtr> Music();

    // Creates the top-level "SoundManager" object: two sources and the nine effects.
    static eng::GameObject* CreateSoundManager();
    // Creates the top-level "MusicManager" object with its source and the music. Create it after
    // the screen flow, whose wake loads the switches the music's wake reads.
    static eng::GameObject* CreateMusicManager();
};
