/*
 * Builds the first greeting card: wordmark, title, a short text and two buttons. There is no
 * manager of its own here; both buttons call MenuManager::CloseWelcomePopUp directly and differ
 * only in the flag they pass.
 */
#include "scene/WelcomePopup.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Catalog.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "scene/SceneStyle.h"
#include "scene/TileArt.h"
#include "ui/MenuManager.h"

namespace {
constexpr eng::Vec2 kCardSize{440.f, 540.f};
constexpr float kCardRadius = 24.f;
} // namespace

WelcomePopupParts BuildWelcomePopup(eng::GameObject* canvas, MenuManager* mm) {
    const auto [background, body] =
        style::PopupCard(canvas, "WelcomeBG", "WelcomeBody", kCardSize, kCardRadius, style::Hex(0x2B1F16, 0.f), true);
    // With tiles of 70 the wordmark is 305.2 wide, which leaves room on the 440 card for the
    // tilted corners.
    tileart::Wordmark(body, "WelcomeWordmark", {0, 178.f}, 70.f);
    style::Label(body, "WelcomeTitle", eng::Tr("Welcome!"), eng::Font::InterExtraBold, 48.f, style::color::title,
                 {0, 80.f}, {kCardSize.x - 40.f, 64.f});
    style::Label(body, "WelcomeText",
                 eng::Tr("Slide the tiles, merge equal numbers and see how big a tile you can build."),
                 eng::Font::InterBold, 24.f, style::color::body, {0, -8.f}, {kCardSize.x - 70.f, 100.f})
        .SetWrap(true);
    auto& howToPlay = style::WideButton(body, "WelcomeHowToPlay", "help", eng::Tr("How to play"), {0, -118.f}, 300.f);
    // The handlers keep a copy of the mm pointer, so it must be valid whenever a button is
    // clicked. True stands for the how-to-play choice, false for going straight on.
    howToPlay.OnClick([mm] { mm->CloseWelcomePopUp(true); });
    howToPlay.SetFocusDefault(true);
    style::WideButton(body, "WelcomeClose", "play", eng::Tr("Just play"), {0, -200.f}, 300.f, style::color::button)
        .OnClick([mm] { mm->CloseWelcomePopUp(false); });

    // Background and card are separate objects, so each has to be hidden.
    background->SetActive(false);
    body->SetActive(false);
    return {background, body};
}
