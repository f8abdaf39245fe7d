#pragma once
// The page's sound: the browser's Web Audio plays it on its own audio thread, so nothing is mixed
// on the page's thread. A clip becomes one buffer the first time it plays; a play is a source
// through its channel's gain. A streamed clip (the music, made on a worker while it plays) is read
// from our memory by the browser's audio thread as it is made, where the browser can; else it goes
// out in pieces of a couple of seconds as they are made, each starting on the sample where the
// last ends, fed by a timer every few seconds while it plays; only the pieces close to playing are
// held by the browser. The context exists only from the player's first touch or key: music asked
// for before it starts then where it would be by now; effects asked for before it are not heard.
// Whether a channel plays is answered from what is known here (when it began, its length, loop,
// stop), without asking the browser.

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace eng {

class WebAudioOutput;

class WebAudioBackend : public AudioBackend {
public:
    // Seconds on a steady clock: the backend's own time, for IsPlaying.
    using Clock = std::function<double()>;
    // Drives `output`; `clock` defaults to the process's steady clock.
    explicit WebAudioBackend(std::unique_ptr<WebAudioOutput> output, Clock clock = nullptr);
    ~WebAudioBackend() override;

    [[nodiscard]] const char* name() const override { return "web"; }
    [[nodiscard]] bool needsSamples() const override { return true; }
    void Play(int channel, const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) override;
    void Stop(int channel) override;
    void SetVolume(int channel, float volume) override;
    [[nodiscard]] bool IsPlaying(int channel) const override;
    // Starts the plays that were waiting for their samples.
    void Update() override;
    [[nodiscard]] bool waiting() const override;
    // An effect to be played: its buffer is made when the context is (an idle moment), not in the
    // frame of its first play.
    void Prepare(const std::shared_ptr<const AudioClip>& clip) override;

    // A stream's pieces: two seconds each (a whole number of frames at 44100 and at 48000 Hz),
    // scheduled until this far ahead of the context's clock, the first this far from now.
    static constexpr int kPieceFrames = 2 * 44100;
    static constexpr double kAheadSeconds = 6.0;
    static constexpr double kLeadSeconds = 0.1;

protected:
    void EnsureChannels(int count) override;

private:
    struct Channel {
        std::shared_ptr<const AudioClip> clip; // null: silent
        float volume = 1;
        bool loop = false;
        double began = 0;       // backend time when the clip's first frame plays (or would have)
        bool waiting = false;   // for its samples; Update starts it
        bool noContext = false; // asked for before the context existed
        bool streaming = false; // its pieces are being scheduled
        double base = 0;        // context time of the stream's frame 0 in the current pass
        int next = 0;           // the stream's next frame to schedule
        int stream = 0;         // the output plays its stream by itself under this id
    };
    // Starts the channel's clip `offset` seconds in (or has it wait for its samples).
    void Start(int channel, double offset);
    // Schedules the stream's pieces made so far, up to kAheadSeconds ahead.
    void Feed(int channel);
    // The context has just been made: music asked for before it starts where it would be by now.
    void ContextReady();
    // The timer: every stream is fed.
    void Tick();
    // The output no longer reads stream `id`: its clip may go.
    void Released(int id);
    // Silences the channel now.
    void Cut(int channel);
    [[nodiscard]] int BufferFor(const std::shared_ptr<const AudioClip>& clip);
    [[nodiscard]] bool CanStart(const AudioClip& clip) const;
    void UpdateTicks();
    [[nodiscard]] double Time() const { return clock_(); }

    std::unique_ptr<WebAudioOutput> out_;
    Clock clock_;
    std::vector<Channel> channels_;
    struct Buffer {
        std::shared_ptr<const AudioClip> clip;
        int id = 0;
    };
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    // Effects prepared before the context existed.
    std::vector<std::shared_ptr<const AudioClip>> prepared_;
    // Stopped streams the output may still be reading, until it says it is done with them.
    std::unordered_map<int, std::shared_ptr<const AudioClip>> retired_;
    int lastStream_ = 0;
    bool ticking_ = false;
};

} // namespace eng
