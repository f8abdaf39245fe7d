#include "engine/audio/Audio.h"

#include <cstdlib>
#include <string_view>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/ClipCache.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/audio/SilentAudioBackend.h"
#if defined(__EMSCRIPTEN__)
#include "engine/audio/BrowserAudioOutput.h"
#include "engine/audio/WebAudioBackend.h"
#else
#include "engine/audio/MixerAudioBackend.h"
#endif
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace eng {

Audio::Audio() = default;

Audio::~Audio() {
    Close();
}

bool Audio::Open(bool headless, bool useRecording) {
    Close();
    const char* env = std::getenv("TESK_AUDIO");
    const std::string_view forced = env ? env : "";
    if (useRecording || forced == "recording") {
        auto rec = std::make_shared<RecordingAudioBackend>();
        recording_ = rec.get();
        backend_ = std::move(rec);
    } else if (headless || forced == "silent") {
        backend_ = std::make_shared<SilentAudioBackend>();
#if defined(__EMSCRIPTEN__)
    } else {
        OpenWeb();
#else
    } else if (NothingCanSound(SoundPlaces::Here())) {
        // No card and no sound server: a device here would be SDL's dummy one, a thread waking
        // forty times a second to mix music nobody hears. The silent backend keeps the same
        // lengths by the game's clock, and nothing is synthesised.
        Log::Info("audio: no sound card or sound server here; playing without sound");
        backend_ = std::make_shared<SilentAudioBackend>();
    } else if (!OpenMixer()) {
        Log::Warn("audio: playing without sound");
        backend_ = std::make_shared<SilentAudioBackend>();
#endif
    }
    if (forced != "" && forced != "recording" && forced != "silent")
        Log::Warn("audio: TESK_AUDIO='" + std::string(forced) + "' is not 'recording' or 'silent'; ignored");
    return true;
}

#if defined(__EMSCRIPTEN__)
void Audio::OpenWeb() {
    // No clip cache: the page's cache folder is in memory, gone at the next visit, and a clip kept
    // there would only be a second copy of its samples (the music's are megabytes).
    backend_ = std::make_shared<WebAudioBackend>(std::make_unique<BrowserAudioOutput>());
    Log::Info("audio: the browser's Web Audio, from the player's first touch or key");
}
#else
bool Audio::OpenMixer() {
    auto mixer = MixerAudioBackend::Open();
    if (!mixer) return false;
    // The sounds are made once on this machine and read back at every later start.
    cache_ = std::make_shared<const ClipCache>(Platform::CacheFolder() + "sounds");
    mixer->UseCache(cache_);
    backend_ = std::move(mixer);
    return true;
}
#endif

void Audio::Close() {
    // Sources keep only a weak hold on the backend, so dropping it here ends every channel.
    backend_.reset();
    recording_ = nullptr;
    cache_.reset();
    deviceLetGo_ = false;
}

void Audio::SetDeviceWanted(bool wanted) {
#if !defined(__EMSCRIPTEN__)
    if (!wanted && dynamic_cast<MixerAudioBackend*>(backend_.get())) {
        Log::Info("audio: sound and music are off; the sound device is let go until one is on again");
        backend_ = std::make_shared<SilentAudioBackend>();
        cache_.reset();
        deviceLetGo_ = true;
    } else if (wanted && deviceLetGo_) {
        deviceLetGo_ = false;
        if (!OpenMixer()) Log::Warn("audio: the sound device did not open again; playing without sound");
    }
#else
    // The page's context rests by itself while nothing sounds.
    (void)wanted;
#endif
}

void Audio::Update() {
    if (backend_) backend_->Update();
}

void Audio::Prepare(const AudioClipPtr& clip) const {
    if (!clip || !backend_ || !backend_->needsSamples()) return;
    clip->RenderInBackground(cache_);
    backend_->Prepare(clip);
}

bool Audio::waiting() const {
    return backend_ && backend_->waiting();
}

const char* Audio::backendName() const {
    return backend_ ? backend_->name() : "closed";
}

} // namespace eng
