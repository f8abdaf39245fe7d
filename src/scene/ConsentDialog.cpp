#include "scene/ConsentDialog.h"

#include "engine/core/GameObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "scene/FitToWindow.h"
#include "scene/SceneStyle.h"
#include "scene/ScreenLayout.h"

namespace {

// Canvas units (1080 wide), twice the cards' design units: the dialog looks like the game's own
// cards (white, the same corners, type and buttons). The panel is sized for the longest body
// (Greek) at the body size, wrapped at the panel's inner width.
constexpr float panelWidth = 940.f;
constexpr float panelHeight = 1160.f;
constexpr float innerWidth = 820.f;
constexpr float titleSize = 96.f;
constexpr float bodySize = 44.f;
constexpr float buttonHeight = 2.f * style::metric::buttonSize;
constexpr float buttonRadius = 2.f * style::metric::buttonRadius;
constexpr float buttonTextSize = buttonHeight * 0.34f;
constexpr float radius = 48.f;
// The welcome card's backdrop, so the welcome that follows takes it over as it stands.
constexpr eng::Color dim = style::Hex(0x2B1F16, 0.6f);

// A button whose only text is its label, so the dialog's texts stay five in hierarchy order.
eng::Button& LabelButton(eng::GameObject* parent, const char* name, float y, eng::Color face, eng::Font font) {
    auto* b = style::Panel(parent, name, {0, y}, {innerWidth, buttonHeight}, face, buttonRadius);
    b->Require<eng::Image>().SetRaycastTarget(true);
    style::Label(b, std::string(name) + "Text", "", font, buttonTextSize, style::color::buttonIcon, {0, 0},
                 {innerWidth - 40.f, buttonHeight});
    return b->Add<eng::Button>();
}

} // namespace

eng::GameObject* BuildConsentDialog(eng::GameObject* parent) {
    auto* root = style::Fill(eng::CreateObject("ConsentDialog", parent));
    // The dimmer catches every touch so nothing behind the dialog can be used before accepting.
    root->Add<eng::Image>(eng::Sprite::Plain(), dim, true);

    // The panel and its shadow shrink together in a window too low for them.
    auto* frame = style::Place(eng::CreateObject("ConsentFrame", root), {0, 0},
                               {panelWidth + style::metric::shadowBlur, panelHeight + style::metric::shadowBlur});
    // In a landscape window the panel takes the scale of the game's cards there.
    frame->Add<FitToWindow>().landscapeHeight =
        ScreenLayout::cardHeight * panelHeight * 0.5f / ScreenLayout::tallestCard;
    auto* panel = style::Panel(frame, "ConsentPanel", {0, 0}, {panelWidth, panelHeight}, style::Hex(0xFFFFFF), radius);
    const float top = panelHeight * 0.5f;

    style::Label(panel, "ConsentTitle", "", eng::Font::InterExtraBold, titleSize, style::color::title, {0, top - 120.f},
                 {innerWidth, 128.f});
    auto& body = style::Label(panel, "ConsentBody", "", eng::Font::InterBold, bodySize, style::color::body,
                              {0, top - 390.f}, {innerWidth, 400.f});
    body.SetWrap(true);

    LabelButton(panel, "ConsentTerms", top - 700.f, style::color::button, eng::Font::InterBold);
    LabelButton(panel, "ConsentPrivacy", top - 700.f - buttonHeight - 24.f, style::color::button, eng::Font::InterBold);
    LabelButton(panel, "ConsentAccept", -top + 56.f + buttonHeight * 0.5f, style::color::buttonAccent,
                eng::Font::InterExtraBold)
        .SetFocusDefault(true);
    return root;
}
