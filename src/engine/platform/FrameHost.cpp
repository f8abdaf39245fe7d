#include "engine/platform/FrameHost.h"

#include <SDL.h>

// The browser's side is in WebFrameHost.cpp.
#if !defined(__EMSCRIPTEN__)

namespace eng::FrameHost {

bool Paces() {
    return false;
}

void Run(FrameDriver& /*driver*/) {}

bool KeepDrawnFrames() {
    return false;
}

int SoundChunkFrames() {
    return 1024;
}

void Wake() {
    // An event of our own ends SDL_WaitEventTimeout (SDL wakes the waiting thread for any event
    // pushed from another); the frame's event step passes over it.
    SDL_Event ev{};
    ev.type = SDL_USEREVENT;
    (void)SDL_PushEvent(&ev);
}

} // namespace eng::FrameHost

#endif
