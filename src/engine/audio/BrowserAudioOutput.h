#pragma once
// The page's Web Audio (WebAudioOutput): the AudioContext is made after the player's first touch or
// key (browsers let sound start only then), at the first idle moment after it: making it holds the
// page's thread for tens of milliseconds, which neither the first frame nor the touch's own frame
// should wait for. It is suspended while nothing sounds and while the page is hidden, and runs again
// for the next sound. The music plays on a player on the browser's audio thread (web/tesk-music.js)
// that reads it from the game's memory as it is made, where the browser has one; else it goes out
// in pieces. Module.teskSound holds the state (the browser test and benchmark read it).
// The page only (BrowserAudioOutput.cpp is empty elsewhere).

#include "engine/audio/WebAudioOutput.h"

namespace eng {

class BrowserAudioOutput : public WebAudioOutput {
public:
    // Listens for the player's first touch or key.
    BrowserAudioOutput();
    ~BrowserAudioOutput() override;

    void Listen(std::function<void()> ready, std::function<void()> tick, std::function<void(int)> released) override;
    [[nodiscard]] bool ready() const override;
    [[nodiscard]] bool streams() const override;
    [[nodiscard]] double Now() const override;
    [[nodiscard]] int MakeBuffer(const std::int16_t* pcm, int frames) override;
    void FreeBuffer(int buffer) override;
    void Play(int channel, int buffer, double offset, bool loop) override;
    void PlayPiece(int channel, const std::int16_t* pcm, int frames, double when) override;
    void PlayStream(int channel, int id, const std::int16_t* pcm, const std::atomic<int>* made, int frames, int from,
                    double when, bool loop) override;
    void Stop(int channel) override;
    void SetGain(int channel, float gain) override;
    void WantTicks(bool want) override;
};

} // namespace eng
