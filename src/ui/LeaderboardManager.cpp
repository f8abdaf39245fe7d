#include "ui/LeaderboardManager.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/platform/Catalog.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "game/LeaderboardService.h"
#include "rules/BoardType.h"
#include "static/GameRecords.h"
#include "static/StaticData.h"
#include "ui/MenuManager.h"

namespace {

void Write(eng::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

} // namespace

void LeaderboardManager::Initialize(float scale) {
    if (LeaderboardBody) LeaderboardBody->rect().SetLocalScale({scale, scale, 1});
}

void LeaderboardManager::Open() {
    if (isOpen || !LeaderboardContainer) return;
    isOpen = true;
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

void LeaderboardManager::ShowType(std::int32_t type) {
    shownType = type >= 0 && type < 4 ? type : 0;
    for (size_t k = 0; k < 4; ++k) {
        const bool chosen = static_cast<std::int32_t>(k) == shownType;
        if (tabFace[k]) tabFace[k]->SetColor(chosen ? tabChosen : tabOther);
        if (tabText[k]) tabText[k]->SetColor(chosen ? tabChosenText : tabOtherText);
    }

    LeaderboardService& service = LeaderboardService::Current();
    const BoardStats stats = service.Stats(shownType);
    Write(StatsGamesPlayed, eng::Number(stats.gamesPlayed));
    Write(StatsBestScore, eng::Number(stats.bestScore));
    Write(StatsAverageScore, eng::Number(stats.averageScore));
    // A tile's value reads as on the tile itself.
    Write(StatsLargestTile, std::to_string(stats.largestTile));
    Write(StatsTotalMoves, eng::Number(stats.totalMoves));
    Write(StatsTimePlayed, FormatTime(stats.secondsPlayed));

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
    const auto digits = [&date](std::size_t from, std::size_t n) {
        for (std::size_t i = from; i < from + n; ++i)
            if (i >= date.size() || date[i] < '0' || date[i] > '9') return false;
        return true;
    };
    if (!digits(0, 4) || date[4] != '-' || !digits(5, 2) || date[7] != '-' || !digits(8, 2)) return date.substr(0, 10);
    // TRANSLATORS: the date of a leaderboard row; {day} and {month} have two digits.
    std::string text = eng::TrC("leaderboard date", "{year}-{month}-{day}");
    text = eng::Fill(text, "year", date.substr(0, 4));
    text = eng::Fill(text, "month", date.substr(5, 2));
    return eng::Fill(text, "day", date.substr(8, 2));
}

std::string LeaderboardManager::FormatTime(double seconds) {
    const auto total = static_cast<long long>(std::floor(std::max(0.0, seconds)));
    const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
    const auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    // TRANSLATORS: time played; {h} hours, {mm} minutes (two digits), {m} minutes, {ss} and {s} seconds.
    if (h > 0) return eng::Fill(eng::Fill(eng::Tr("{h}h {mm}m"), "h", eng::Number(h)), "mm", two(m));
    if (m > 0) return eng::Fill(eng::Fill(eng::Tr("{m}m {ss}s"), "m", std::to_string(m)), "ss", two(s));
    return eng::Fill(eng::Tr("{s}s"), "s", std::to_string(s));
}
