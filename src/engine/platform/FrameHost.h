#pragma once
// Who runs the frames. On the desktop the engine's own loop does, sleeping between them; in the
// browser the page's animation frames do, and the game must give the page back after each frame.
// The host sees the frame loop through FrameDriver, which the engine's frame room implements.

#include <cstdint>
#include <string>

namespace eng {

class FrameDriver {
public:
    FrameDriver() = default;
    virtual ~FrameDriver() = default;
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    enum class ScriptState : std::uint8_t { None, Running, Finished, Failed };

    // Runs one whole frame (a script's input for it first); false once the game quits.
    virtual bool RunFrame() = 0;
    // Seconds the host may wait before the next frame (0: the next one has work).
    [[nodiscard]] virtual double IdleSeconds() const = 0;
    // The frame rate the game asks for.
    [[nodiscard]] virtual int TargetFps() const = 0;
    // True once a frame has been drawn.
    [[nodiscard]] virtual bool Drawn() const = 0;
    // The scene as the script harness's dump writes it, rects divided by pixelsPerPoint.
    [[nodiscard]] virtual std::string Dump(double pixelsPerPoint) const = 0;
    // The back key, as if pressed.
    virtual void Back() = 0;
    // The page goes to the background or away (true) or comes back (false): the game's pause hooks
    // run now, saving the game in progress, while the page can still write it out.
    virtual void Pause(bool paused) = 0;
    // Starts harness script lines; false with the reason when they do not parse or a script runs.
    virtual bool StartScript(const std::string& lines, std::string& error) = 0;
    // Where the script stands after the last frame; Finished and Failed are reported once (Failed
    // with its reason), then None.
    virtual ScriptState TakeScriptState(std::string& error) = 0;
};

namespace FrameHost {

// True when the host calls each frame at its own pace: a frame then measures its time and never
// sleeps, and Run below takes over the frames.
[[nodiscard]] bool Paces();
// Hands the frames to the host, which runs them for as long as the page lives, and returns (the
// driver must outlive the call); does nothing where Paces() does not hold.
void Run(FrameDriver& driver);
// Called before the renderer opens its window: asks that what a frame draws stay on screen and in
// the drawing buffer until the next frame draws over it (the page's canvas keeps its buffer), so a
// frame may draw only what changed. True where the host does so; a desktop GL window's back
// buffer is not kept after a present.
bool KeepDrawnFrames();
// Sample frames the desktop's sound device mixes at a time (the page's sound is the browser's).
[[nodiscard]] int SoundChunkFrames();
// Ends the wait between frames from any thread, so the next frame comes at once: the host's rest
// in the browser, the event wait on the desktop.
void Wake();

} // namespace FrameHost
} // namespace eng
