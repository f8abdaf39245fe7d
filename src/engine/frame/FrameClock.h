#pragma once
// The frame's pace: a frame never starts before its boundary, the rest of a frame is slept, and
// while nothing is due the loop sleeps in the event wait. Measures each frame for deltaTime.

#include <cstdint>

namespace eng {

class FrameClock {
public:
    // Starts measuring from now.
    void Start();
    // After a frame of `frameSeconds`: sleeps to the next frame's boundary (or up to `idleSeconds` in the event wait
    // when that is longer than a frame) and returns how long the frame took, for deltaTime. With
    // `padsOpen` the wait is cut in frame-long slices that read the pads, so a press wakes the game.
    [[nodiscard]] float Pace(float frameSeconds, double idleSeconds, bool padsOpen);
    // For a host that waits between frames itself (the browser), as a frame begins: the time since
    // the last one began, for deltaTime. The wait AllowWait gave counts in full.
    [[nodiscard]] float Measure();
    // As a frame ends, for such a host: the host may wait `idleSeconds` (when that is longer than a
    // frame of `frameSeconds`) before the next frame.
    void AllowWait(float frameSeconds, double idleSeconds);

    // Longest frame time the game sees, so a stall (a dragged window, a debugger) does not jump
    // every animation to its end.
    static constexpr float kMaxDeltaTime = 0.25f;

private:
    [[nodiscard]] double Elapsed() const;
    std::uint64_t last_ = 0;
    double hostWait_ = 0; // the wait the host may make before the next frame
};

} // namespace eng
