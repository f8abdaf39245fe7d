#include "scene/ConsentDialog.h"

#include "engine/core/GameObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "scene/FitToWindow.h"
#include "scene/SceneStyle.h"

namespace {

// Canvas units (1080 wide). The panel is sized for the longest body (Greek) at the body size,
// wrapped at the panel's inner width.
constexpr float panelWidth = 940.f;
constexpr float panelHeight = 1100.f;
constexpr float innerWidth = 820.f;
constexpr float titleSize = 68.f;
constexpr float bodySize = 44.f;
constexpr float linkSize = 42.f;
constexpr float acceptSize = 54.f;
constexpr float linkHeight = 112.f;
constexpr float acceptHeight = 140.f;
constexpr float radius = 28.f;

// A button whose only text is its label, so the dialog's texts stay five in hierarchy order.
eng::Button& LabelButton(eng::GameObject* parent, const char* name, float y, float height, eng::Color face,
                         eng::Font font, float size, eng::Color ink) {
    auto* b = style::Panel(parent, name, {0, y}, {innerWidth, height}, face, radius);
    b->Require<eng::Image>().SetRaycastTarget(true);
    style::Label(b, std::string(name) + "Text", "", font, size, ink, {0, 0}, {innerWidth - 40.f, height});
    return b->Add<eng::Button>();
}

} // namespace

eng::GameObject* BuildConsentDialog(eng::GameObject* parent) {
    auto* root = style::Fill(eng::CreateObject("ConsentDialog", parent));
    // The dimmer catches every touch so nothing behind the dialog can be used before accepting.
    root->Add<eng::Image>(eng::Sprite::Plain(), style::Hex(0x3B2A1C, 0.55f), true);

    // The panel and its shadow shrink together in a window too low for them.
    auto* frame = style::Place(eng::CreateObject("ConsentFrame", root), {0, 0},
                               {panelWidth + style::metric::shadowBlur, panelHeight + style::metric::shadowBlur});
    frame->Add<FitToWindow>();
    auto* panel =
        style::Panel(frame, "ConsentPanel", {0, 0}, {panelWidth, panelHeight}, style::color::background, radius + 8.f);
    const float top = panelHeight * 0.5f;

    style::Label(panel, "ConsentTitle", "", eng::Font::InterExtraBold, titleSize, style::color::title, {0, top - 110.f},
                 {innerWidth, 120.f});
    auto& body = style::Label(panel, "ConsentBody", "", eng::Font::InterRegular, bodySize, style::color::body,
                              {0, top - 380.f}, {innerWidth, 400.f});
    body.SetWrap(true);

    LabelButton(panel, "ConsentTerms", top - 680.f, linkHeight, style::Hex(0xEFE5D8), eng::Font::InterBold, linkSize,
                style::color::title);
    LabelButton(panel, "ConsentPrivacy", top - 680.f - linkHeight - 24.f, linkHeight, style::Hex(0xEFE5D8),
                eng::Font::InterBold, linkSize, style::color::title);
    LabelButton(panel, "ConsentAccept", -top + 44.f + acceptHeight * 0.5f, acceptHeight, style::color::buttonAccent,
                eng::Font::InterExtraBold, acceptSize, style::color::buttonIcon)
        .SetFocusDefault(true);
    return root;
}
