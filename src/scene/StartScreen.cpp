#include "scene/StartScreen.h"

#include <array>
#include <string>

#include "engine/core/Curve.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Catalog.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/Text.h"
#include "scene/SceneStyle.h"
#include "scene/TileArt.h"
#include "ui/StartManager.h"

namespace {

// Layout of the body, in design units from its centre (the body is scaled by the screen scale).
constexpr eng::Vec2 kBodySize{512.f, 960.f};
constexpr float kHeaderY = 360.f;
constexpr float kTaglineWidth = 360.f;
constexpr float kCarouselY = 40.f;
constexpr float kPictureY = 40.f; // inside a slot
constexpr float kCaptionY = -150.f;
constexpr float kPicture = 290.f;
constexpr float kPlayY = -225.f;
constexpr float kNewGameY = -318.f;
constexpr float kButtonRowY = -420.f;

constexpr std::array<const char*, 4> kBoardIcons{"board_4x4", "board_5x5", "board_6x6", "board_8x8"};

// New-game button: grows with a small overshoot.
eng::Curve ButtonCurve() {
    return eng::Curve{{0.f, 0.f, 0.f, 2.6f}, {0.7f, 1.08f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}};
}
// The board grows in with a soft bounce.
eng::Curve BoardCurve() {
    return eng::Curve{{0.f, 0.f, 0.f, 2.2f}, {0.65f, 1.1f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}};
}
// The logo leans back a little before it shrinks away.
eng::Curve LogoCurve() {
    return eng::Curve{{0.f, 0.f, 0.f, -0.6f}, {0.25f, -0.08f, 0.f, 0.f}, {1.f, 1.f, 2.2f, 0.f}};
}

// An object with an opacity group, so the launch animation can fade it in.
eng::GameObject* Group(eng::GameObject* parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size) {
    auto* o = style::Place(eng::CreateObject(name, parent), pos, size);
    o->Add<eng::CanvasGroup>();
    return o;
}

// An arrow drawn as an icon on a round face.
eng::Button& Arrow(eng::GameObject* parent, const std::string& name, const std::string& icon, eng::Vec2 pos) {
    auto* b = style::Place(eng::CreateObject(name, parent), pos, {72.f, 72.f});
    b->Add<eng::Image>(eng::Sprite::Round(), style::color::emptySquare, true);
    style::Place(eng::CreateObject(name + "Icon", b), {0, 0}, {38.f, 38.f})
        ->Add<eng::Image>(eng::Sprite::FromIcon(icon), style::color::title);
    return b->Add<eng::Button>();
}

} // namespace

StartScreenParts BuildStartScreen(eng::GameObject* canvas, MenuManager* mm) {
    // The manager sits on an object of its own that stays active, so a carousel turn is never cut
    // short by the screen being hidden.
    StartManager& start = eng::CreateObject("StartManager", canvas)->Add<StartManager>();

    auto* container = style::Fill(eng::CreateObject("StartContainer", canvas));
    // Opaque: at launch the board behind it is not built yet.
    style::Fill(eng::CreateObject("StartBG", container))
        ->Add<eng::Image>(eng::Sprite::Plain(), style::color::background, true);
    auto* body = style::Place(eng::CreateObject("StartBody", container), {0, 0}, kBodySize);
    // The pieces of the screen, which the wide layout rearranges and may show larger than the cards.
    auto* pieces = style::Place(eng::CreateObject("StartPieces", body), {0, 0}, kBodySize);

    // Header.
    auto* header = Group(pieces, "StartHeader", {0, kHeaderY}, {kBodySize.x, 150.f});
    tileart::Wordmark(header, "StartWordmark", {0, 22.f}, 78.f);
    // No wider than the wordmark, so that it fits the wide layout's column too.
    style::Label(header, "StartTagline", eng::Tr("Slide. Merge. Grow."), eng::Font::InterBold, 22.f, style::color::body,
                 {0, -52.f}, {kTaglineWidth, 30.f});

    // Carousel: the window clips the strip; the strip holds the three slots.
    auto* window =
        style::Place(eng::CreateObject("GridWindow", pieces), {0, kCarouselY}, {StartManager::slotPitch, 420.f});
    window->Add<eng::RectMask>();
    auto* strip = style::Place(eng::CreateObject("GridTypeBody", window), {0, 0}, {3 * StartManager::slotPitch, 420.f});
    auto* slots = style::Place(eng::CreateObject("GridBody", strip), {0, 0}, {3 * StartManager::slotPitch, 420.f});
    for (int i = 0; i < 3; ++i) {
        const float x = static_cast<float>(i - 1) * StartManager::slotPitch;
        auto* slot = style::Place(eng::CreateObject("GridSlot" + std::to_string(i), slots), {x, 0},
                                  {StartManager::slotPitch, 420.f});
        style::Shadow(slot, "GridSlotShadow" + std::to_string(i), {0, kPictureY}, {kPicture, kPicture}, 20.f);
        auto* picture = style::Place(eng::CreateObject("GridPicture" + std::to_string(i), slot), {0, kPictureY},
                                     {kPicture, kPicture});
        start.gridImg[static_cast<size_t>(i)] =
            &picture->Add<eng::Image>(eng::Sprite::FromIcon(kBoardIcons[0]), style::Hex(0xFFFFFF));
        start.typeText[static_cast<size_t>(i)] =
            &style::Label(slot, "GridCaption" + std::to_string(i), "", eng::Font::InterExtraBold, 34.f,
                          style::color::title, {0, kCaptionY}, {StartManager::slotPitch, 48.f});
    }

    auto* arrows = Group(pieces, "ArrowBody", {0, kCarouselY + kPictureY}, {kBodySize.x, 80.f});
    Arrow(arrows, "ArrowLeft", "arrow_left", {-212.f, 0}).OnClick([&start] { start.ChangeType(-1); });
    Arrow(arrows, "ArrowRight", "arrow_right", {212.f, 0}).OnClick([&start] { start.ChangeType(1); });

    // Main button and new-game button: each has its own opacity group for the launch fade.
    auto* playHolder = Group(pieces, "PlayButton", {0, kPlayY}, {300.f, 84.f});
    eng::Button& faceButton = style::WideButton(playHolder, "PlayFace", "play", eng::Tr("PLAY"), {0, 0}, 300.f,
                                                style::color::buttonAccent, 84.f);
    auto* play = playHolder;
    // The click belongs to the named object, so a script's "click PlayButton" and the manager's
    // enabling act on one button.
    eng::GameObject* face = &faceButton.gameObject();
    faceButton.SetInteractable(false);
    face->Require<eng::Image>().SetRaycastTarget(false);
    play->Add<eng::Image>(eng::Sprite::Plain(), style::Hex(0xFFFFFF, 0.f), true);
    auto& playButton = play->Add<eng::Button>();
    playButton.OnClick([&start] { start.LaunchGrid(true); });
    playButton.SetFocusDefault(true);
    eng::Text* playText = face->FindChild("PlayFaceText")->Get<eng::Text>();
    playText->SetAlignment(eng::HAlign::Center, eng::VAlign::Middle);

    auto* newGame = Group(pieces, "NewGameButton", {0, kNewGameY}, {230.f, 60.f});
    style::Panel(newGame, "NewGameFace", {0, 0}, {230.f, 60.f}, style::color::button, style::metric::buttonRadius);
    style::Place(eng::CreateObject("NewGameIcon", newGame), {-78.f, 0}, {26.f, 26.f})
        ->Add<eng::Image>(eng::Sprite::FromIcon("restart"), style::color::buttonIcon);
    style::Label(newGame, "NewGameText", eng::Tr("New game"), eng::Font::InterExtraBold, 22.f, style::color::buttonIcon,
                 {14.f, 0}, {160.f, 60.f});
    newGame->Add<eng::Image>(eng::Sprite::Plain(), style::Hex(0xFFFFFF, 0.f), true);
    newGame->Add<eng::Button>().OnClick([&start] { start.LaunchGrid(false); });

    // Small controls.
    auto* buttons = Group(pieces, "ButtonBody", {0, kButtonRowY}, {kBodySize.x, 80.f});
    const float step = style::metric::buttonSize + 30.f;
    style::IconButton(buttons, "StartHowToPlay", "help", {-step, 0}).OnClick([&start] { start.OpenTuto(); });
    style::IconButton(buttons, "StartLeaderboard", "leaderboard", {0, 0}).OnClick([&start] {
        start.OpenLeaderboard();
    });
    style::IconButton(buttons, "StartSettings", "settings", {step, 0}).OnClick([&start] { start.OpenSettings(); });

    // The launch logo, over the carousel; hidden until the animation shows it.
    auto* logo = style::Place(eng::CreateObject("Logo", pieces), {0, kCarouselY + kPictureY}, {470.f, 120.f});
    tileart::Wordmark(logo, "LogoWord", {0, 0}, 104.f);
    // The logo's own cover for the launch: wide enough for the tilted tiles' shadows and blur.
    static_assert(style::color::cover == style::color::background,
                  "the logo's cover stands for the whole-screen cover over the start screen's background");
    auto* logoCover = style::Place(eng::CreateObject("LogoCover", logo), {0, 0}, {470.f + 80.f, 120.f + 80.f});
    logoCover->Add<eng::Image>(eng::Sprite::Plain(), style::color::cover);
    logoCover->SetActive(false);
    logo->SetActive(false);

    start.mm = mm;
    for (size_t k = 0; k < 4; ++k)
        start.gridSprite[k] = eng::Sprite::FromIcon(kBoardIcons[k]);
    start.playText = playText;
    start.StartBody = body;
    start.NewGameButton = newGame;
    start.PlayButton = play;
    start.GridTypeBody = strip;
    start.GridBody = slots;
    start.ArrowBody = arrows;
    start.ButtonBody = buttons;
    start.TextBody = header;
    start.Logo = logo;
    start.LogoCover = logoCover;
    start.ac = ButtonCurve();
    start.ac2 = BoardCurve();
    start.ac3 = LogoCurve();

    container->SetActive(false);
    return {&start, container};
}
