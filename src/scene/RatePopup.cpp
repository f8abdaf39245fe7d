#include "scene/RatePopup.h"

#include <string>

#include "engine/core/Curve.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Catalog.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "scene/SceneStyle.h"
#include "ui/MenuManager.h"
#include "ui/RateUsManager.h"

namespace {

// A little larger than the game-over card it usually opens over, so no edge of that card shows around it.
constexpr eng::Vec2 kBodySize{460.f, 500.f};
constexpr float kQuestionY = 140.f;
constexpr float kStarsY = 20.f;
constexpr float kThanksY = 60.f;
constexpr float kStarSize = 68.f;
constexpr float kStarStep = 80.f;
constexpr float kButtonY = -140.f;
constexpr float kButtonWidth = 180.f;

// The rate button springs in a little past its size and settles.
eng::Curve GrowCurve() {
    return eng::Curve{{0.f, 0.f, 0.f, 2.f}, {0.7f, 1.08f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}};
}

} // namespace

RatePopupParts BuildRatePopup(eng::GameObject* canvas, MenuManager* mm) {
    eng::GameObject* background = mm ? mm->RateBG : nullptr;
    eng::GameObject* body = mm ? mm->RateBody : nullptr;
    if (!background) {
        background = style::Fill(eng::CreateObject("RateBG", canvas));
        background->Add<eng::Image>(eng::Sprite::Plain(), style::Hex(0x000000, 0.f), true);
        background->SetActive(false);
    }
    if (!body) {
        body = style::Place(eng::CreateObject("RateBody", canvas), {0, 0}, kBodySize);
        body->SetActive(false);
    }
    RateUsManager& rate = body->Add<RateUsManager>();
    style::Panel(body, "RateCard", {0, 0}, kBodySize, style::Hex(0xFFFFFF), 24.f);

    auto* question = style::Place(eng::CreateObject("RateText", body), {0, kQuestionY}, {kBodySize.x, 90.f});
    style::Label(question, "RateQuestion", eng::Tr("Enjoying Tesk?"), eng::Font::InterExtraBold, 38.f,
                 style::color::title, {0, 18.f}, {kBodySize.x - 40.f, 50.f});
    style::Label(question, "RateQuestionHint", eng::Tr("Tap the stars to rate the game"), eng::Font::InterRegular, 19.f,
                 style::color::body, {0, -24.f}, {kBodySize.x - 40.f, 28.f});

    auto* thanks = style::Place(eng::CreateObject("ThanksText", body), {0, kThanksY}, {kBodySize.x, 150.f});
    style::Label(thanks, "ThanksTitle", eng::Tr("Thank you!"), eng::Font::InterExtraBold, 44.f, style::color::title,
                 {0, 22.f}, {kBodySize.x - 40.f, 56.f});
    style::Label(thanks, "ThanksHint", eng::Tr("Your rating helps others find Tesk."), eng::Font::InterRegular, 19.f,
                 style::color::body, {0, -26.f}, {kBodySize.x - 40.f, 28.f});
    thanks->SetActive(false);

    // Each star is a filled star under an empty one of the same shape; hiding the empty one fills it.
    auto* stars = style::Place(eng::CreateObject("StarBody", body), {0, kStarsY}, {5 * kStarStep, kStarSize});
    for (int k = 0; k < 5; ++k) {
        const std::string name = "Star" + std::to_string(k);
        const float x = (static_cast<float>(k) - 2.f) * kStarStep;
        auto* star = style::Place(eng::CreateObject(name, stars), {x, 0}, {kStarSize, kStarSize});
        star->Add<eng::Image>(eng::Sprite::FromIcon("star"), style::color::buttonAccent, true);
        // A hair larger, so no rim of the filled star shows around the empty one.
        auto* empty = style::Place(eng::CreateObject(name + "Empty", star), {0, 0}, {kStarSize + 2, kStarSize + 2});
        rate.no_star_img[static_cast<size_t>(k)] =
            &empty->Add<eng::Image>(eng::Sprite::FromIcon("star"), style::color::emptySquare);
        // Choosing a star is silent: the pop-up's only sound is the rate button's "pop".
        star->Add<eng::Button>().OnClick([&rate, k] { rate.UpdateStars(k); });
    }

    // The button and its shadow grow in together, so they share a container of the button's size.
    auto* rateButton = style::Place(eng::CreateObject("RateButton", body), {0, kButtonY}, {kButtonWidth, 64.f});
    auto& rateFace = style::WideButton(rateButton, "RateButtonFace", "star", eng::Tr("RATE"), {0, 0}, kButtonWidth);
    rateFace.OnClick([&rate] { rate.Rate(); });
    rateFace.SetFocusDefault(true);
    rateButton->SetActive(false);

    rate.mm = mm;
    rate.RateBody = body;
    rate.RateButton = rateButton;
    rate.StarBody = stars;
    rate.Text = question;
    rate.ThanksText = thanks;
    rate.ac = GrowCurve();
    return {&rate, background, body};
}
