#include "scene/LeaderboardScreen.h"

#include <array>
#include <functional>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/platform/Catalog.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "scene/SceneStyle.h"
#include "scene/WideForm.h"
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
// The player's own line on the online board.
constexpr eng::Color kMine = style::Hex(0xFBE3C2);
// The online board's controls: where the scores come from, the period and top or around me.
constexpr eng::Vec2 kSourceSize{170.f, 50.f};
constexpr std::array<float, 2> kSourceX{-120.f, 60.f};
constexpr float kPeriodY = 190.f;
constexpr float kViewY = 122.f;
constexpr eng::Vec2 kChipSize{140.f, 46.f};
constexpr float kStatusY = 64.f;

// Landscape: the choices and statistics on the left, the top ten on the right.
constexpr eng::Vec2 kWideSize{980.f, 540.f};
constexpr float kWideTitleY = 212.f;
constexpr float kWideLeftX = -235.f;
constexpr float kWideRightX = 235.f;
constexpr float kWideTabsY = 130.f;
// The statistics' and the online controls' holders, which move their rows with them.
constexpr float kWidePanelsY = -165.f;
constexpr float kWideHeaderY = 160.f;
constexpr float kWideFirstRowY = 124.f;

// A chip of a choice (a tab, a period): a rounded face that takes a press, with its word.
eng::Text* Chip(eng::GameObject* parent, const std::string& name, const std::string& word, eng::Vec2 pos,
                eng::Vec2 size, float fontSize, eng::Image*& face, std::function<void()> onClick) {
    auto* chip = style::Panel(parent, name, pos, size, style::color::emptySquare, 16.f, false);
    chip->Require<eng::Image>().SetRaycastTarget(true);
    face = chip->Get<eng::Image>();
    eng::Text* text = &style::Label(chip, name + "Text", word, eng::Font::InterExtraBold, fontSize, style::color::title,
                                    {0, 0}, size);
    text->SetShrinkToFit(true);
    chip->Add<eng::Button>().OnClick(std::move(onClick));
    return text;
}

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
    board.Title = &style::Label(body, "LeaderboardTitle", eng::Tr("Leaderboard"), eng::Font::InterExtraBold, 44.f,
                                style::color::title, {-20.f, kTitleY}, {kCardSize.x - 120.f, 60.f})
                       .gameObject();
    // With the online leaderboard on, the title's place holds the choice of this device or everyone.
    auto* source = style::Place(eng::CreateObject("LeaderboardSource", body), {0, kTitleY}, {kCardSize.x, 60.f});
    static const char* const sources[] = {eng::TrNoop("This device"), eng::TrNoop("Everyone")};
    static const char* const sourceNames[] = {"LeaderboardDevice", "LeaderboardEveryone"};
    for (size_t k = 0; k < 2; ++k)
        board.sourceText[k] = Chip(source, sourceNames[k], eng::Tr(sources[k]), {kSourceX[k], 0}, kSourceSize, 22.f,
                                   board.sourceFace[k], [&board, k] { board.ChooseEveryone(k == 1); });
    source->SetActive(false);
    board.SourceSwitch = source;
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

    // Statistics of this device: two rows of three.
    auto* stats = style::Place(eng::CreateObject("LeaderboardStats", body), {0, 0}, {0, 0});
    const float dx = kStatSize.x + 12.f;
    board.StatsGamesPlayed = Stat(stats, "StatsGamesPlayed", eng::Tr("GAMES"), {-dx, kStatsY});
    board.StatsBestScore = Stat(stats, "StatsBestScore", eng::Tr("BEST"), {0, kStatsY});
    board.StatsAverageScore = Stat(stats, "StatsAverageScore", eng::Tr("AVERAGE"), {dx, kStatsY});
    board.StatsLargestTile = Stat(stats, "StatsLargestTile", eng::Tr("LARGEST TILE"), {-dx, kStatsY - kStatsStep});
    board.StatsTotalMoves = Stat(stats, "StatsTotalMoves", eng::Tr("MOVES"), {0, kStatsY - kStatsStep});
    board.StatsTimePlayed = Stat(stats, "StatsTimePlayed", eng::Tr("TIME PLAYED"), {dx, kStatsY - kStatsStep});
    board.DeviceStats = stats;

    // In their place on the online board: the period, top or around me, and how fresh it is.
    auto* online = style::Place(eng::CreateObject("LeaderboardOnline", body), {0, 0}, {0, 0});
    static const char* const periods[] = {eng::TrNoop("Today"), eng::TrNoop("This week"), eng::TrNoop("All time")};
    static const char* const periodNames[] = {"LeaderboardPeriodDay", "LeaderboardPeriodWeek", "LeaderboardPeriodAll"};
    for (size_t k = 0; k < 3; ++k)
        board.periodText[k] = Chip(online, periodNames[k], eng::Tr(periods[k]),
                                   {(static_cast<float>(k) - 1.f) * (kChipSize.x + 10.f), kPeriodY}, kChipSize, 19.f,
                                   board.periodFace[k], [&board, k] { board.ChoosePeriod(static_cast<int>(k)); });
    static const char* const views[] = {eng::TrNoop("Top"), eng::TrNoop("Around me")};
    static const char* const viewNames[] = {"LeaderboardTop", "LeaderboardAround"};
    for (size_t k = 0; k < 2; ++k)
        board.viewText[k] = Chip(online, viewNames[k], eng::Tr(views[k]),
                                 {(static_cast<float>(k) - 0.5f) * (kChipSize.x + 10.f), kViewY}, kChipSize, 19.f,
                                 board.viewFace[k], [&board, k] { board.ChooseAround(k == 1); });
    board.Status = &style::Label(online, "LeaderboardStatus", "", eng::Font::InterRegular, 17.f, style::color::body,
                                 {0, kStatusY}, {kRowSize.x, 28.f});
    board.Status->SetShrinkToFit(true);
    online->SetActive(false);
    board.OnlineControls = online;

    // The top ten under its column heads.
    auto* header = style::Place(eng::CreateObject("LeaderboardTopHeader", body), {0, kHeaderY}, {kRowSize.x, 24.f});
    // The object names keep the English heads whatever the language.
    static const char* const heads[] = {"#", eng::TrNoop("SCORE"), eng::TrNoop("TILE"), eng::TrNoop("DATE")};
    for (size_t c = 0; c < 4; ++c)
        board.heads[c] =
            &style::Label(header, std::string("LeaderboardHead") + heads[c], eng::Tr(heads[c]), eng::Font::InterBold,
                          14.f, style::color::body, {kColumnX[c], 0}, {kColumnWidth[c], 24.f});
    for (size_t k = 0; k < board.rows.size(); ++k) {
        const std::string name = "LeaderboardRow" + std::to_string(k);
        const float y = kFirstRowY - static_cast<float>(k) * kRowStep;
        auto* row = style::Place(eng::CreateObject(name, body), {0, y}, kRowSize);
        if (k % 2 == 0) row->Add<eng::Image>(eng::Sprite::Rounded(10.f), kStripe);
        LeaderboardManager::Row& r = board.rows[k];
        r.object = row;
        // Drawn under the line's words, shown only on the player's own line of the online board.
        r.mine = style::Place(eng::CreateObject(name + "Mine", row), {0, 0}, kRowSize);
        r.mine->Add<eng::Image>(eng::Sprite::Rounded(10.f), kMine);
        r.mine->SetActive(false);
        r.rank = &style::Label(row, name + "Rank", "", eng::Font::InterExtraBold, 19.f, style::color::buttonAccent,
                               {kColumnX[0], 0}, {kColumnWidth[0], kRowSize.y});
        r.rank->SetShrinkToFit(true);
        r.score = &style::Label(row, name + "Score", "", eng::Font::InterExtraBold, 21.f, style::color::title,
                                {kColumnX[1], 0}, {kColumnWidth[1], kRowSize.y});
        r.score->SetShrinkToFit(true);
        r.tile = &style::Label(row, name + "Tile", "", eng::Font::InterBold, 19.f, style::color::body, {kColumnX[2], 0},
                               {kColumnWidth[2], kRowSize.y});
        r.date = &style::Label(row, name + "Date", "", eng::Font::InterRegular, 17.f, style::color::body,
                               {kColumnX[3], 0}, {kColumnWidth[3], kRowSize.y});
        // On the online board this column holds the player's name.
        r.date->SetShrinkToFit(true);
        row->SetActive(false);
    }

    // What a board type without a game shows instead of the rows.
    auto* empty = style::Place(eng::CreateObject("LeaderboardEmpty", body), {0, -180.f}, {kRowSize.x, 300.f});
    style::Place(eng::CreateObject("LeaderboardEmptyIcon", empty), {0, 62.f}, {96.f, 96.f})
        ->Add<eng::Image>(eng::Sprite::FromIcon("leaderboard"), style::color::emptySquare);
    board.emptyTitle = &style::Label(empty, "LeaderboardEmptyTitle", "", eng::Font::InterExtraBold, 26.f,
                                     style::color::title, {0, -22.f}, {kRowSize.x, 40.f});
    board.emptyHint = &style::Label(empty, "LeaderboardEmptyHint", eng::Tr("Your best games will be listed here."),
                                    eng::Font::InterRegular, 19.f, style::color::body, {0, -62.f}, {kRowSize.x, 30.f});

    auto& wide = body->Add<WideForm>();
    wide.SetSize(kWideSize, "LeaderboardCard");
    wide.Put("LeaderboardTitle", {kWideLeftX, kWideTitleY});
    // The pair of source chips sits left of its holder's middle (room for the close button in a
    // portrait card); in the wide card it is centred over the column below it.
    wide.Put("LeaderboardSource", {kWideLeftX - (kSourceX[0] + kSourceX[1]) * 0.5f, kWideTitleY});
    wide.Put("LeaderboardClose", {kWideSize.x * 0.5f - 52.f, kWideTitleY});
    for (int k = 0; k < 4; ++k)
        wide.Put("LeaderboardType" + std::to_string(k),
                 {kWideLeftX + (static_cast<float>(k) - 1.5f) * (kTabSize.x + 10.f), kWideTabsY});
    wide.Put("LeaderboardStats", {kWideLeftX, kWidePanelsY});
    wide.Put("LeaderboardOnline", {kWideLeftX, kWidePanelsY});
    wide.Put("LeaderboardTopHeader", {kWideRightX, kWideHeaderY});
    for (size_t k = 0; k < board.rows.size(); ++k)
        wide.Put("LeaderboardRow" + std::to_string(k),
                 {kWideRightX, kWideFirstRowY - static_cast<float>(k) * kRowStep});
    wide.Put("LeaderboardEmpty", {kWideRightX, -20.f});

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
