#include "engine/platform/UsageStats.h"

#include <utility>

#include "engine/platform/DesktopUsageStats.h"

namespace eng {
namespace {

std::unique_ptr<UsageStats>& Installed() {
    static std::unique_ptr<UsageStats> stats;
    return stats;
}

} // namespace

UsageStats& UsageStats::Current() {
    if (!Installed()) Installed() = std::make_unique<DesktopUsageStats>();
    return *Installed();
}

void UsageStats::Install(std::unique_ptr<UsageStats> stats) {
    Installed() = std::move(stats);
}

} // namespace eng
