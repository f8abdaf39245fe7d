#pragma once
// What the page's sound backend (WebAudioBackend) asks of the browser's Web Audio: a context the
// player's first touch or key makes, buffers, sources started at times of the context's clock
// through one gain per channel, and either a player that reads a stream from the game's memory by
// itself or a slow timer that sends it in pieces. BrowserAudioOutput is the page's; the tests put
// one of their own in its place.

#include <atomic>
#include <cstdint>
#include <functional>

namespace eng {

class WebAudioOutput {
public:
    WebAudioOutput() = default;
    virtual ~WebAudioOutput() = default;
    WebAudioOutput(const WebAudioOutput&) = delete;
    WebAudioOutput& operator=(const WebAudioOutput&) = delete;

    // Whom to tell when the context has been made (once), when the timer fires, and when a stream's
    // memory may go (PlayStream).
    virtual void Listen(std::function<void()> ready, std::function<void()> tick,
                        std::function<void(int stream)> released) = 0;
    // True once the context exists.
    [[nodiscard]] virtual bool ready() const = 0;
    // True when the context plays a stream by itself, reading it from the game's memory as it is
    // made (PlayStream): no pieces and no timer then. Known once ready().
    [[nodiscard]] virtual bool streams() const = 0;
    // The context's clock in seconds (asked only when something is scheduled, never per frame).
    [[nodiscard]] virtual double Now() const = 0;
    // Makes a buffer of `frames` interleaved 16-bit stereo frames at 44100 Hz, kept until
    // FreeBuffer; 0 when it cannot be made.
    [[nodiscard]] virtual int MakeBuffer(const std::int16_t* pcm, int frames) = 0;
    // Lets a buffer go (what plays it plays on).
    virtual void FreeBuffer(int buffer) = 0;
    // Plays `buffer` on `channel` now, from `offset` seconds into it, looping or not.
    virtual void Play(int channel, int buffer, double offset, bool loop) = 0;
    // Plays `frames` frames of `pcm` once on `channel` at context time `when`: a piece of a stream,
    // copied now and let go once it has played.
    virtual void PlayPiece(int channel, const std::int16_t* pcm, int frames, double when) = 0;
    // Plays stream `id` on `channel`: `frames` interleaved 16-bit stereo frames at `pcm`, of which
    // the first `*made` may be read (it grows as a worker makes them; what is not made yet is waited
    // for), from frame `from`, its first sample at context time `when`, looping or not. The memory
    // must stay until released(id), which follows its end or its stop.
    virtual void PlayStream(int channel, int id, const std::int16_t* pcm, const std::atomic<int>* made, int frames,
                            int from, double when, bool loop) = 0;
    // Stops what the channel plays, every piece scheduled on it and its stream.
    virtual void Stop(int channel) = 0;
    // The channel's volume (0..1), for what it plays now and later.
    virtual void SetGain(int channel, float gain) = 0;
    // Has the timer tick every few seconds (true) or not at all (false).
    virtual void WantTicks(bool want) = 0;
};

} // namespace eng
