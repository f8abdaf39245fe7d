#pragma once
// The real device: SDL2_mixer, one mixer channel per audio source. A clip becomes a mixer chunk
// the first time it plays; a long clip whose samples are not made yet is rendered on a worker
// thread and starts as soon as it is ready (Update checks), so the music never stalls a frame. A
// streamed clip starts once its first second is made and is read as it is made.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace eng {

class ClipCache;

// What says whether a machine can make any sound: its ALSA card list (the text of /proc/asound/cards,
// empty when there is none), and the sound servers it could reach.
struct SoundPlaces {
    std::string alsaCards;
    bool pulseServerSet = false; // PULSE_SERVER names one
    bool serverSocket = false;   // $XDG_RUNTIME_DIR/pulse/native or pipewire-0 is there
    bool driverChosen = false;   // SDL_AUDIODRIVER is set: the player chose
    // This machine's.
    static SoundPlaces Here();
};
// True only when nothing could play: no ALSA card, no server, no driver chosen by hand. The game
// then opens no device at all.
[[nodiscard]] bool NothingCanSound(const SoundPlaces& p);

class MixerAudioBackend : public AudioBackend {
public:
    // Opens the device SDL chooses (or SDL_AUDIODRIVER names); nullptr with a logged reason when
    // it cannot, and the game plays on without sound.
    [[nodiscard]] static std::unique_ptr<MixerAudioBackend> Open();
    ~MixerAudioBackend() override;

    [[nodiscard]] const char* name() const override { return "mixer"; }
    [[nodiscard]] bool needsSamples() const override { return true; }
    void Play(int channel, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
    void Stop(int channel) override;
    void SetVolume(int channel, float volume) override;
    [[nodiscard]] bool IsPlaying(int channel) const override;
    // Starts the plays that were waiting for their samples.
    void Update() override;
    [[nodiscard]] bool waiting() const override;
    // Where clips rendered for a play are looked for first and kept.
    void UseCache(std::shared_ptr<const ClipCache> cache) { cache_ = std::move(cache); }

protected:
    void EnsureChannels(int count) override;

private:
    MixerAudioBackend() = default;
    struct Chunk {
        std::shared_ptr<const AudioClip> clip; // keeps the samples a raw chunk points into
        Mix_Chunk* chunk = nullptr;
    };
    struct Waiting {
        std::shared_ptr<const AudioClip> clip;
        float volume = 0;
        bool loop = false;
    };
    // A streamed clip still being made plays as a silent chunk of its length whose every stretch
    // an effect fills from the clip's samples as the mixer reaches it.
    struct Streaming {
        std::shared_ptr<const AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
        void* silence = nullptr; // the chunk's samples, zero pages until read
        int at = 0;              // the next frame the mixer asks for (its thread only)
    };
    [[nodiscard]] Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
    // True when the clip can start now: made, or streamed and far enough ahead of the player.
    [[nodiscard]] bool CanStart(const AudioClip& clip, bool loop) const;
    void Start(int channel, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop);
    void StartStreaming(int channel, const std::shared_ptr<const AudioClip>& clip, float volume);
    // Lets go of the channel's stream once the mixer is done with it (after a halt or its end).
    void EndStreaming(int channel);
    static void FillFromStream(int channel, void* stream, int bytes, void* streaming);

    std::unordered_map<const AudioClip*, Chunk> chunks_;
    std::vector<Waiting> waiting_;                      // per channel; clip is null when nothing waits
    std::vector<std::unique_ptr<Streaming>> streaming_; // per channel; null when nothing streams
    std::shared_ptr<const ClipCache> cache_;
    int channels_ = 0;
    bool rawMatchesDevice_ = false; // device is 44100 Hz, 16-bit, stereo: samples go in as they are
};

} // namespace eng
