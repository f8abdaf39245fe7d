#include "engine/platform/FrameHost.h"

// The browser's side is in WebFrameHost.cpp.
#if !defined(__EMSCRIPTEN__)

namespace eng::FrameHost {

bool Paces() {
    return false;
}

void Run(FrameDriver& /*driver*/) {}

} // namespace eng::FrameHost

#endif
