#include "scene/LostScreen.h"

#include <array>
#include <memory>

#include "engine/core/Curve.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Catalog.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "scene/SceneStyle.h"
#include "ui/LostManager.h"
#include "ui/ParticleEmitterCustom.h"
#include "ui/ShareScreenshot.h"

namespace {

constexpr eng::Vec2 kCardSize{440.f, 470.f};
constexpr float kCardRadius = 24.f;
constexpr float kTitleY = 165.f;
constexpr float kScoreY = 12.f;
constexpr eng::Vec2 kScoreSize{340.f, 150.f};
constexpr float kButtonsY = -148.f;

// Confetti: kind 2 throws small stars out in every direction and lets them sink while they shrink,
// which reads as a celebration without hiding the score.
constexpr int kBurstKind = 2;
// The kind throws its particles 125 to 250 units out, which is no further than the score block's own
// edges: the emitter is enlarged so the confetti clears the block and showers over the whole card.
constexpr float kEmitterSpread = 2.f;
// The kind sizes its particles 15 to 30; with the spread, stars of this side read as confetti.
constexpr float kSparkSide = 1.6f / kEmitterSpread;

// Confetti colours, taken in turn by the particles as they are made.
constexpr std::array<eng::Color, 5> kConfetti{style::Hex(0xE9855A), style::Hex(0xF2C14E), style::Hex(0x7FB685),
                                              style::Hex(0x6FA8DC), style::Hex(0xD98BB5)};

// The score block pops up by a fifth and settles back, a little past rest at the end.
eng::Curve PopCurve() {
    return eng::Curve{{0.f, 0.f, 0.f, 1.6f}, {0.45f, 0.2f, 0.f, 0.f}, {1.f, 0.f, -0.3f, 0.f}};
}

// One particle: a body of one unit that the emitter turns to its direction, and the visible star
// (scaled by the emitter to the particle's size) that flies out along it.
eng::Template ParticleTemplate() {
    auto next = std::make_shared<size_t>(0);
    return [next](eng::GameObject* parent) {
        auto* body = style::Place(eng::CreateObject("Particle", parent), {0, 0}, {1, 1});
        auto* star = style::Place(eng::CreateObject("Spark", body), {0, 0}, {kSparkSide, kSparkSide});
        star->Add<eng::Image>(eng::Sprite::FromIcon("star"), kConfetti[(*next)++ % kConfetti.size()]);
        return body;
    };
}

} // namespace

LostScreenParts BuildLostScreen(eng::GameObject* canvas, MenuManager* mm) {
    auto* container = style::Fill(eng::CreateObject("LostContainer", canvas));
    container->Add<eng::CanvasGroup>();
    LostManager& lost = container->Add<LostManager>();

    // The board stays faintly visible behind the veil, which also keeps swipes off it.
    style::Fill(eng::CreateObject("LostBG", container))
        ->Add<eng::Image>(eng::Sprite::Plain(), style::color::background.WithAlpha(0.8f), true);

    auto* body = style::Place(eng::CreateObject("LostBody", container), {0, 0}, kCardSize);
    style::Panel(body, "LostCard", {0, 0}, kCardSize, style::Hex(0xFFFFFF), kCardRadius);
    // The burst starts behind the score block and showers over the card, under its words and controls.
    auto* emitterObject = style::Place(eng::CreateObject("ParticleEmitter", body), {0, kScoreY}, {1, 1});
    emitterObject->rect().SetLocalScale({kEmitterSpread, kEmitterSpread, 1});
    auto& emitter = emitterObject->Add<ParticleEmitterCustom>();
    emitter.particleTemplate = ParticleTemplate();
    emitter.type = kBurstKind;
    emitterObject->SetActive(false);

    eng::Text& title = style::Label(body, "LostTitle", eng::Tr("YOU LOST!"), eng::Font::InterExtraBold, 54.f,
                                    style::color::title, {0, kTitleY}, {kCardSize.x - 40.f, 70.f});

    auto* score = style::Place(eng::CreateObject("LostScore", body), {0, kScoreY}, kScoreSize);
    style::Panel(score, "LostScorePanel", {0, 0}, kScoreSize, style::color::panel, 20.f);
    eng::Text& label = style::Label(score, "LostScoreLabel", eng::Tr("Score"), eng::Font::InterBold, 22.f,
                                    style::color::panelLabel, {0, 42.f}, {kScoreSize.x - 20.f, 30.f});
    eng::Text& value = style::Label(score, "LostScoreValue", "0", eng::Font::InterExtraBold, 60.f,
                                    style::color::panelValue, {0, -14.f}, {kScoreSize.x - 20.f, 80.f});
    value.SetShrinkToFit(true);

    const float side = 150.f;
    style::IconButton(body, "LostHome", "home", {-side, kButtonsY}).OnClick([&lost] { lost.GoToStart(); });
    auto& takeBack = style::WideButton(body, "LostTakeBack", "undo", eng::Tr("Take back"), {0, kButtonsY}, 184.f);
    takeBack.OnClick([&lost] { lost.GoBackToPreviousMove(); });
    takeBack.SetFocusDefault(true);
    style::IconButton(body, "LostShare", "share", {side, kButtonsY}).OnClick([&lost] { lost.ShareScore(); });
    style::Label(body, "LostHint", eng::Tr("Take back the last move and play on"), eng::Font::InterRegular, 17.f,
                 style::color::body, {0, kButtonsY - 58.f}, {kCardSize.x - 40.f, 26.f});

    container->Add<ShareScreenshot>();

    lost.mm = mm;
    lost.LostBody = body;
    lost.Score = score;
    lost.ParticleEmitter = emitterObject;
    lost.scoreText1 = &label;
    lost.scoreText2 = &value;
    lost.titleText = &title;
    lost.ac = PopCurve();

    container->SetActive(false);
    return {&lost, container};
}
