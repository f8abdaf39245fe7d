// The leaderboard's dates and times as each language writes them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/platform/Catalog.h"
#include "ui/LeaderboardManager.h"

namespace {

// The tests' device is an hour east of UTC (a zone of its own name, so no zone file applies), and
// the catalog is English again after each test.
class LeaderboardFormats : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) before = tz;
        setenv("TZ", "TSK-1", 1);
        tzset();
    }
    void TearDown() override {
        if (before)
            setenv("TZ", before->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        eng::Catalog::Use("en");
    }
    std::optional<std::string> before;
};

std::time_t Utc(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return timegm(&t);
}

struct Case {
    const char* language;
    const char* date;  // as the records store it
    const char* shown; // the day on the row
    double seconds;    // time played
    const char* played;
};

TEST_F(LeaderboardFormats, DatesAndTimesFollowTheLanguage) {
    const Case cases[] = {
        {"en", "2026-12-25T21:03:00Z", "2026-12-25", 3900, "1h 05m"},
        // The day on this device's calendar: 23:30 UTC is already the next day here.
        {"fr", "2026-12-25T23:30:00Z", "26/12/2026", 61, "1 min 01"},
        {"fr", "2026-12-25", "25/12/2026", 0, "0 s"},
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
}

TEST_F(LeaderboardFormats, TheOnlineBoardTellsWhenItWasFetchedOnThisDevicesClock) {
    struct Fetched {
        const char* language;
        const char* at; // as the service's answer was stored
        bool offline;
        std::time_t now;
        const char* shown;
    };
    const std::time_t evening = Utc(2026, 12, 25, 22, 0);
    const Fetched cases[] = {
        // Fetched today: the hour is enough.
        {"en", "2026-12-25T21:03:40Z", false, evening, "Updated 22:03"},
        {"fr", "2026-12-25T21:03:40Z", false, evening, "Mis à jour à 22:03"},
        {"de", "2026-12-25T08:59:00Z", true, evening, "Offline · Stand 09:59"},
        // Today on this clock though another day in UTC.
        {"fr", "2026-12-25T23:30:00Z", false, Utc(2026, 12, 26, 8, 0), "Mis à jour à 00:30"},
        // Another day: the day as the language writes it, and the hour.
        {"fr", "2026-12-24T21:03:00Z", false, evening, "Mis à jour le 24/12/2026 à 22:03"},
        {"de", "2026-12-20T10:05:00Z", true, evening, "Offline · Stand 20.12.2026, 11:05"},
        {"en", "2025-12-25T21:03:00Z", false, evening, "Updated 2025-12-25 at 22:03"},
        {"hu", "2026-12-20T10:05:00Z", false, evening, "Frissítve: 2026. 12. 20. 11:05"},
        // A moment of another shape is shown as it came.
        {"fr", "hier soir", true, evening, "Hors ligne · données de hier soir"},
        {"en", "2026-12-25T25:00:00Z", false, evening, "Updated 2026-12-25T25:00:00Z"},
    };
    for (const Fetched& c : cases) {
        eng::Catalog::Use(c.language);
        EXPECT_EQ(LeaderboardManager::FormatFetched(c.at, c.offline, c.now), c.shown) << c.language << " " << c.at;
    }
}

} // namespace
