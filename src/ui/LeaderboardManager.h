#pragma once
// The leaderboard screen, opened from the start screen: a tab per board type, the statistics of
// the chosen type and its ten best games on this device. With the online leaderboard on, the
// title's place offers "Everyone" too: the service's board of the day, the week or all time, its
// top or the lines around the player, the player's own line marked; offline it shows the last
// board it had with its time, or says it is offline.

#include <array>
#include <cstdint>
#include <ctime>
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
        eng::GameObject* mine = nullptr; // the mark of the player's own line
    };

    MenuManager* mm = nullptr;
    eng::GameObject* LeaderboardContainer = nullptr;
    // The card, scaled by the screen scale.
    eng::GameObject* LeaderboardBody = nullptr;
    std::array<eng::Image*, 4> tabFace{};
    std::array<eng::Text*, 4> tabText{};
    std::array<Row, 10> rows{};
    std::array<eng::Text*, 4> heads{};
    eng::GameObject* Title = nullptr;
    // This device or everyone (shown only with the online leaderboard on).
    eng::GameObject* SourceSwitch = nullptr;
    std::array<eng::Image*, 2> sourceFace{};
    std::array<eng::Text*, 2> sourceText{};
    // The statistics of this device, and in their place the online board's controls.
    eng::GameObject* DeviceStats = nullptr;
    eng::GameObject* OnlineControls = nullptr;
    std::array<eng::Image*, 3> periodFace{};
    std::array<eng::Text*, 3> periodText{};
    std::array<eng::Image*, 2> viewFace{};
    std::array<eng::Text*, 2> viewText{};
    eng::Text* Status = nullptr;
    eng::Text* emptyHint = nullptr;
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
    // The online board: shown instead of this device's, its period (0 day, 1 week, 2 all time) and
    // whether it shows the lines around the player.
    bool everyone = false;
    int period = 2;
    bool around = false;

    // Redraws the online board when the service's answer comes.
    void Update() override;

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
    // This device (false) or everyone (true).
    void ChooseEveryone(bool all);
    // The online board's period: 0 today, 1 this week, 2 all time.
    void ChoosePeriod(int which);
    // The top of the online board (false) or the lines around the player (true).
    void ChooseAround(bool aroundMe);

    // Time played as the statistics show it: "42s", "12m 05s", "3h 02m".
    [[nodiscard]] static std::string FormatTime(double seconds);
    // The day of a record's date ("2026-12-25T21:04:05Z" in the store) on this device's calendar, as
    // the language writes a date; a date of another shape is shown as it is, cut to ten characters.
    [[nodiscard]] static std::string FormatDate(const std::string& date);
    // The online board's status line for a board fetched at `utc`: the local hour alone when that was
    // today (by `now`), else the day and the hour, as the language writes them.
    [[nodiscard]] static std::string FormatFetched(const std::string& utc, bool offline, std::time_t now);

private:
    void ShowDevice();
    void ShowEveryone();
    void PaintChoices();
    std::uint64_t shownVersion_ = 0;
};
