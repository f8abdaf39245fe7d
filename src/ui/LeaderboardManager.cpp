/*
 * Fills one set of ten rows, and the texts around them, from this device's records or from the
 * online service. Each Choose method returns when nothing would change and otherwise goes through
 * ShowType, which settles shownType and everyone, switches the panels, repaints the choices and
 * calls ShowDevice or ShowEveryone. An online board is drawn at once from what the service holds;
 * Update draws it again when the service's version differs from shownVersion_. Widget pointers may
 * be null, and the code then skips that widget.
 */
#include "ui/LeaderboardManager.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/platform/Catalog.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "game/LeaderboardService.h"
#include "global/OnlineService.h"
#include "rules/BoardType.h"
#include "static/GameRecords.h"
#include "static/StaticData.h"
#include "ui/MenuManager.h"

namespace {

void Write(eng::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

void Paint(eng::Image* face, eng::Text* text, bool chosen, const LeaderboardManager& m) {
    if (face) face->SetColor(chosen ? m.tabChosen : m.tabOther);
    if (text) text->SetColor(chosen ? m.tabChosenText : m.tabOtherText);
}

// Indexed by LeaderboardManager::period, so the order must stay 0 day, 1 week, 2 all time;
// ChoosePeriod refuses other numbers.
const char* const kPeriods[] = {"day", "week", "all"};

// A number of the service's answer as text ("" when it is not a number).
std::string Number(const OnlineService::Json& entry, const char* name) {
    const auto it = entry.find(name);
    if (it == entry.end() || !it->is_number_integer()) return {};
    return std::to_string(it->get<std::int64_t>());
}

// A score of the service's answer as the language writes numbers.
std::string ScoreText(const OnlineService::Json& entry) {
    const auto it = entry.find("score");
    if (it == entry.end() || !it->is_number_integer()) return {};
    return eng::Number(it->get<long long>());
}

// A text of the service's answer ("" when it is not a text).
std::string Text(const OnlineService::Json& entry, const char* name) {
    const auto it = entry.find(name);
    if (it == entry.end() || !it->is_string()) return {};
    return it->get_ref<const std::string&>();
}

// A stored moment ("2026-12-25T21:04:05Z", always UTC) on this device's clock; none when the
// text has another shape. Players read times in their own time zone, and the day a game was
// played is the day on their calendar.
std::optional<std::tm> LocalTime(const std::string& utc) {
    // Reads exactly n digits at from and checks the value against low and high. A text that ends
    // too early fails before any character is read.
    const auto number = [&utc](std::size_t from, std::size_t n, int low, int high, int& out) {
        if (from + n > utc.size()) return false;
        int v = 0;
        for (std::size_t i = from; i < from + n; ++i) {
            if (utc[i] < '0' || utc[i] > '9') return false;
            v = v * 10 + (utc[i] - '0');
        }
        out = v;
        return v >= low && v <= high;
    };
    // The order of the tests matters: each number() proves the text reaches the end of its digits,
    // so the separator read next is at most the string's terminating null, which matches no
    // separator.
    std::tm t{};
    if (!number(0, 4, 1970, 9999, t.tm_year) || utc[4] != '-' || !number(5, 2, 1, 12, t.tm_mon) || utc[7] != '-' ||
        !number(8, 2, 1, 31, t.tm_mday) || (utc[10] != 'T' && utc[10] != ' ') || !number(11, 2, 0, 23, t.tm_hour) ||
        utc[13] != ':' || !number(14, 2, 0, 59, t.tm_min))
        return std::nullopt;
    // Seconds are optional: "2026-12-25T21:04" passes with second 0. 60 is allowed for a leap
    // second.
    if (utc.size() >= 19 && utc[16] == ':' && !number(17, 2, 0, 60, t.tm_sec)) return std::nullopt;
    // std::tm counts years from 1900 and months from 0, so 2026-12 becomes 126 and 11. timegm then
    // reads the fields as UTC, where mktime would take them as local time.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    const std::time_t at = timegm(&t);
    std::tm local{};
    if (at == static_cast<std::time_t>(-1) || !localtime_r(&at, &local)) return std::nullopt;
    return local;
}

std::string TwoDigits(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

// A day as the language writes a date.
std::string DayText(const std::tm& t) {
    // TRANSLATORS: the date of a leaderboard row; {day} and {month} have two digits.
    std::string text = eng::TrC("leaderboard date", "{year}-{month}-{day}");
    text = eng::Fill(text, "year", std::to_string(t.tm_year + 1900));
    text = eng::Fill(text, "month", TwoDigits(t.tm_mon + 1));
    return eng::Fill(text, "day", TwoDigits(t.tm_mday));
}

} // namespace

void LeaderboardManager::Initialize(float scale) {
    if (LeaderboardBody) LeaderboardBody->rect().SetLocalScale({scale, scale, 1});
}

void LeaderboardManager::Open() {
    // A second call while open does nothing, so the sound and the transition are not started
    // twice.
    if (isOpen || !LeaderboardContainer) return;
    isOpen = true;
    // The content is filled before the transition begins. Only the board type is taken afresh;
    // source, period and view keep their last choice.
    ShowType(StaticData::state.boardType);
    if (mm) {
        mm->PlaySound("pop", 1.f);
        StartRoutine(mm->DoTransition(LeaderboardContainer, true, nullptr, true, MenuManager::transitionDelay));
    } else {
        LeaderboardContainer->SetActive(true);
    }
}

void LeaderboardManager::Close() {
    if (!isOpen) return;
    // Cleared before the transition, so Update stops redrawing while the screen is leaving.
    isOpen = false;
    if (mm) {
        mm->PlaySound("pop", 1.f);
        StartRoutine(mm->DoTransition(nullptr, true, LeaderboardContainer, true, MenuManager::transitionDelay));
    } else if (LeaderboardContainer) {
        LeaderboardContainer->SetActive(false);
    }
}

void LeaderboardManager::ChooseType(std::int32_t type) {
    if (type == shownType) return;
    if (mm) mm->PlaySound("change", 0.5f);
    ShowType(type);
}

void LeaderboardManager::ChooseEveryone(bool all) {
    // Pressing the choice already shown makes no sound and sends no new request.
    if (all == everyone) return;
    if (mm) mm->PlaySound("change", 0.5f);
    everyone = all;
    ShowType(shownType);
}

void LeaderboardManager::ChoosePeriod(int which) {
    if (which < 0 || which > 2 || which == period) return;
    if (mm) mm->PlaySound("change", 0.5f);
    period = which;
    ShowType(shownType);
}

void LeaderboardManager::ChooseAround(bool aroundMe) {
    if (aroundMe == around) return;
    if (mm) mm->PlaySound("change", 0.5f);
    around = aroundMe;
    ShowType(shownType);
}

void LeaderboardManager::Update() {
    if (!isOpen || !everyone || !OnlineService::instance) return;
    // Any difference counts, not just a higher number. ShowEveryone stores the new version, so one
    // change causes one redraw.
    if (OnlineService::instance->Version() != shownVersion_) ShowEveryone();
}

// In the two-way switches index 0 stands for false and index 1 for true, hence the (k == 1)
// comparisons.
void LeaderboardManager::PaintChoices() {
    for (size_t k = 0; k < 4; ++k)
        Paint(tabFace[k], tabText[k], static_cast<std::int32_t>(k) == shownType, *this);
    for (size_t k = 0; k < 2; ++k)
        Paint(sourceFace[k], sourceText[k], (k == 1) == everyone, *this);
    for (size_t k = 0; k < 3; ++k)
        Paint(periodFace[k], periodText[k], static_cast<int>(k) == period, *this);
    for (size_t k = 0; k < 2; ++k)
        Paint(viewFace[k], viewText[k], (k == 1) == around, *this);
}

void LeaderboardManager::ShowType(std::int32_t type) {
    // The index is normalised here, so the tabs, the requests and the board names below all work
    // with the index of a real board type.
    shownType = BoardType::FromIndexOr4x4(type).Index();
    // Without the online leaderboard the screen is this device's, titled as always.
    const bool online = OnlineService::instance != nullptr;
    // Must come before everyone is read below: it guarantees that the online branch has a service
    // to call, and returns a screen left on the online board to the device's own.
    if (!online) everyone = false;
    if (Title) Title->SetActive(!online);
    if (SourceSwitch) SourceSwitch->SetActive(online);
    if (DeviceStats) DeviceStats->SetActive(!everyone);
    if (OnlineControls) OnlineControls->SetActive(everyone);
    PaintChoices();
    if (everyone) {
        // The request goes out first, then whatever the service holds for this board is drawn, be
        // it an older board or the loading text. A later answer reaches the screen through Update.
        OnlineService::instance->RequestBoard(shownType, kPeriods[period], around);
        ShowEveryone();
    } else {
        ShowDevice();
    }
}

void LeaderboardManager::ShowEveryone() {
    // Needs a live service; ShowType and Update both check for one before calling.
    OnlineService& online = *OnlineService::instance;
    shownVersion_ = online.Version();
    const OnlineService::Board& b = online.BoardOf(shownType, kPeriods[period], around);
    const std::string& me = online.PlayerId();
    // The service's lines that can be shown, in its order.
    std::array<const OnlineService::Json*, 10> lines{};
    // Entries that are not objects are skipped without leaving a gap, and those beyond ten are
    // dropped. The pointers refer into b.entries and are used only within this call.
    size_t shown = 0;
    for (const OnlineService::Json& e : b.entries)
        if (e.is_object() && shown < lines.size()) lines[shown++] = &e;
    for (size_t k = 0; k < rows.size(); ++k) {
        Row& row = rows[k];
        if (!row.object) continue;
        row.object->SetActive(k < shown);
        // A switched-off row keeps its old texts; they are rewritten before it is shown again.
        if (k >= shown) continue;
        const OnlineService::Json& e = *lines[k];
        // The rank comes from the service and not from k, because the lines around the player need
        // not start at 1.
        Write(row.rank, Number(e, "rank"));
        Write(row.score, ScoreText(e));
        Write(row.tile, Number(e, "largest"));
        std::string name = Text(e, "name");
        // The contains test is required: e is const, and operator[] on a const object may not be
        // used with a missing key.
        const std::string player = e.contains("player") ? OnlineService::IdText(e["player"]) : std::string{};
        // A player without a name is shown by the first six characters of the id; a shorter id is
        // used whole.
        Write(row.date, name.empty() ? eng::Fill(eng::Tr("Player {id}"), "id", player.substr(0, 6)) : std::move(name));
        // Without the test for an empty id, a line lacking a player would match a device that has
        // no id yet and be marked as its own.
        if (row.mine) row.mine->SetActive(!me.empty() && player == me);
    }
    Write(heads[3], eng::Tr("PLAYER"));
    if (TopHeader) TopHeader->SetActive(shown > 0);
    if (EmptyState) EmptyState->SetActive(shown == 0);
    // An empty fetchedAt means there is no fetched board to date, so the texts say either offline
    // or still loading. Otherwise the board's time is shown, even when offline.
    if (b.fetchedAt.empty()) {
        Write(Status, b.offline ? eng::Tr("Offline") : eng::Tr("Asking the leaderboard..."));
        Write(emptyTitle, b.offline ? eng::Tr("Offline") : eng::Tr("Loading..."));
        Write(emptyHint, b.offline ? eng::Tr("The online leaderboard cannot be reached.") : std::string{});
    } else {
        Write(Status, FormatFetched(b.fetchedAt, b.offline, std::time(nullptr)));
        Write(emptyTitle,
              eng::Fill(eng::Tr("No {board} games yet"), "board", BoardType::FromIndexOr4x4(shownType).Name()));
        Write(emptyHint, eng::Tr("Be the first on this board!"));
    }
}

void LeaderboardManager::ShowDevice() {
    // Both sources share these rows, so marks left by the online board have to be cleared.
    for (Row& row : rows)
        if (row.mine) row.mine->SetActive(false);
    Write(heads[3], eng::Tr("DATE"));
    Write(emptyHint, eng::Tr("Your best games will be listed here."));
    LeaderboardService& service = LeaderboardService::Current();
    const BoardStats stats = service.Stats(shownType);
    Write(StatsGamesPlayed, eng::Number(stats.gamesPlayed));
    Write(StatsBestScore, eng::Number(stats.bestScore));
    Write(StatsAverageScore, eng::Number(stats.averageScore));
    // A tile's value reads as on the tile itself.
    Write(StatsLargestTile, std::to_string(stats.largestTile));
    Write(StatsTotalMoves, eng::Number(stats.totalMoves));
    Write(StatsTimePlayed, FormatTime(stats.secondsPlayed));

    // Asks for no more games than there are rows. With 3 games, rows 0 to 2 are shown as ranks 1
    // to 3 and the other seven are switched off.
    const std::vector<GameRecord> best = service.Best(shownType, rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        Row& row = rows[k];
        if (!row.object) continue;
        row.object->SetActive(k < best.size());
        if (k >= best.size()) continue;
        const GameRecord& g = best[k];
        Write(row.rank, std::to_string(k + 1));
        Write(row.score, eng::Number(g.score));
        Write(row.tile, std::to_string(g.largestTile));
        // The day is enough on a line; the full time is in the exported statistics.
        Write(row.date, FormatDate(g.date));
    }
    if (TopHeader) TopHeader->SetActive(!best.empty());
    if (EmptyState) EmptyState->SetActive(best.empty());
    Write(emptyTitle, eng::Fill(eng::Tr("No {board} games yet"), "board", BoardType::FromIndexOr4x4(shownType).Name()));
}

std::string LeaderboardManager::FormatDate(const std::string& date) {
    // The calendar day can shift: 2026-12-25T21:04:05Z is already the 26th on a clock nine hours
    // ahead of UTC.
    if (const std::optional<std::tm> local = LocalTime(date)) return DayText(*local);
    const auto digits = [&date](std::size_t from, std::size_t n) {
        for (std::size_t i = from; i < from + n; ++i)
            if (i >= date.size() || date[i] < '0' || date[i] > '9') return false;
        return true;
    };
    // Once this test has passed, the std::stoi calls below get only digits and cannot throw. An
    // empty or short text is returned whole, as substr(0, 10) allows.
    if (!digits(0, 4) || date[4] != '-' || !digits(5, 2) || date[7] != '-' || !digits(8, 2)) return date.substr(0, 10);
    // A day without its time is shown as it is stored: there is no moment to move to this clock.
    std::tm day{};
    day.tm_year = std::stoi(date.substr(0, 4)) - 1900;
    day.tm_mon = std::stoi(date.substr(5, 2)) - 1;
    day.tm_mday = std::stoi(date.substr(8, 2));
    return DayText(day);
}

std::string LeaderboardManager::FormatFetched(const std::string& utc, bool offline, std::time_t now) {
    const std::optional<std::tm> at = LocalTime(utc);
    // A time that cannot be read is shown just as it was received.
    if (!at) return eng::Fill(offline ? eng::Tr("Offline - as of {time}") : eng::Tr("Updated {time}"), "time", utc);
    const std::string clock = TwoDigits(at->tm_hour) + ":" + TwoDigits(at->tm_min);
    std::tm today{};
    // The day of the year alone would also match the same day of another year. If the current time
    // cannot be converted, the longer form with the date is used.
    const bool sameDay = localtime_r(&now, &today) && today.tm_year == at->tm_year && today.tm_yday == at->tm_yday;
    if (sameDay)
        return eng::Fill(offline ? eng::Tr("Offline - as of {time}") : eng::Tr("Updated {time}"), "time", clock);
    // TRANSLATORS: {date} is a day written as the leaderboard's dates are, {time} the hour and minute.
    std::string text = offline ? eng::Tr("Offline - as of {date}, {time}") : eng::Tr("Updated {date} at {time}");
    return eng::Fill(eng::Fill(text, "date", DayText(*at)), "time", clock);
}

std::string LeaderboardManager::FormatTime(double seconds) {
    // Part seconds are dropped and negative times become 0. With 0.0 as the first argument,
    // std::max also turns a NaN into 0.
    const auto total = static_cast<long long>(std::floor(std::max(0.0, seconds)));
    // For 10925 seconds: h = 3, m = 182 % 60 = 2 and s = 5, shown as "3h 02m". Seconds are left
    // out once there is a full hour.
    const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
    const auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    // TRANSLATORS: time played; {h} hours, {mm} minutes (two digits), {m} minutes, {ss} and {s} seconds.
    if (h > 0) return eng::Fill(eng::Fill(eng::Tr("{h}h {mm}m"), "h", eng::Number(h)), "mm", two(m));
    // 725 seconds give m = 12 and s = 5, shown as "12m 05s"; only the smaller unit is padded to
    // two digits.
    if (m > 0) return eng::Fill(eng::Fill(eng::Tr("{m}m {ss}s"), "m", std::to_string(m)), "ss", two(s));
    return eng::Fill(eng::Tr("{s}s"), "s", std::to_string(s));
}
