#include "engine/audio/WebAudioBackend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/WebAudioOutput.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

// Short clips are made on the spot when they first play (a few milliseconds); longer ones go to a
// worker thread, and their play starts once they are made.
constexpr float kRenderInlineSeconds = 2.f;
// How far a stream's render is ahead before it starts playing.
constexpr int kStreamLeadFrames = AudioClip::kSampleRate;
constexpr double kRate = AudioClip::kSampleRate;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

WebAudioBackend::WebAudioBackend(std::unique_ptr<WebAudioOutput> output, Clock clock)
    : out_(std::move(output)), clock_(clock ? std::move(clock) : Clock(&SteadySeconds)) {
    out_->Listen([this] { ContextReady(); }, [this] { Tick(); }, [this](int id) { Released(id); });
}

WebAudioBackend::~WebAudioBackend() {
    if (out_->ready())
        for (size_t ch = 0; ch < channels_.size(); ++ch)
            if (channels_[ch].clip) out_->Stop(static_cast<int>(ch));
    if (ticking_) out_->WantTicks(false);
    for (auto& [key, b] : buffers_)
        if (b.id != 0) out_->FreeBuffer(b.id);
    out_->Listen(nullptr, nullptr, nullptr);
}

void WebAudioBackend::EnsureChannels(int count) {
    if (count > static_cast<int>(channels_.size())) channels_.resize(static_cast<size_t>(count));
}

bool WebAudioBackend::CanStart(const AudioClip& clip) const {
    if (clip.ready()) return true;
    return clip.streamed() && clip.streamData() && clip.framesMade() >= std::min(clip.frames(), kStreamLeadFrames);
}

int WebAudioBackend::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = buffers_.find(clip.get()); it != buffers_.end()) return it->second.id;
    const std::vector<std::int16_t>& samples = clip->samples();
    const int id = clip->frames() > 0 ? out_->MakeBuffer(samples.data(), clip->frames()) : 0;
    if (id == 0) Log::Warn("audio: clip '" + clip->name() + "' cannot be played");
    // Remembered even when it failed, so a bad clip costs one warning, not one per play.
    buffers_.emplace(clip.get(), Buffer{clip, id});
    return id;
}

void WebAudioBackend::Cut(int channel) {
    Channel& c = channels_[static_cast<size_t>(channel)];
    // The output may read a stream's samples until it has taken the stop: its clip waits for that.
    if (c.stream != 0) retired_.emplace(c.stream, c.clip);
    if (c.clip && out_->ready()) out_->Stop(channel);
    const float volume = c.volume;
    c = Channel{};
    c.volume = volume;
    UpdateTicks();
}

void WebAudioBackend::Play(int channel, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    if (channel < 0 || !clip) return;
    EnsureChannels(channel + 1);
    Cut(channel);
    Channel& c = channels_[static_cast<size_t>(channel)];
    c.clip = clip;
    c.volume = std::clamp(volume, 0.f, 1.f);
    c.loop = loop;
    c.began = Time();
    if (!out_->ready()) {
        // Played by the clock all the same; the music is made meanwhile, to start with the context.
        c.noContext = true;
        if (clip->length() > kRenderInlineSeconds || clip->streamed()) clip->RenderInBackground();
        return;
    }
    Start(channel, 0);
}

void WebAudioBackend::Start(int channel, double offset) {
    Channel& c = channels_[static_cast<size_t>(channel)];
    const std::shared_ptr<const AudioClip> clip = c.clip;
    if (!clip) return;
    const bool long_ = clip->length() > kRenderInlineSeconds || clip->streamed();
    if (!clip->ready()) {
        if (long_) clip->RenderInBackground();
        // A clip a worker is still making waits for it (Update starts it), never the frame.
        if ((long_ || clip->beingMade()) && !CanStart(*clip)) {
            c.waiting = true;
            return;
        }
    }
    c.waiting = false;
    out_->SetGain(channel, c.volume);
    if (clip->streamed()) {
        const int frames = clip->frames();
        int from = std::clamp(static_cast<int>(std::lround(offset * kRate)), 0, frames);
        if (c.loop && frames > 0) from %= frames;
        c.began = Time() + kLeadSeconds - from / kRate;
        Log::Debug("audio: clip '" + clip->name() + "' starts"); // the start-up benchmark times the music by it
        if (out_->streams()) {
            c.stream = ++lastStream_;
            out_->PlayStream(channel, c.stream, clip->streamData(), clip->streamMade(), frames, from,
                             out_->Now() + kLeadSeconds, c.loop);
            return;
        }
        c.streaming = true;
        c.next = from;
        c.base = out_->Now() + kLeadSeconds - from / kRate;
        Feed(channel);
        UpdateTicks();
        return;
    }
    const int id = BufferFor(clip);
    if (id == 0) {
        c.clip = nullptr;
        return;
    }
    offset = std::clamp(offset, 0.0, static_cast<double>(clip->length()));
    out_->Play(channel, id, offset, c.loop);
    c.began = Time() - offset;
    if (clip->length() > kRenderInlineSeconds) Log::Debug("audio: clip '" + clip->name() + "' starts");
}

void WebAudioBackend::Feed(int channel) {
    Channel& c = channels_[static_cast<size_t>(channel)];
    if (!c.streaming || !c.clip) return;
    const AudioClip& clip = *c.clip;
    const int frames = clip.frames();
    const std::int16_t* data = clip.streamData();
    const int made = std::min(clip.framesMade(), frames);
    if (frames <= 0 || !data) {
        c.streaming = false;
        return;
    }
    const double now = out_->Now();
    // Behind the context's clock (the render fell behind, or the page was put to sleep): the rest
    // follows from here, a little later, rather than skipping what was not heard.
    if (const double at = c.base + c.next / kRate; at < now + 0.02) {
        const double late = now + kLeadSeconds - at;
        c.base += late;
        c.began += late;
    }
    for (;;) {
        if (c.next >= frames) {
            if (!c.loop) {
                c.streaming = false;
                break;
            }
            // The next pass starts on the sample after this one's last.
            c.base += frames / kRate;
            c.next = 0;
        }
        const double at = c.base + c.next / kRate;
        if (at >= now + kAheadSeconds) break;
        const int n = std::min({kPieceFrames, frames - c.next, made - c.next});
        if (n <= 0) break;
        // A short piece only when it is due soon: otherwise the next tick has a whole one.
        if (n < kPieceFrames && c.next + n < frames && at > now + 1.0) break;
        out_->PlayPiece(channel, data + static_cast<size_t>(c.next) * AudioClip::kChannels, n, at);
        c.next += n;
    }
}

void WebAudioBackend::Tick() {
    for (size_t ch = 0; ch < channels_.size(); ++ch)
        if (channels_[ch].streaming) Feed(static_cast<int>(ch));
    UpdateTicks();
}

void WebAudioBackend::Released(int id) {
    retired_.erase(id);
}

void WebAudioBackend::UpdateTicks() {
    const bool want = std::any_of(channels_.begin(), channels_.end(), [](const Channel& c) { return c.streaming; });
    if (want == ticking_) return;
    ticking_ = want;
    out_->WantTicks(want);
}

void WebAudioBackend::Prepare(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip || clip->streamed() || clip->length() > kRenderInlineSeconds) return;
    if (out_->ready()) {
        if (clip->ready()) (void)BufferFor(clip);
        return;
    }
    if (std::find(prepared_.begin(), prepared_.end(), clip) == prepared_.end()) prepared_.push_back(clip);
}

void WebAudioBackend::ContextReady() {
    // The context is made in an idle moment: the effects made by now and the channels' gains are
    // set up in it, so the first sound of a move costs its frame a play and nothing more.
    for (const auto& clip : prepared_)
        if (clip->ready()) (void)BufferFor(clip);
    prepared_.clear();
    prepared_.shrink_to_fit();
    for (size_t ch = 0; ch < channels_.size(); ++ch)
        out_->SetGain(static_cast<int>(ch), channels_[ch].volume);
    for (size_t ch = 0; ch < channels_.size(); ++ch) {
        Channel& c = channels_[ch];
        if (!c.noContext) continue;
        c.noContext = false;
        if (!c.clip) continue;
        // Music still due starts where the desktop's device would be by now; an effect asked for
        // before the context is not heard (its time runs on by the clock all the same).
        const double length = c.clip->frames() / kRate;
        const double offset = Time() - c.began;
        if ((c.clip->length() > kRenderInlineSeconds || c.clip->streamed()) && (c.loop || offset < length))
            Start(static_cast<int>(ch), c.loop && length > 0 ? std::fmod(offset, length) : offset);
    }
}

void WebAudioBackend::Stop(int channel) {
    if (channel < 0 || channel >= static_cast<int>(channels_.size())) return;
    Cut(channel);
}

void WebAudioBackend::SetVolume(int channel, float volume) {
    if (channel < 0 || channel >= static_cast<int>(channels_.size())) return;
    Channel& c = channels_[static_cast<size_t>(channel)];
    c.volume = std::clamp(volume, 0.f, 1.f);
    if (out_->ready()) out_->SetGain(channel, c.volume);
}

bool WebAudioBackend::IsPlaying(int channel) const {
    if (channel < 0 || channel >= static_cast<int>(channels_.size())) return false;
    const Channel& c = channels_[static_cast<size_t>(channel)];
    if (!c.clip) return false;
    if (c.waiting || c.loop) return true;
    return Time() < c.began + c.clip->frames() / kRate;
}

bool WebAudioBackend::waiting() const {
    return std::any_of(channels_.begin(), channels_.end(), [](const Channel& c) { return c.waiting; });
}

void WebAudioBackend::Update() {
    for (size_t ch = 0; ch < channels_.size(); ++ch) {
        Channel& c = channels_[ch];
        if (c.waiting && c.clip && CanStart(*c.clip)) Start(static_cast<int>(ch), 0);
    }
}

} // namespace eng
