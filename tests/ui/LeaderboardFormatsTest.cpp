// The leaderboard's dates and times as each language writes them.

#include <gtest/gtest.h>

#include "engine/platform/Catalog.h"
#include "ui/LeaderboardManager.h"

namespace {

struct Case {
    const char* language;
    const char* date;  // as the records store it
    const char* shown; // the day on the row
    double seconds;    // time played
    const char* played;
};

TEST(LeaderboardFormats, DatesAndTimesFollowTheLanguage) {
    const Case cases[] = {
        {"en", "2026-12-25T21:03:00Z", "2026-12-25", 3900, "1h 05m"},
        {"en", "2026-01-02T00:00:00Z", "2026-01-02", 59.9, "59s"},
        {"fr", "2026-12-25T21:03:00Z", "25/12/2026", 3900, "1 h 05"},
        {"de", "2026-12-25T21:03:00Z", "25.12.2026", 125, "2 min 05 s"},
        {"hu", "2026-12-25T21:03:00Z", "2026. 12. 25.", 3900, "1 ó 05 p"},
        {"bg", "2026-12-25T21:03:00Z", "25.12.2026", 7, "7 сек."},
        {"sh", "2026-12-25T21:03:00Z", "25. 12. 2026.", 3900, "1 h 05 min"},
        // A date of another shape is shown as it is, cut to ten characters; nothing is negative.
        {"de", "yesterday, late", "yesterday,", -5, "0 s"},
        {"fr", "2026-1-5", "2026-1-5", 0, "0 s"},
    };
    for (const Case& c : cases) {
        eng::Catalog::Use(c.language);
        EXPECT_EQ(LeaderboardManager::FormatDate(c.date), c.shown) << c.language << " " << c.date;
        EXPECT_EQ(LeaderboardManager::FormatTime(c.seconds), c.played) << c.language << " " << c.seconds;
    }
    eng::Catalog::Use("en");
}

} // namespace
