#include "scene/NoticeCard.h"

#include "engine/core/GameObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "scene/SceneStyle.h"
#include "scene/WideForm.h"
#include "ui/NoticeManager.h"

namespace {
constexpr eng::Vec2 kCardSize{440.f, 400.f};
constexpr float kCardRadius = 24.f;
constexpr float kInner = kCardSize.x - 56.f;
} // namespace

NoticeManager* BuildNoticeCard(eng::GameObject* canvas) {
    // The manager lives on a holder that stays active, so it can open the card when a notice comes.
    auto* holder = style::Fill(eng::CreateObject("Notice", canvas));
    auto& nm = holder->Add<NoticeManager>();
    const auto [background, body] =
        style::PopupCard(holder, "NoticeBG", "NoticeBody", kCardSize, kCardRadius, style::Hex(0x2B1F16, 0.6f), true);
    nm.NoticeBG = background;
    nm.NoticeBody = body;
    nm.title = &style::Label(body, "NoticeTitle", "", eng::Font::InterExtraBold, 34.f, style::color::title, {0, 142.f},
                             {kInner, 48.f});
    nm.title->SetShrinkToFit(true);
    // The message and its detail line move together: a notice without a detail line sets its
    // message midway between the title and the button.
    nm.words = style::Fill(eng::CreateObject("NoticeWords", body));
    nm.text = &style::Label(nm.words, "NoticeText", "", eng::Font::InterBold, 22.f, style::color::body, {0, 50.f},
                            {kInner, 120.f});
    nm.text->SetWrap(true);
    nm.detail = &style::Label(nm.words, "NoticeDetail", "", eng::Font::InterRegular, 17.f, style::color::body,
                              {0, -40.f}, {kInner, 26.f});
    nm.detail->SetShrinkToFit(true);
    auto& close = style::WideButton(body, "NoticeClose", "check", "", {0, -130.f}, 200.f);
    close.OnClick([m = &nm] { m->Close(); });
    close.SetFocusDefault(true);
    nm.button = body->FindChild("NoticeClose")->FindChild("NoticeCloseText")->Get<eng::Text>();
    // Landscape: a little larger type and more room, as tall as the other small cards.
    auto& wide = body->Add<WideForm>();
    wide.SetSize({480.f, 440.f});
    wide.Put("NoticeTitle", {0, 160.f}, {}, 1.1f);
    wide.Put("NoticeText", {0, 64.f}, {}, 1.1f);
    wide.Put("NoticeDetail", {0, -44.f}, {}, 1.1f);
    wide.Put("NoticeClose", {0, -150.f}, {}, 1.2f);
    background->SetActive(false);
    body->SetActive(false);
    return &nm;
}
