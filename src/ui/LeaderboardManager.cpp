#include "ui/LeaderboardManager.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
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
    Write(StatsGamesPlayed, std::to_string(stats.gamesPlayed));
    Write(StatsBestScore, std::to_string(stats.bestScore));
    Write(StatsAverageScore, std::to_string(stats.averageScore));
    Write(StatsLargestTile, std::to_string(stats.largestTile));
    Write(StatsTotalMoves, std::to_string(stats.totalMoves));
    Write(StatsTimePlayed, FormatTime(stats.secondsPlayed));

    const std::vector<GameRecord> best = service.Best(shownType, rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        Row& row = rows[k];
        if (!row.object) continue;
        row.object->SetActive(k < best.size());
        if (k >= best.size()) continue;
        const GameRecord& g = best[k];
        Write(row.rank, std::to_string(k + 1));
        Write(row.score, std::to_string(g.score));
        Write(row.tile, std::to_string(g.largestTile));
        // The day is enough on a line; the full time is in the exported statistics.
        Write(row.date, g.date.size() >= 10 ? g.date.substr(0, 10) : g.date);
    }
    if (TopHeader) TopHeader->SetActive(!best.empty());
    if (EmptyState) EmptyState->SetActive(best.empty());
    Write(emptyTitle, "No " + std::string(BoardType::FromIndexOr4x4(shownType).Name()) + " games yet");
}

std::string LeaderboardManager::FormatTime(double seconds) {
    const auto total = static_cast<long long>(std::floor(std::max(0.0, seconds)));
    const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
    char text[48];
    if (h > 0)
        std::snprintf(text, sizeof text, "%lldh %02lldm", h, m);
    else if (m > 0)
        std::snprintf(text, sizeof text, "%lldm %02llds", m, s);
    else
        std::snprintf(text, sizeof text, "%llds", s);
    return text;
}
