#include "scene/SettingsScreen.h"

#include <array>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/widgets/ColorText.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "scene/SceneStyle.h"
#include "static/ThemeManager.h"
#include "ui/SettingsManager.h"

namespace {

constexpr eng::Vec2 kCardSize{460.f, 800.f};
constexpr float kCardRadius = 24.f;
constexpr float kTitleY = 338.f;
constexpr float kSwitchY = 205.f;
constexpr eng::Vec2 kSwitchSize{130.f, 130.f};
constexpr float kSwitchStep = 145.f;
constexpr float kThemeLabelY = 92.f;
constexpr float kSwatchY = 30.f;
constexpr float kSwatch = 56.f;
constexpr float kListY = -80.f;
constexpr float kListStep = 78.f;
constexpr float kContinueY = -330.f;

// The swatch of a theme shows a tile from the middle of its range, where themes differ most.
eng::Color SwatchColor(int theme) {
    const auto& table = ThemeManager::ThemeTable(theme);
    return eng::ParseColorText(table[theme == 0 ? 4 : 5]).value_or(style::color::panel);
}

// A switch: a square face with its icon (the one the manager swaps) and a word under it.
eng::Image* Switch(eng::GameObject* parent, const std::string& name, const std::string& icon, const std::string& word,
                   float x, eng::Button*& button) {
    auto* face = style::Panel(parent, name, {x, kSwitchY}, kSwitchSize, style::color::button, 20.f);
    face->Require<eng::Image>().SetRaycastTarget(true);
    auto& img = style::Place(eng::CreateObject(name + "Icon", face), {0, 16.f}, {54.f, 54.f})
                    ->Add<eng::Image>(eng::Sprite::FromIcon(icon), style::color::buttonIcon);
    style::Label(face, name + "Text", word, eng::Font::InterExtraBold, 21.f, style::color::buttonIcon, {0, -40.f},
                 {kSwitchSize.x - 8.f, 30.f});
    button = &face->Add<eng::Button>();
    return &img;
}

} // namespace

SettingsScreenParts BuildSettingsScreen(eng::GameObject* canvas, MenuManager* mm, GameManager* gm) {
    SettingsManager& settings = eng::CreateObject("SettingsManager", canvas)->Add<SettingsManager>();

    auto* container = style::Fill(eng::CreateObject("SettingsContainer", canvas));
    style::Fill(eng::CreateObject("SettingsBG", container))
        ->Add<eng::Image>(eng::Sprite::Plain(), style::color::background.WithAlpha(0.96f), true);
    auto* body = style::Place(eng::CreateObject("SettingsBody", container), {0, 0}, kCardSize);
    style::Panel(body, "SettingsCard", {0, 0}, kCardSize, style::Hex(0xFFFFFF), kCardRadius);
    style::Label(body, "SettingsTitle", "Settings", eng::Font::InterExtraBold, 48.f, style::color::title, {0, kTitleY},
                 {kCardSize.x - 40.f, 64.f});

    eng::Button* soundButton = nullptr;
    eng::Button* musicButton = nullptr;
    eng::Button* contrastButton = nullptr;
    settings.soundImg = Switch(body, "ToggleSound", "sound_on", "Sound", -kSwitchStep, soundButton);
    settings.musicImg = Switch(body, "ToggleMusic", "music_on", "Music", 0, musicButton);
    settings.contrastImg = Switch(body, "ContrastToggle", "contrast_off", "Contrast", kSwitchStep, contrastButton);
    soundButton->OnClick([&settings] { settings.ToggleSound(); });
    musicButton->OnClick([&settings] { settings.ToggleMusic(); });
    contrastButton->OnClick([&settings] { settings.ToggleContrast(); });

    style::Label(body, "ThemeLabel", "Tile colours", eng::Font::InterBold, 22.f, style::color::body, {0, kThemeLabelY},
                 {kCardSize.x - 40.f, 30.f});
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        const float x = static_cast<float>(i - 2) * 80.f;
        auto* swatch = style::Place(eng::CreateObject("Theme" + n, body), {x, kSwatchY}, {kSwatch, kSwatch});
        swatch->Add<eng::Image>(eng::Sprite::Round(), SwatchColor(i), true);
        swatch->Add<eng::Button>().OnClick([&settings, i] { settings.ChangeTheme(i); });
        // A check on the chosen swatch; the manager shows one at a time. It sits inside the swatch, so
        // the focus ring around a swatch is never taken for it.
        auto* mark =
            style::Place(eng::CreateObject("ThemeMark" + n, body), {x, kSwatchY}, {kSwatch * 0.5f, kSwatch * 0.5f});
        settings.colorBG[static_cast<size_t>(i)] =
            &mark->Add<eng::Image>(eng::Sprite::FromIcon("check"), style::Hex(0xFFFFFF));
    }

    const float width = 340.f;
    style::WideButton(body, "SettingsHowToPlay", "help", "How to play", {0, kListY}, width, style::color::button)
        .OnClick([&settings] { settings.HowToPlay(); });
    style::WideButton(body, "SettingsRateUs", "star", "Rate us", {0, kListY - kListStep}, width, style::color::button)
        .OnClick([&settings] { settings.RateUs(); });
    style::WideButton(body, "SettingsPrivacy", "privacy", "Privacy policy", {0, kListY - 2 * kListStep}, width,
                      style::color::button)
        .OnClick([&settings] { settings.GoToPrivacy(); });
    auto& continueButton = style::WideButton(body, "SettingsContinue", "play", "Continue", {0, kContinueY}, width);
    continueButton.OnClick([&settings] { settings.Continue(); });
    continueButton.SetFocusDefault(true);

    settings.gm = gm;
    settings.mm = mm;
    settings.SettingsBody = body;
    settings.soundOn = eng::Sprite::FromIcon("sound_on");
    settings.soundOff = eng::Sprite::FromIcon("sound_off");
    settings.musicOn = eng::Sprite::FromIcon("music_on");
    settings.musicOff = eng::Sprite::FromIcon("music_off");
    settings.contrastOn = eng::Sprite::FromIcon("contrast_on");
    settings.contrastOff = eng::Sprite::FromIcon("contrast_off");

    container->SetActive(false);
    return {&settings, container};
}
