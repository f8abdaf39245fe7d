#include "engine/frame/FrameClock.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace eng {

void FrameClock::Start() {
    last_ = SDL_GetPerformanceCounter();
}

double FrameClock::Elapsed() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - last_) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

float FrameClock::Pace(float frameSeconds, double idle, bool padsOpen) {
    const double target = static_cast<double>(frameSeconds);
    if (idle > target) {
        // Nothing to do before the nearest timed routine: sleep until then or until an event.
        // With a gamepad plugged in the sleep is cut in frame-long slices, each reading the pads:
        // a press wakes the game within a frame.
        for (double left = idle - Elapsed(); left > 0; left = idle - Elapsed()) {
            const double slice = padsOpen ? std::min(left, target) : left;
            if (SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(slice * 1000.0))) == 1 || !padsOpen) break;
            SDL_GameControllerUpdate();
            if (SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) break;
        }
    }
    // A frame never starts before its boundary, so input does not speed the game up; the rest
    // of a frame is slept, not spun.
    const double left = target - Elapsed();
    if (left > 0.0005) SDL_Delay(static_cast<Uint32>(std::lround(left * 1000.0)));
    const std::uint64_t now = SDL_GetPerformanceCounter();
    // A sleep the loop chose counts in full, so timed routines wake on time; only a stall (a
    // dragged window, a debugger) is cut short.
    const double longest = static_cast<double>(kMaxDeltaTime) + (idle > target ? idle : 0.0);
    const double took = static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
    last_ = now;
    return static_cast<float>(std::min(longest, took));
}

float FrameClock::Measure() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double longest = static_cast<double>(kMaxDeltaTime) + hostWait_;
    const double took = static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
    last_ = now;
    hostWait_ = 0;
    return static_cast<float>(std::min(longest, took));
}

void FrameClock::AllowWait(float frameSeconds, double idle) {
    hostWait_ = idle > static_cast<double>(frameSeconds) ? idle : 0.0;
}

} // namespace eng
