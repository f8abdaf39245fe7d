#pragma once
// The page's Web Audio (WebAudioOutput): the AudioContext is made at the player's first touch or
// key (browsers let sound start only then, and making it earlier holds the first frame back); it is
// suspended while nothing sounds and while the page is hidden, and runs again for the next sound.
// The page only (BrowserAudioOutput.cpp is empty elsewhere).

#include "engine/audio/WebAudioOutput.h"

namespace eng {

class BrowserAudioOutput : public WebAudioOutput {
public:
    // Listens for the player's first touch or key.
    BrowserAudioOutput();
    ~BrowserAudioOutput() override;

    void Listen(std::function<void()> ready, std::function<void()> tick) override;
    [[nodiscard]] bool ready() const override;
    [[nodiscard]] double Now() const override;
    [[nodiscard]] int MakeBuffer(const std::int16_t* pcm, int frames) override;
    void FreeBuffer(int buffer) override;
    void Play(int channel, int buffer, double offset, bool loop) override;
    void PlayPiece(int channel, const std::int16_t* pcm, int frames, double when) override;
    void Stop(int channel) override;
    void SetGain(int channel, float gain) override;
    void WantTicks(bool want) override;
};

} // namespace eng
