#pragma once
// Usage statistics on the desktop: nothing leaves the machine and nothing is written; the calls
// are counted (for tests) and shown as debug log lines.

#include <string>

#include "engine/platform/UsageStats.h"

namespace eng {

class DesktopUsageStats final : public UsageStats {
public:
    // Marks the service started; a repeated call is counted and otherwise ignored.
    void Initialize() override;
    // Counts the event (only once initialised).
    void LogEvent(const std::string& name) override;
    // True once Initialize has run.
    [[nodiscard]] bool initialized() const override { return initialized_; }

    // How many times Initialize was called, repeats included.
    [[nodiscard]] int initializeCalls() const { return initializeCalls_; }
    // How many events were counted.
    [[nodiscard]] int eventCount() const { return eventCount_; }

private:
    bool initialized_ = false;
    int initializeCalls_ = 0;
    int eventCount_ = 0;
};

} // namespace eng
