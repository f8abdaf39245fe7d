#include "engine/platform/JavaObject.h"

#include <exception>
#include <utility>

#include "engine/core/Log.h"

namespace eng {

JavaObject::JavaObject(std::string className) : className_(std::move(className)) {}

void JavaObject::Call(const std::string& method, const JavaArgs& args) {
    // A Java exception would be cleared by the JNI side and never reach the game; the desktop
    // stand-ins get the same treatment so both behave alike.
    try {
        if (!Invoke(method, args))
            Log::Warn("java bridge: " + className_ + " has no method \"" + method + "\"; the call is ignored");
    } catch (const std::exception& e) {
        Log::Error("java bridge: " + className_ + "." + method + " failed: " + e.what());
    } catch (...) {
        Log::Error("java bridge: " + className_ + "." + method + " failed");
    }
}

} // namespace eng
