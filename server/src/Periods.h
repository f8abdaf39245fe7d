#pragma once
// The leaderboards' periods, in UTC: a day from midnight, a week from Monday's midnight, and all time.

#include <cstdint>
#include <optional>
#include <string>

class Periods {
public:
    Periods() = delete;
    enum Kind : int { Day = 0, Week = 1, All = 2 };

    // "day", "week", "all"; nullopt for anything else.
    [[nodiscard]] static std::optional<Kind> Parse(const std::string& name);
    [[nodiscard]] static const char* Name(Kind kind);
    // The first second of the period of that kind holding the time (seconds since 1970); 0 for All.
    [[nodiscard]] static std::int64_t Start(Kind kind, std::int64_t seconds);
    // The second after the period starting there (0 for All).
    [[nodiscard]] static std::int64_t End(Kind kind, std::int64_t start);
    // "2026-12-25" as the seconds of its midnight; nullopt for any other text or a date before 1970.
    [[nodiscard]] static std::optional<std::int64_t> ParseDate(const std::string& text);
    // "2026-12-25T18:30:00Z" as seconds; nullopt when it is not that.
    [[nodiscard]] static std::optional<std::int64_t> ParseTime(const std::string& text);
    // Seconds as "2026-12-25".
    [[nodiscard]] static std::string Date(std::int64_t seconds);
};
