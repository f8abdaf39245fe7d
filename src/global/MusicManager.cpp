#include "global/MusicManager.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "static/StaticData.h"

MusicManager::~MusicManager() {
    if (instance == this) instance = nullptr;
}

void MusicManager::Awake() {
    if (instance && instance != this && !instance->gameObject().destroyed()) {
        eng::Destroy(&gameObject());
        return;
    }
    instance = this;
    AS = gameObject().Get<eng::AudioSource>();
    if (AS) {
        AS->SetLoop(false);
        AS->SetVolume(volume);
    } else {
        eng::Log::Warn("music: the MusicManager object has no audio source; the game plays no music");
    }
    gameObject().KeepAcrossLoads();
    if (StaticData::state.musicOn) PlayMusic();
}

void MusicManager::PlayMusic() {
    if (!StaticData::state.musicOn) return;
    if (co) {
        StopRoutine(co);
        co = {};
    }
    if (!AS || clips.empty()) return;
    if (currentClip < 0 || currentClip >= static_cast<std::int32_t>(clips.size())) currentClip = 0;

    const eng::AudioClipPtr& clip = clips[static_cast<size_t>(currentClip)];
    AS->SetClip(clip);
    AS->Play();
    if (++currentClip == static_cast<std::int32_t>(clips.size())) currentClip = 0;
    // The next clip is got ready when it plays: read back from the cache in a moment, or, the
    // first time on a machine, made while the device waits for it. Getting it now would hold two
    // pieces in memory from the start.
    co = StartRoutine(NextClip((clip ? clip->length() : 0.f) + 1.f));
}

void MusicManager::StopMusic() {
    if (AS) AS->Stop();
    if (co) {
        StopRoutine(co);
        co = {};
    }
}

eng::Routine MusicManager::NextClip(float delay) {
    co_await eng::Seconds(delay);
    // This routine is over once it calls PlayMusic, which must not stop it mid-call.
    co = {};
    PlayMusic();
}
