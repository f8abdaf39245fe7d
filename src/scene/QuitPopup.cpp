/*
 * Builds the quit confirmation as a card with a title, a line of text and two buttons, over a
 * full-screen background. The buttons hold no logic of their own: each passes its click to the
 * MenuManager. The card is hidden once complete, while the background stays active, clear and
 * letting touches through.
 */
#include "scene/QuitPopup.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Catalog.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "scene/SceneStyle.h"
#include "scene/WideForm.h"
#include "ui/MenuManager.h"

namespace {
constexpr eng::Vec2 kCardSize{420.f, 300.f};
constexpr float kCardRadius = 24.f;
} // namespace

QuitPopupParts BuildQuitPopup(eng::GameObject* canvas, MenuManager* mm) {
    const auto [background, body] =
        style::PopupCard(canvas, "QuitBG", "QuitBody", kCardSize, kCardRadius, style::Hex(0x000000, 0.f), false);
    style::Label(body, "QuitTitle", eng::Tr("Leave the game?"), eng::Font::InterExtraBold, 40.f, style::color::title,
                 {0, 88.f}, {kCardSize.x - 40.f, 56.f});
    style::Label(body, "QuitText", eng::Tr("Your boards are kept for next time."), eng::Font::InterBold, 22.f,
                 style::color::body, {0, 30.f}, {kCardSize.x - 40.f, 34.f});
    // Staying is the safe answer to a back key pressed by mistake.
    auto& stay =
        style::WideButton(body, "QuitCancel", "close", eng::Tr("Stay"), {-95.f, -72.f}, 170.f, style::color::button);
    // mm is copied into the handler and first used on a click, so it must be non-null and still
    // alive then.
    stay.OnClick([mm] { mm->CloseQuitPopUp(); });
    stay.SetFocusDefault(true);
    // At 170 wide and centred at -95 and 95, the buttons reach to 10 from the middle, leaving 20
    // between them.
    style::WideButton(body, "QuitConfirm", "check", eng::Tr("Quit"), {95.f, -72.f}, 170.f).OnClick([mm] {
        mm->QuitGame();
    });

    // Landscape: larger type and buttons, as tall as the other small cards.
    auto& wide = body->Add<WideForm>();
    wide.SetSize({480.f, 440.f});
    wide.Put("QuitTitle", {0, 118.f}, {360.f, 56.f}, 1.25f);
    wide.Put("QuitText", {0, 46.f}, {360.f, 34.f}, 1.2f);
    wide.Put("QuitCancel", {-110.f, -96.f}, {}, 1.15f);
    wide.Put("QuitConfirm", {110.f, -96.f}, {}, 1.15f);

    body->SetActive(false);
    return {background, body};
}
