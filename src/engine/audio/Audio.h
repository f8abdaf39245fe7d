#pragma once
// The audio device the engine owns (Engine::audio()). It picks a backend when opened: SDL2_mixer
// for a normal run (in the page, the browser's Web Audio), silence for --headless and on a machine
// that cannot sound (no card, no sound server), a recording backend for tests (TESK_AUDIO=recording,
// or Open(..., true)). Audio sources find the backend here; until Open (and after Close) there is
// none and sources play nothing.

#include <memory>

#include "engine/audio/AudioClip.h"

namespace eng {

class AudioBackend;
class ClipCache;
class RecordingAudioBackend;

class Audio {
public:
    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Opens the backend (closing any open one). Always succeeds: a device that cannot be opened
    // leaves the silent backend in place with a log line. TESK_AUDIO=recording or =silent in the
    // environment overrides the choice.
    bool Open(bool headless, bool useRecording = false);
    // Stops everything and lets the device go.
    void Close();
    // Lets the sound device go while nothing may sound (the player has turned off both sound and
    // music): its thread no longer wakes every few milliseconds to mix silence. It is taken again
    // when something may sound. Only the real device is let go; the silent and recording backends
    // stay as they are. Sources find the backend in place at their next play.
    void SetDeviceWanted(bool wanted);
    // Once per frame: starts music whose samples were still being made when it was asked to play.
    void Update();
    // Starts getting a clip's samples on a worker thread when this device will need them, so its
    // first play does not wait: read back from the cache folder when kept there, else made and
    // kept (nothing happens on the silent and recording backends). The page's device also makes
    // the clip's buffer in the browser once its context is there.
    void Prepare(const AudioClipPtr& clip) const;

    [[nodiscard]] bool isOpen() const { return backend_ != nullptr; }
    // True while a play waits for its clip's samples (Update must keep looking every frame).
    [[nodiscard]] bool waiting() const;
    // The backend in use, or nullptr when closed.
    [[nodiscard]] AudioBackend* backend() const { return backend_.get(); }
    // The same, shared, so a source can tell when its channel's backend has gone.
    [[nodiscard]] const std::shared_ptr<AudioBackend>& sharedBackend() const { return backend_; }
    // The recording backend when that is the one in use (tests), else nullptr.
    [[nodiscard]] RecordingAudioBackend* recording() const { return recording_; }
    // "mixer", "web", "silent", "recording" or "closed".
    [[nodiscard]] const char* backendName() const;

private:
#if defined(__EMSCRIPTEN__)
    // The page's Web Audio.
    void OpenWeb();
#else
    // The SDL2_mixer device with its clip cache; false (logged) when it does not open.
    bool OpenMixer();
#endif

    std::shared_ptr<AudioBackend> backend_;
    RecordingAudioBackend* recording_ = nullptr;
    // Where rendered clips are kept between runs; only a device that plays sound has one.
    std::shared_ptr<const ClipCache> cache_;
    bool deviceLetGo_ = false; // the mixer was let go by SetDeviceWanted(false)
};

} // namespace eng
