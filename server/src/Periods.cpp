/*
 * Turns UTC seconds into dates and back, and finds the day or week around a time. Seconds are
 * first reduced to whole days since 1970, rounded down, and the chrono calendar maps those days to
 * dates. Text is checked for its exact shape before a digit is converted, so std::stoi is given
 * nothing but digits.
 */
#include "Periods.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr std::int64_t kDay = 86400;

// Division in C++ drops the fraction toward zero, so one is taken off when the signs differ and a
// remainder is left: -1 / 86400 gives -1 here, placing that second in 1969-12-31.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

std::optional<std::int64_t> DaysOf(int y, unsigned m, unsigned d) {
    using namespace std::chrono;
    const year_month_day ymd{year{y}, month{m}, day{d}};
    if (!ymd.ok() || y < 1970 || y > 9999) return std::nullopt;
    return sys_days{ymd}.time_since_epoch().count();
}

bool Digits(const std::string& s, size_t from, size_t count) {
    for (size_t k = from; k < from + count; ++k)
        if (k >= s.size() || s[k] < '0' || s[k] > '9') return false;
    return true;
}

int Field(const std::string& s, size_t from, size_t count) {
    return std::stoi(s.substr(from, count));
}

} // namespace

std::optional<Periods::Kind> Periods::Parse(const std::string& name) {
    if (name == "day") return Day;
    if (name == "week") return Week;
    if (name == "all") return All;
    return std::nullopt;
}

const char* Periods::Name(Kind kind) {
    return kind == Day ? "day" : kind == Week ? "week" : "all";
}

std::int64_t Periods::Start(Kind kind, std::int64_t seconds) {
    const std::int64_t days = FloorDiv(seconds, kDay);
    if (kind == Day) return days * kDay;
    // 1970-01-01 was a Thursday: three days after a Monday.
    if (kind == Week) return (days - ((days % 7 + 7 + 3) % 7)) * kDay;
    return 0;
}

std::int64_t Periods::End(Kind kind, std::int64_t start) {
    return kind == Day ? start + kDay : kind == Week ? start + 7 * kDay : 0;
}

std::optional<std::int64_t> Periods::ParseDate(const std::string& t) {
    // The length is tested first, so the fixed positions exist.
    if (t.size() != 10 || !Digits(t, 0, 4) || t[4] != '-' || !Digits(t, 5, 2) || t[7] != '-' || !Digits(t, 8, 2))
        return std::nullopt;
    const auto days =
        DaysOf(Field(t, 0, 4), static_cast<unsigned>(Field(t, 5, 2)), static_cast<unsigned>(Field(t, 8, 2)));
    if (!days) return std::nullopt;
    return *days * kDay;
}

std::optional<std::int64_t> Periods::ParseTime(const std::string& t) {
    if (t.size() != 20 || t[10] != 'T' || t[19] != 'Z' || !Digits(t, 11, 2) || t[13] != ':' || !Digits(t, 14, 2) ||
        t[16] != ':' || !Digits(t, 17, 2))
        return std::nullopt;
    const auto midnight = ParseDate(t.substr(0, 10));
    const int h = Field(t, 11, 2), m = Field(t, 14, 2), s = Field(t, 17, 2);
    // Second 60 admits a leap second, which counts as the next minute's first: 23:59:60 equals the
    // following midnight.
    if (!midnight || h > 23 || m > 59 || s > 60) return std::nullopt;
    return *midnight + h * 3600 + m * 60 + s;
}

std::string Periods::Date(std::int64_t seconds) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{days{FloorDiv(seconds, kDay)}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
}
