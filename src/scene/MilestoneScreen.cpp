#include "scene/MilestoneScreen.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Catalog.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "scene/FitToWindow.h"
#include "scene/SceneStyle.h"
#include "ui/MilestoneManager.h"

namespace {

constexpr eng::Vec2 kCardSize{400.f, 430.f};
constexpr float kTitleY = 150.f;
constexpr float kNumberY = 8.f;
// Wide enough for six digits at the number's size.
constexpr eng::Vec2 kTileSize{284.f, 184.f};
constexpr float kCloseY = -146.f;

} // namespace

MilestoneScreenParts BuildMilestoneScreen(eng::GameObject* canvas, MenuManager* mm) {
    auto* screen = style::Fill(eng::CreateObject("MilestoneScreen", canvas));
    MilestoneManager& milestone = screen->Add<MilestoneManager>();

    // Light enough for the board's flash to show around the card; it still keeps swipes off the board.
    style::Fill(eng::CreateObject("MilestoneBG", screen))
        ->Add<eng::Image>(eng::Sprite::Plain(), style::color::background.WithAlpha(0.5f), true);
    auto* body = style::Place(eng::CreateObject("MilestoneBody", screen), {0, 0}, kCardSize);
    // Not scaled with the screens: a wide window's height decides its size.
    body->Add<FitToWindow>().room = 0.8f;
    style::Panel(body, "MilestoneCard", {0, 0}, kCardSize, style::Hex(0xFFFFFF), 24.f);
    style::Label(body, "MilestoneTitle", eng::Tr("NEW TILE!"), eng::Font::InterExtraBold, 46.f, style::color::title,
                 {0, kTitleY}, {kCardSize.x - 40.f, 64.f});

    // The number sits on a tile of its own, so it reads as the tile just made.
    auto* number = style::Place(eng::CreateObject("MilestoneNumber", body), {0, kNumberY}, kTileSize);
    style::Panel(number, "MilestoneTile", {0, 0}, kTileSize, style::color::buttonAccent, 26.f);
    style::Label(number, "MilestoneValue", "256", eng::Font::InterExtraBold, 80.f, style::color::panelValue, {0, 0},
                 kTileSize);

    auto& close = style::WideButton(body, "MilestoneClose", "check", eng::Tr("Continue"), {0, kCloseY}, 200.f,
                                    style::color::button);
    close.OnClick([&milestone] { milestone.Close(); });
    close.SetFocusDefault(true);

    milestone.mm = mm;
    milestone.Number = number;
    screen->SetActive(false);
    return {&milestone, screen};
}
