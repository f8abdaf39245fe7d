/*
 * Counts calls and writes debug lines; an event counts once Initialize has set the flag, and one
 * that comes earlier is dropped, not kept for later.
 */
#include "engine/platform/DesktopUsageStats.h"

#include "engine/core/Log.h"

namespace eng {

void DesktopUsageStats::Initialize() {
    ++initializeCalls_;
    if (initialized_) {
        Log::Debug("usage stats: already initialised");
        return;
    }
    initialized_ = true;
    Log::Debug("usage stats: desktop service started (nothing is sent anywhere)");
}

void DesktopUsageStats::LogEvent(const std::string& name) {
    if (!initialized_) {
        Log::Debug("usage stats: event \"" + name + "\" before initialisation dropped");
        return;
    }
    ++eventCount_;
    Log::Debug("usage stats: event \"" + name + "\"");
}

} // namespace eng
