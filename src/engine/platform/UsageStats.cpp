/*
 * Forwards both calls to one shared Installed holder, which pairs the UsageStats interface with
 * DesktopUsageStats as its default and takes ownership.
 */
#include "engine/platform/UsageStats.h"

#include <utility>

#include "engine/platform/DesktopUsageStats.h"
#include "engine/platform/Installed.h"

namespace eng {

UsageStats& UsageStats::Current() {
    return Installed<UsageStats, DesktopUsageStats>::Current();
}

void UsageStats::Install(std::unique_ptr<UsageStats> stats) {
    Installed<UsageStats, DesktopUsageStats>::Install(std::move(stats));
}

} // namespace eng
