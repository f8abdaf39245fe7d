#pragma once
// The leaderboard screen, opened from the start screen: a tab per board type, the statistics of
// the chosen type and its ten best games. It reads everything from the leaderboard service in
// use, so an online service changes nothing here.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {
class GameObject;
class Image;
class Text;
} // namespace eng

class MenuManager;

class LeaderboardManager : public eng::Component {
public:
    // One line of the top ten.
    struct Row {
        eng::GameObject* object = nullptr;
        eng::Text* rank = nullptr;
        eng::Text* score = nullptr;
        eng::Text* tile = nullptr;
        eng::Text* date = nullptr;
    };

    MenuManager* mm = nullptr;
    eng::GameObject* LeaderboardContainer = nullptr;
    // The card, scaled by the screen scale.
    eng::GameObject* LeaderboardBody = nullptr;
    std::array<eng::Image*, 4> tabFace{};
    std::array<eng::Text*, 4> tabText{};
    std::array<Row, 10> rows{};
    // The column heads over the rows, shown with them.
    eng::GameObject* TopHeader = nullptr;
    // Shown instead of the rows while a type has no game yet.
    eng::GameObject* EmptyState = nullptr;
    eng::Text* emptyTitle = nullptr;
    eng::Text* StatsGamesPlayed = nullptr;
    eng::Text* StatsBestScore = nullptr;
    eng::Text* StatsAverageScore = nullptr;
    eng::Text* StatsLargestTile = nullptr;
    eng::Text* StatsTotalMoves = nullptr;
    eng::Text* StatsTimePlayed = nullptr;
    eng::Color tabChosen{};
    eng::Color tabOther{};
    eng::Color tabChosenText{};
    eng::Color tabOtherText{};

    // The board type shown.
    std::int32_t shownType = 0;
    bool isOpen = false;

    // Scales the card.
    void Initialize(float scale);
    // Opens the screen on the board type chosen in the carousel.
    void Open();
    // Closes the screen (its close control and the back key).
    void Close();
    // Shows a board type's statistics and best games.
    void ShowType(std::int32_t type);
    // A tab was pressed.
    void ChooseType(std::int32_t type);

    // Time played as the statistics show it: "42s", "12m 05s", "3h 02m".
    [[nodiscard]] static std::string FormatTime(double seconds);
    // The day of a record's date ("2026-12-25..." in the store) as the language writes a date; a
    // date of another shape is shown as it is, cut to its first ten characters.
    [[nodiscard]] static std::string FormatDate(const std::string& date);
};
