#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/platform/FrameHost.h"
#include "engine/platform/WholeFile.h"

namespace eng {

namespace {

// Short clips are made on the spot when they first play (a few milliseconds); longer ones go to a
// worker thread so that starting the music never holds up a frame.
constexpr float kRenderInlineSeconds = 2.f;
// How far a streamed clip's render is ahead before it starts playing.
constexpr int kStreamLeadFrames = AudioClip::kSampleRate;

bool OpenMixer() {
    return Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, AudioClip::kChannels, FrameHost::SoundChunkFrames()) ==
           0;
}

void PutLe(std::vector<Uint8>& out, Uint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<Uint8>(v >> (8 * i)));
}

// A RIFF/WAVE image of the clip, for a device whose format differs from ours: SDL_mixer
// converts it on loading.
std::vector<Uint8> WavImage(const std::int16_t* samples, size_t count) {
    const auto dataBytes = static_cast<Uint32>(count * sizeof(std::int16_t));
    constexpr Uint32 rate = AudioClip::kSampleRate;
    constexpr Uint32 channels = AudioClip::kChannels;
    std::vector<Uint8> wav;
    wav.reserve(44 + dataBytes);
    for (char c : std::string("RIFF"))
        wav.push_back(static_cast<Uint8>(c));
    PutLe(wav, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt "))
        wav.push_back(static_cast<Uint8>(c));
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2); // PCM
    PutLe(wav, channels, 2);
    PutLe(wav, rate, 4);
    PutLe(wav, rate * channels * 2, 4);
    PutLe(wav, channels * 2, 2);
    PutLe(wav, 16, 2);
    for (char c : std::string("data"))
        wav.push_back(static_cast<Uint8>(c));
    PutLe(wav, dataBytes, 4);
    for (size_t i = 0; i < count; ++i)
        PutLe(wav, static_cast<Uint16>(samples[i]), 2);
    return wav;
}

} // namespace

SoundPlaces SoundPlaces::Here() {
    SoundPlaces p;
    std::error_code ec;
    p.alsaCards = ReadAllText("/proc/asound/cards").value_or("");
    p.pulseServerSet = SDL_getenv("PULSE_SERVER") != nullptr;
    p.driverChosen = SDL_getenv("SDL_AUDIODRIVER") != nullptr;
    if (const char* run = SDL_getenv("XDG_RUNTIME_DIR"); run && *run) {
        const std::filesystem::path dir(run);
        p.serverSocket =
            std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec);
    }
    return p;
}

bool NothingCanSound(const SoundPlaces& p) {
    if (p.driverChosen || p.pulseServerSet || p.serverSocket) return false;
    // The kernel lists its cards there; with ALSA not loaded at all the list is not there either.
    return p.alsaCards.find_first_not_of(" \n") == std::string::npos ||
           p.alsaCards.find("no soundcards") != std::string::npos;
}

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open() {
    // SDL's own choice of driver, or the one SDL_AUDIODRIVER names (the dummy one for tests and
    // benchmarks that want the mixer really mixing without a card).
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !OpenMixer()) {
        Log::Warn(std::string("audio: no sound device (") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    backend->rawMatchesDevice_ =
        frequency == AudioClip::kSampleRate && format == AUDIO_S16SYS && channels == AudioClip::kChannels;
    backend->channels_ = Mix_AllocateChannels(-1);
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info(std::string("audio: SDL2_mixer on '") + (driver ? driver : "?") + "', " + std::to_string(frequency) +
              " Hz, " + std::to_string(channels) + " channels");
    return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    for (size_t ch = 0; ch < streaming_.size(); ++ch)
        EndStreaming(static_cast<int>(ch));
    for (auto& [key, c] : chunks_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudioBackend::EnsureChannels(int count) {
    if (count > channels_) channels_ = Mix_AllocateChannels(count);
    if (count > static_cast<int>(waiting_.size())) waiting_.resize(static_cast<size_t>(count));
    if (count > static_cast<int>(streaming_.size())) streaming_.resize(static_cast<size_t>(count));
}

Mix_Chunk* MixerAudioBackend::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk;
    // A streamed clip that is whole is played from its own buffer, not a copy of it.
    const std::int16_t* data = nullptr;
    size_t count = 0;
    if (clip->streamed() && clip->ready()) {
        data = clip->streamData();
        count = data ? static_cast<size_t>(clip->frames()) * AudioClip::kChannels : 0;
    } else {
        const std::vector<std::int16_t>& samples = clip->samples();
        data = samples.data();
        count = samples.size();
    }
    Mix_Chunk* chunk = nullptr;
    if (count > 0) {
        if (rawMatchesDevice_) {
            // The mixer only reads the buffer; the clip, kept alive by the cache, owns it.
            auto* bytes = reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(data));
            chunk = Mix_QuickLoad_RAW(bytes, static_cast<Uint32>(count * sizeof(std::int16_t)));
        } else {
            const std::vector<Uint8> wav = WavImage(data, count);
            chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
        }
        if (!chunk) Log::Warn("audio: clip '" + clip->name() + "' cannot be played: " + Mix_GetError());
    }
    // Remembered even when it failed, so a bad clip costs one warning, not one per play.
    chunks_.emplace(clip.get(), Chunk{clip, chunk});
    return chunk;
}

bool MixerAudioBackend::CanStart(const AudioClip& clip, bool loop) const {
    if (clip.ready()) return true;
    // A streamed clip comes in the device's own format, as it is; a looping one waits to be whole.
    return clip.streamed() && rawMatchesDevice_ && !loop && clip.streamData() &&
           clip.framesMade() >= std::min(clip.frames(), kStreamLeadFrames);
}

void MixerAudioBackend::FillFromStream(int /*channel*/, void* stream, int bytes, void* streaming) {
    // On the mixer's thread, with the device locked: the effect is the only user of `at`.
    auto& s = *static_cast<Streaming*>(streaming);
    constexpr int frameBytes = static_cast<int>(sizeof(std::int16_t)) * AudioClip::kChannels;
    const int frames = bytes / frameBytes;
    const int ready = std::clamp(s.clip->framesMade() - s.at, 0, frames);
    // What is not made yet stays silent (the chunk's own zeros): a gap rather than a stall.
    if (ready > 0)
        std::memcpy(stream, s.clip->streamData() + static_cast<size_t>(s.at) * AudioClip::kChannels,
                    static_cast<size_t>(ready) * frameBytes);
    s.at += frames;
}

void MixerAudioBackend::StartStreaming(int channel, const std::shared_ptr<const AudioClip>& clip, float volume) {
    Mix_HaltChannel(channel);
    EndStreaming(channel);
    auto s = std::make_unique<Streaming>();
    s->clip = clip;
    const size_t bytes = static_cast<size_t>(clip->frames()) * AudioClip::kChannels * sizeof(std::int16_t);
    s->silence = std::calloc(bytes, 1);
    s->chunk = s->silence ? Mix_QuickLoad_RAW(static_cast<Uint8*>(s->silence), static_cast<Uint32>(bytes)) : nullptr;
    if (!s->chunk) {
        std::free(s->silence);
        Log::Warn("audio: clip '" + clip->name() + "' cannot be played while it is made");
        return;
    }
    // The effect is in place before the first stretch is mixed: registered on the halted channel,
    // it stays until the play ends.
    Mix_UnregisterAllEffects(channel);
    if (Mix_RegisterEffect(channel, &MixerAudioBackend::FillFromStream, nullptr, s.get()) == 0) {
        Log::Warn("audio: clip '" + clip->name() + "' cannot be streamed: " + Mix_GetError());
        Mix_FreeChunk(s->chunk);
        std::free(s->silence);
        return;
    }
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(channel, s->chunk, 0) < 0)
        Log::Warn("audio: clip '" + clip->name() + "' did not start: " + Mix_GetError());
    else
        Log::Debug("audio: clip '" + clip->name() + "' starts"); // the start-up benchmark times the music by it
    streaming_[static_cast<size_t>(channel)] = std::move(s);
}

void MixerAudioBackend::EndStreaming(int channel) {
    if (channel < 0 || channel >= static_cast<int>(streaming_.size())) return;
    auto& s = streaming_[static_cast<size_t>(channel)];
    if (!s) return;
    // Halted (or over), the channel has dropped its effects, so nothing reads `s` any more.
    Mix_HaltChannel(channel);
    Mix_UnregisterAllEffects(channel);
    Mix_FreeChunk(s->chunk);
    std::free(s->silence);
    s.reset();
}

void MixerAudioBackend::Start(int channel, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    if (!clip->ready() && CanStart(*clip, loop)) {
        StartStreaming(channel, clip, volume);
        return;
    }
    EndStreaming(channel);
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) {
        Mix_HaltChannel(channel);
        return;
    }
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0)
        Log::Warn("audio: clip '" + clip->name() + "' did not start: " + Mix_GetError());
    else if (clip->length() > kRenderInlineSeconds)
        Log::Debug("audio: clip '" + clip->name() + "' starts"); // the start-up benchmark times the music by it
}

void MixerAudioBackend::Play(int channel, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    if (channel < 0 || !clip) return;
    EnsureChannels(channel + 1);
    auto& wait = waiting_[static_cast<size_t>(channel)];
    wait.clip = nullptr;
    if (!clip->ready() && clip->length() > kRenderInlineSeconds) {
        // What played there stops now, as it would for any play; the clip follows when made.
        Mix_HaltChannel(channel);
        EndStreaming(channel);
        clip->RenderInBackground(cache_);
        // Played only once whole, it is made as fast as it can be.
        if (!rawMatchesDevice_ || loop) clip->Hurry();
        if (!CanStart(*clip, loop)) {
            wait = Waiting{clip, volume, loop};
            return;
        }
    } else if (clip->beingMade()) {
        // A short clip a worker is still getting: the play waits for it (Update starts it), never
        // the frame. In the page the worker may not even run before the page's thread is free.
        Mix_HaltChannel(channel);
        EndStreaming(channel);
        wait = Waiting{clip, volume, loop};
        return;
    }
    Start(channel, clip, volume, loop);
}

void MixerAudioBackend::Stop(int channel) {
    if (channel < 0 || channel >= channels_) return;
    if (channel < static_cast<int>(waiting_.size())) waiting_[static_cast<size_t>(channel)].clip = nullptr;
    Mix_HaltChannel(channel);
    EndStreaming(channel);
}

void MixerAudioBackend::SetVolume(int channel, float volume) {
    if (channel < 0 || channel >= channels_) return;
    if (channel < static_cast<int>(waiting_.size())) waiting_[static_cast<size_t>(channel)].volume = volume;
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
}

bool MixerAudioBackend::IsPlaying(int channel) const {
    if (channel < 0 || channel >= channels_) return false;
    if (channel < static_cast<int>(waiting_.size()) && waiting_[static_cast<size_t>(channel)].clip) return true;
    return Mix_Playing(channel) != 0;
}

bool MixerAudioBackend::waiting() const {
    return std::any_of(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return w.clip != nullptr; });
}

void MixerAudioBackend::Update() {
    for (size_t ch = 0; ch < waiting_.size(); ++ch) {
        Waiting& w = waiting_[ch];
        // A stream the mixer has played to its end is let go.
        if (ch < streaming_.size() && streaming_[ch] && Mix_Playing(static_cast<int>(ch)) == 0)
            EndStreaming(static_cast<int>(ch));
        if (!w.clip || !CanStart(*w.clip, w.loop)) continue;
        const Waiting go = std::move(w);
        w.clip = nullptr;
        Start(static_cast<int>(ch), go.clip, go.volume, go.loop);
    }
}

} // namespace eng
