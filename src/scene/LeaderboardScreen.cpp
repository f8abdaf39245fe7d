#include "scene/LeaderboardScreen.h"

#include <array>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Catalog.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "scene/SceneStyle.h"
#include "ui/LeaderboardManager.h"

namespace {

// Layout of the card, in design units from its centre (the card is scaled by the screen scale).
// As tall as the settings card, the tallest the screens are scaled to fit in a wide window.
constexpr eng::Vec2 kCardSize{480.f, 800.f};
constexpr float kCardRadius = 24.f;
constexpr float kTitleY = 342.f;
constexpr float kTabsY = 266.f;
constexpr eng::Vec2 kTabSize{100.f, 50.f};
constexpr float kStatsY = 168.f;
constexpr float kStatsStep = 84.f;
constexpr eng::Vec2 kStatSize{136.f, 74.f};
constexpr float kHeaderY = 20.f;
constexpr float kFirstRowY = -16.f;
constexpr float kRowStep = 37.f;
constexpr eng::Vec2 kRowSize{440.f, 34.f};
// Columns of the top ten: rank, score, largest tile, date.
constexpr std::array<float, 4> kColumnX{-190.f, -88.f, 36.f, 146.f};
constexpr std::array<float, 4> kColumnWidth{44.f, 140.f, 100.f, 130.f};

constexpr eng::Color kStripe = style::Hex(0xF6EFE7);

// A small panel of the statistics: a small-caps label over its value; the value's object carries
// the name the scene dump shows.
eng::Text* Stat(eng::GameObject* parent, const std::string& name, const std::string& label, eng::Vec2 pos) {
    auto* panel = style::Panel(parent, name + "Panel", pos, kStatSize, style::color::panel, 14.f, false);
    style::Label(panel, name + "Label", label, eng::Font::InterBold, 13.f, style::color::panelLabel, {0, 19.f},
                 {kStatSize.x - 8.f, 18.f});
    eng::Text& value = style::Label(panel, name, "0", eng::Font::InterExtraBold, 28.f, style::color::panelValue,
                                    {0, -9.f}, {kStatSize.x - 16.f, 38.f});
    // Ten-digit scores stay inside the panel.
    value.SetShrinkToFit(true);
    return &value;
}

} // namespace

LeaderboardScreenParts BuildLeaderboardScreen(eng::GameObject* canvas, MenuManager* mm) {
    // On an object of its own that stays active, so its open and close transitions run to the end.
    LeaderboardManager& board = eng::CreateObject("LeaderboardManager", canvas)->Add<LeaderboardManager>();

    auto* container = style::Fill(eng::CreateObject("LeaderboardContainer", canvas));
    style::Fill(eng::CreateObject("LeaderboardBG", container))
        ->Add<eng::Image>(eng::Sprite::Plain(), style::color::background, true);
    auto* body = style::Place(eng::CreateObject("LeaderboardBody", container), {0, 0}, kCardSize);
    style::Panel(body, "LeaderboardCard", {0, 0}, kCardSize, style::Hex(0xFFFFFF), kCardRadius);
    style::Label(body, "LeaderboardTitle", eng::Tr("Leaderboard"), eng::Font::InterExtraBold, 44.f, style::color::title,
                 {-20.f, kTitleY}, {kCardSize.x - 120.f, 60.f});
    // Reading the board is all there is to do here: the focus waits on the way back.
    auto& close = style::IconButton(body, "LeaderboardClose", "close", {kCardSize.x * 0.5f - 52.f, kTitleY},
                                    style::color::button, 52.f);
    close.OnClick([&board] { board.Close(); });
    close.SetFocusDefault(true);

    // Tabs, one per board type.
    for (int k = 0; k < 4; ++k) {
        const std::string name = "LeaderboardType" + std::to_string(k);
        const float x = (static_cast<float>(k) - 1.5f) * (kTabSize.x + 10.f);
        auto* tab = style::Panel(body, name, {x, kTabsY}, kTabSize, style::color::emptySquare, 16.f, false);
        tab->Require<eng::Image>().SetRaycastTarget(true);
        static const char* const names[] = {"4x4", "5x5", "6x6", "8x8"};
        board.tabText[static_cast<size_t>(k)] = &style::Label(tab, name + "Text", names[k], eng::Font::InterExtraBold,
                                                              24.f, style::color::title, {0, 0}, kTabSize);
        board.tabFace[static_cast<size_t>(k)] = tab->Get<eng::Image>();
        tab->Add<eng::Button>().OnClick([&board, k] { board.ChooseType(k); });
    }

    // Statistics: two rows of three.
    const float dx = kStatSize.x + 12.f;
    board.StatsGamesPlayed = Stat(body, "StatsGamesPlayed", eng::Tr("GAMES"), {-dx, kStatsY});
    board.StatsBestScore = Stat(body, "StatsBestScore", eng::Tr("BEST"), {0, kStatsY});
    board.StatsAverageScore = Stat(body, "StatsAverageScore", eng::Tr("AVERAGE"), {dx, kStatsY});
    board.StatsLargestTile = Stat(body, "StatsLargestTile", eng::Tr("LARGEST TILE"), {-dx, kStatsY - kStatsStep});
    board.StatsTotalMoves = Stat(body, "StatsTotalMoves", eng::Tr("MOVES"), {0, kStatsY - kStatsStep});
    board.StatsTimePlayed = Stat(body, "StatsTimePlayed", eng::Tr("TIME PLAYED"), {dx, kStatsY - kStatsStep});

    // The top ten under its column heads.
    auto* header = style::Place(eng::CreateObject("LeaderboardTopHeader", body), {0, kHeaderY}, {kRowSize.x, 24.f});
    // The object names keep the English heads whatever the language.
    static const char* const heads[] = {"#", eng::TrNoop("SCORE"), eng::TrNoop("TILE"), eng::TrNoop("DATE")};
    for (size_t c = 0; c < 4; ++c)
        style::Label(header, std::string("LeaderboardHead") + heads[c], eng::Tr(heads[c]), eng::Font::InterBold, 14.f,
                     style::color::body, {kColumnX[c], 0}, {kColumnWidth[c], 24.f});
    for (size_t k = 0; k < board.rows.size(); ++k) {
        const std::string name = "LeaderboardRow" + std::to_string(k);
        const float y = kFirstRowY - static_cast<float>(k) * kRowStep;
        auto* row = style::Place(eng::CreateObject(name, body), {0, y}, kRowSize);
        if (k % 2 == 0) row->Add<eng::Image>(eng::Sprite::Rounded(10.f), kStripe);
        LeaderboardManager::Row& r = board.rows[k];
        r.object = row;
        r.rank = &style::Label(row, name + "Rank", "", eng::Font::InterExtraBold, 19.f, style::color::buttonAccent,
                               {kColumnX[0], 0}, {kColumnWidth[0], kRowSize.y});
        r.score = &style::Label(row, name + "Score", "", eng::Font::InterExtraBold, 21.f, style::color::title,
                                {kColumnX[1], 0}, {kColumnWidth[1], kRowSize.y});
        r.score->SetShrinkToFit(true);
        r.tile = &style::Label(row, name + "Tile", "", eng::Font::InterBold, 19.f, style::color::body, {kColumnX[2], 0},
                               {kColumnWidth[2], kRowSize.y});
        r.date = &style::Label(row, name + "Date", "", eng::Font::InterRegular, 17.f, style::color::body,
                               {kColumnX[3], 0}, {kColumnWidth[3], kRowSize.y});
        row->SetActive(false);
    }

    // What a board type without a game shows instead of the rows.
    auto* empty = style::Place(eng::CreateObject("LeaderboardEmpty", body), {0, -180.f}, {kRowSize.x, 300.f});
    style::Place(eng::CreateObject("LeaderboardEmptyIcon", empty), {0, 62.f}, {96.f, 96.f})
        ->Add<eng::Image>(eng::Sprite::FromIcon("leaderboard"), style::color::emptySquare);
    board.emptyTitle = &style::Label(empty, "LeaderboardEmptyTitle", "", eng::Font::InterExtraBold, 26.f,
                                     style::color::title, {0, -22.f}, {kRowSize.x, 40.f});
    style::Label(empty, "LeaderboardEmptyHint", eng::Tr("Your best games will be listed here."),
                 eng::Font::InterRegular, 19.f, style::color::body, {0, -62.f}, {kRowSize.x, 30.f});

    board.mm = mm;
    board.LeaderboardContainer = container;
    board.LeaderboardBody = body;
    board.TopHeader = header;
    board.EmptyState = empty;
    board.tabChosen = style::color::buttonAccent;
    board.tabOther = style::color::emptySquare;
    board.tabChosenText = style::color::buttonIcon;
    board.tabOtherText = style::color::title;

    container->SetActive(false);
    return {&board, container};
}
