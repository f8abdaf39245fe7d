#include "global/SoundManager.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "static/StaticData.h"

SoundManager::~SoundManager() {
    if (instance == this) instance = nullptr;
}

void SoundManager::Awake() {
    if (instance && instance != this && !instance->gameObject().destroyed()) {
        eng::Destroy(&gameObject());
        return;
    }
    instance = this;
    gameObject().KeepAcrossLoads();
    // Made ahead on a worker while the start screen shows, so no first effect holds up a frame.
    if (eng::Engine::HasCurrent())
        for (const auto* clip : {&move, &merge, &pop, &toggle, &change, &close, &lost, &best, &merge2})
            eng::Engine::Current().audio().Prepare(*clip);
}

void SoundManager::KeepDeviceForSwitches() {
    if (!eng::Engine::HasCurrent()) return;
    eng::Audio& audio = eng::Engine::Current().audio();
    audio.SetDeviceWanted(StaticData::state.soundOn || StaticData::state.musicOn);
    // A device just taken back has the effects made ahead again (nothing happens for those made).
    if (instance)
        for (const auto* clip :
             {&instance->move, &instance->merge, &instance->pop, &instance->toggle, &instance->change, &instance->close,
              &instance->lost, &instance->best, &instance->merge2})
            audio.Prepare(*clip);
}

void SoundManager::PlaySound(const std::string& sound, float volume) {
    if (!StaticData::state.soundOn) return;
    eng::AudioSource* source = firstSourceIsUsed ? AS2 : AS1;
    if (!source) return;

    const eng::AudioClipPtr* clip = nullptr;
    if (sound == "move")
        clip = &move;
    else if (sound == "merge")
        clip = &merge;
    else if (sound == "pop")
        clip = &pop;
    else if (sound == "toggle")
        clip = &toggle;
    else if (sound == "change")
        clip = &change;
    else if (sound == "close")
        clip = &close;
    else if (sound == "lost")
        clip = &lost;
    else if (sound == "best")
        clip = &best;
    else if (sound == "merge2")
        clip = &merge2;
    // Any other name replays whatever the source held last.
    if (clip) source->SetClip(*clip);

    source->SetVolume(volume);
    source->Play();

    if (!firstSourceIsUsed) {
        firstSourceIsUsed = true;
        // A source that never had a clip holds nothing, so it is free again at once.
        const float length = source->clip() ? source->clip()->length() : 0.f;
        StartRoutine(FreeFirstSource(length));
    }
}

eng::Routine SoundManager::FreeFirstSource(float seconds) {
    co_await eng::Seconds(seconds);
    firstSourceIsUsed = false;
}
