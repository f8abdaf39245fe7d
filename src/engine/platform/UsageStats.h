#pragma once
// The usage-statistics service: initialised once at start, then told about named events. The
// phone's service reports to the publisher; the desktop one (DesktopUsageStats.h) keeps nothing.

#include <memory>
#include <string>

namespace eng {

class UsageStats {
public:
    UsageStats() = default;
    virtual ~UsageStats() = default;
    UsageStats(const UsageStats&) = delete;
    UsageStats& operator=(const UsageStats&) = delete;

    // Starts the service; calls after the first do nothing.
    virtual void Initialize() = 0;
    // Records one named event; before Initialize the event is dropped.
    virtual void LogEvent(const std::string& name) = 0;
    // True once Initialize has run.
    [[nodiscard]] virtual bool initialized() const = 0;

    // The service in use: the one installed, else a desktop one.
    [[nodiscard]] static UsageStats& Current();
    // Makes stats the service in use (nullptr: back to a fresh desktop one).
    static void Install(std::unique_ptr<UsageStats> stats);
};

} // namespace eng
