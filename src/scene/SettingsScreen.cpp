/*
 * Builds the settings screen and, inside it, the card that lists the languages. The
 * SettingsManager is made first, since the buttons' handlers hold a reference to it and pass it
 * their clicks; the builder then stores in it the images, sprites, colours and objects it works
 * with. Each of the two cards has a WideForm with a second set of positions for landscape, keyed
 * by object name, so a control that is renamed or moved may need a change in both places. The
 * whole screen is hidden once complete.
 */
#include "scene/SettingsScreen.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/Catalog.h"
#include "engine/widgets/ColorText.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "scene/SceneStyle.h"
#include "scene/WideForm.h"
#include "static/ThemeManager.h"
#include "ui/SettingsManager.h"

namespace {

// Positions are offsets from the card's centre, y upwards: the card runs from -400 to 400, and the
// 64-tall title at 338 ends 30 below its top edge.
constexpr eng::Vec2 kCardSize{460.f, 800.f};
constexpr float kCardRadius = 24.f;
constexpr float kTitleY = 338.f;
constexpr float kSwitchY = 205.f;
constexpr eng::Vec2 kSwitchSize{100.f, 124.f};
// Four faces of 100 at this step take 3 * 108 + 100 = 424 of the card's 460, so a fifth would not
// fit.
constexpr float kSwitchStep = 108.f;
constexpr float kThemeLabelY = 92.f;
constexpr float kSwatchY = 30.f;
constexpr float kSwatch = 56.f;
constexpr float kListY = -62.f;
// Rows 56 tall leave gaps of 8. The fourth is centred at -62 - 3 * 64 = -254 and ends at -282,
// just above Continue, whose top is at -308.
constexpr float kListStep = 64.f;
constexpr float kListHeight = 56.f;
constexpr float kContinueY = -340.f;

// The list of languages, in the publisher's order, each named in itself.
constexpr std::array<const char*, 14> kLanguageOrder{"en", "fr", "de", "es", "it", "nl", "pt",
                                                     "pl", "el", "hu", "bg", "ro", "cs", "sh"};
constexpr float kChoiceTopY = 250.f;
constexpr float kChoiceStep = 66.f;
constexpr eng::Vec2 kChoiceSize{190.f, 56.f};

// Landscape: the switches and the colours on the left, the list on the right, Continue under both.
constexpr eng::Vec2 kWideSize{900.f, 540.f};
constexpr float kWideTitleY = 212.f;
constexpr float kWideLeftX = -220.f;
constexpr float kWideRightX = 220.f;
constexpr float kWideListY = 118.f;
// The languages in three columns.
constexpr float kWideChoiceTopY = 140.f;
constexpr float kWideChoiceStepX = kChoiceSize.x + 20.f;

// The swatch of a theme shows a tile from the middle of its range, where themes differ most.
eng::Color SwatchColor(int theme) {
    // Theme 0 is read at entry 4 and the others at entry 5. A colour text that does not parse
    // gives the panel colour instead.
    const auto& table = ThemeManager::ThemeTable(theme);
    return eng::ParseColorText(table[theme == 0 ? 4 : 5]).value_or(style::color::panel);
}

// A switch: a square face with its icon (the one the manager swaps) and a word under it.
eng::Image* Switch(eng::GameObject* parent, const std::string& name, const std::string& icon, const std::string& word,
                   float x, eng::Button*& button) {
    // Gives back two things: the icon's image as the result, and the button through the reference,
    // for the caller to wire. The face is made a raycast target so that a touch anywhere on it
    // counts.
    auto* face = style::Panel(parent, name, {x, kSwitchY}, kSwitchSize, style::color::button, 20.f);
    face->Require<eng::Image>().SetRaycastTarget(true);
    auto& img = style::Place(eng::CreateObject(name + "Icon", face), {0, 16.f}, {54.f, 54.f})
                    ->Add<eng::Image>(eng::Sprite::FromIcon(icon), style::color::buttonIcon);
    // Four to a row: a long word shrinks to the face rather than run past it.
    style::Label(face, name + "Text", word, eng::Font::InterExtraBold, 20.f, style::color::buttonIcon, {0, -38.f},
                 {kSwitchSize.x - 10.f, 30.f})
        .SetShrinkToFit(true);
    button = &face->Add<eng::Button>();
    return &img;
}

// A language as its speakers name it.
std::string LanguageName(const std::string& code) {
    // TRANSLATORS: the name of your language in itself ("Français", "Deutsch"), as the list of
    // languages shows it to every player.
    return std::string(eng::Catalog::TranslateIn(code, "language name", "English"));
}

// A choice of the list: a button face with its word, centred.
eng::Image* Choice(eng::GameObject* parent, const std::string& name, const std::string& word, eng::Vec2 pos,
                   eng::Vec2 size, SettingsManager& settings, const std::string& code) {
    auto* face = style::Panel(parent, name, pos, size, style::color::button, style::metric::buttonRadius, false);
    face->Require<eng::Image>().SetRaycastTarget(true);
    style::Label(face, name + "Text", word, eng::Font::InterExtraBold, 21.f, style::color::buttonIcon, {0, 0},
                 {size.x - 16.f, size.y})
        .SetShrinkToFit(true);
    // code is captured by value because the callers pass character literals: the string made from
    // one lasts only for the call, while the handler runs later. settings is held by reference and
    // must outlive the button.
    face->Add<eng::Button>().OnClick([&settings, code] { settings.ChooseLanguage(code); });
    return face->Get<eng::Image>();
}

// The list of languages: a card over the settings card, closed until the language button opens it.
eng::GameObject* BuildLanguageCard(eng::GameObject* body, SettingsManager& settings) {
    auto* card = style::Place(eng::CreateObject("LanguageCard", body), {0, 0}, kCardSize);
    // Opaque and catching touches, so the settings controls beneath are neither seen nor pressed
    // through the open list.
    card->Add<eng::Image>(eng::Sprite::Rounded(kCardRadius), style::Hex(0xFFFFFF), true);
    // Shifted left and narrowed to make room for the close button: the title's box ends at -20 +
    // 170 = 150, and the button starts at 178 - 26 = 152.
    style::Label(card, "LanguageTitle", eng::Tr("Language"), eng::Font::InterExtraBold, 44.f, style::color::title,
                 {-20.f, kTitleY}, {kCardSize.x - 120.f, 64.f});
    style::IconButton(card, "LanguageClose", "close", {kCardSize.x * 0.5f - 52.f, kTitleY}, style::color::button, 52.f)
        .OnClick([&settings] { settings.CloseLanguages(); });
    auto& wide = card->Add<WideForm>();
    wide.SetSize(kWideSize);
    wide.Put("LanguageTitle", {-20.f, kWideTitleY});
    wide.Put("LanguageClose", {kWideSize.x * 0.5f - 52.f, kWideTitleY});
    // System is added outside the loop, so it is offered whatever languages the catalogue holds.
    // It spans both columns: 2 * 190 + 20 = 400.
    settings.languageFaces.emplace_back("",
                                        Choice(card, "LanguageSystem", eng::TrC("language", "System"), {0, kChoiceTopY},
                                               {2 * kChoiceSize.x + 20.f, kChoiceSize.y}, settings, ""));
    wide.Put("LanguageSystem", {0, kWideChoiceTopY});
    const std::vector<std::string> known = eng::Catalog::Languages();
    // Counts the languages placed, not those looked at, so one that the catalogue lacks leaves no
    // hole in either grid.
    int slot = 0;
    for (const char* code : kLanguageOrder) {
        if (std::find(known.begin(), known.end(), code) == known.end()) continue;
        // Even slots go left at -105, odd ones right at 105. The 1 in the row number skips the
        // System row: slots 0 and 1 sit at 250 - 66 = 184, slot 2 at 118.
        const float x = slot % 2 == 0 ? -(kChoiceSize.x + 20.f) * 0.5f : (kChoiceSize.x + 20.f) * 0.5f;
        const float y = kChoiceTopY - kChoiceStep * static_cast<float>(1 + slot / 2);
        settings.languageFaces.emplace_back(code, Choice(card, std::string("Language_") + code, LanguageName(code),
                                                         {x, y}, kChoiceSize, settings, code));
        // Three columns here: slot 4 gives column 4 % 3 - 1 = 0, the middle one, and row 1 + 4 / 3
        // = 2, so y is 140 - 132 = 8.
        wide.Put(std::string("Language_") + code, {kWideChoiceStepX * static_cast<float>(slot % 3 - 1),
                                                   kWideChoiceTopY - kChoiceStep * static_cast<float>(1 + slot / 3)});
        ++slot;
    }
    settings.languageChosen = style::color::buttonAccent;
    settings.languageOther = style::color::button;
    card->SetActive(false);
    return card;
}

} // namespace

SettingsScreenParts BuildSettingsScreen(eng::GameObject* canvas, MenuManager* mm, GameManager* gm) {
    // The manager sits on its own object under the canvas, not in the container, so hiding the
    // container does not deactivate it.
    SettingsManager& settings = eng::CreateObject("SettingsManager", canvas)->Add<SettingsManager>();

    auto* container = style::Fill(eng::CreateObject("SettingsContainer", canvas));
    style::Fill(eng::CreateObject("SettingsBG", container))
        ->Add<eng::Image>(eng::Sprite::Plain(), style::color::background.WithAlpha(0.96f), true);
    auto* body = style::Place(eng::CreateObject("SettingsBody", container), {0, 0}, kCardSize);
    style::Panel(body, "SettingsCard", {0, 0}, kCardSize, style::Hex(0xFFFFFF), kCardRadius);
    style::Label(body, "SettingsTitle", eng::Tr("Settings"), eng::Font::InterExtraBold, 48.f, style::color::title,
                 {0, kTitleY}, {kCardSize.x - 40.f, 64.f});

    // Switch fills these through its reference parameter, so its calls must come before the
    // OnClick lines that dereference them.
    eng::Button* soundButton = nullptr;
    eng::Button* musicButton = nullptr;
    eng::Button* contrastButton = nullptr;
    eng::Button* onlineButton = nullptr;
    settings.soundImg = Switch(body, "ToggleSound", "sound_on", eng::Tr("Sound"), -1.5f * kSwitchStep, soundButton);
    settings.musicImg = Switch(body, "ToggleMusic", "music_on", eng::Tr("Music"), -0.5f * kSwitchStep, musicButton);
    settings.contrastImg =
        Switch(body, "ContrastToggle", "contrast_off", eng::Tr("Contrast"), 0.5f * kSwitchStep, contrastButton);
    settings.onlineImg =
        Switch(body, "ToggleOnline", "online_off", eng::Tr("Online"), 1.5f * kSwitchStep, onlineButton);
    soundButton->OnClick([&settings] { settings.ToggleSound(); });
    musicButton->OnClick([&settings] { settings.ToggleMusic(); });
    contrastButton->OnClick([&settings] { settings.ToggleContrast(); });
    onlineButton->OnClick([&settings] { settings.ToggleOnline(); });

    style::Label(body, "ThemeLabel", eng::Tr("Tile colours"), eng::Font::InterBold, 22.f, style::color::body,
                 {0, kThemeLabelY}, {kCardSize.x - 40.f, 30.f});
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        const float x = static_cast<float>(i - 2) * 80.f;
        auto* swatch = style::Place(eng::CreateObject("Theme" + n, body), {x, kSwatchY}, {kSwatch, kSwatch});
        swatch->Add<eng::Image>(eng::Sprite::Round(), SwatchColor(i), true);
        // i is captured by value, so each swatch keeps its own theme number, the same one that
        // indexes colorBG.
        swatch->Add<eng::Button>().OnClick([&settings, i] { settings.ChangeTheme(i); });
        // A check on the chosen swatch; the manager shows one at a time. It sits inside the swatch, so
        // the focus ring around a swatch is never taken for it.
        auto* mark =
            style::Place(eng::CreateObject("ThemeMark" + n, body), {x, kSwatchY}, {kSwatch * 0.5f, kSwatch * 0.5f});
        settings.colorBG[static_cast<size_t>(i)] =
            &mark->Add<eng::Image>(eng::Sprite::FromIcon("check"), style::Hex(0xFFFFFF));
    }

    const float width = 340.f;
    // The list buttons pass the plain colour and a height of 56; Continue keeps WideButton's
    // defaults, so it stands out in the accent colour and is 64 tall.
    style::WideButton(body, "SettingsLanguage", "language", eng::Tr("Language"), {0, kListY}, width,
                      style::color::button, kListHeight)
        .OnClick([&settings] { settings.OpenLanguages(); });
    style::WideButton(body, "SettingsHowToPlay", "help", eng::Tr("How to play"), {0, kListY - kListStep}, width,
                      style::color::button, kListHeight)
        .OnClick([&settings] { settings.HowToPlay(); });
    style::WideButton(body, "SettingsRateUs", "star", eng::Tr("Rate us"), {0, kListY - 2 * kListStep}, width,
                      style::color::button, kListHeight)
        .OnClick([&settings] { settings.RateUs(); });
    style::WideButton(body, "SettingsPrivacy", "privacy", eng::Tr("Privacy policy"), {0, kListY - 3 * kListStep}, width,
                      style::color::button, kListHeight)
        .OnClick([&settings] { settings.GoToPrivacy(); });
    auto& continueButton =
        style::WideButton(body, "SettingsContinue", "play", eng::Tr("Continue"), {0, kContinueY}, width);
    continueButton.OnClick([&settings] { settings.Continue(); });
    continueButton.SetFocusDefault(true);

    auto& wide = body->Add<WideForm>();
    // The body has no image of its own: its face is the SettingsCard child, so that name is passed
    // too. The language card carries its image itself and gives only a size.
    wide.SetSize(kWideSize, "SettingsCard");
    wide.Put("SettingsTitle", {0, kWideTitleY});
    const char* const switches[] = {"ToggleSound", "ToggleMusic", "ContrastToggle", "ToggleOnline"};
    for (int i = 0; i < 4; ++i)
        wide.Put(switches[i], {kWideLeftX + (static_cast<float>(i) - 1.5f) * kSwitchStep, 96.f});
    wide.Put("ThemeLabel", {kWideLeftX, -22.f}, {400.f, 30.f});
    for (int i = 0; i < 5; ++i) {
        const eng::Vec2 at{kWideLeftX + static_cast<float>(i - 2) * 80.f, -82.f};
        wide.Put("Theme" + std::to_string(i), at);
        // The mark is a sibling of its swatch, not a child, so it needs its own entry at the same
        // spot.
        wide.Put("ThemeMark" + std::to_string(i), at);
    }
    const char* const list[] = {"SettingsLanguage", "SettingsHowToPlay", "SettingsRateUs", "SettingsPrivacy"};
    // The rows run from 118 down to 118 - 3 * 64 = -74 and end at -102, clear of Continue, whose
    // top is at -192 + 32 = -160.
    for (int i = 0; i < 4; ++i)
        wide.Put(list[i], {kWideRightX, kWideListY - kListStep * static_cast<float>(i)});
    wide.Put("SettingsContinue", {0, -192.f});

    // Made after the body's other children so that it lies over them, just as a shadow is made
    // before the shape that covers it.
    settings.LanguageCard = BuildLanguageCard(body, settings);
    settings.gm = gm;
    settings.mm = mm;
    settings.SettingsBody = body;
    settings.soundOn = eng::Sprite::FromIcon("sound_on");
    settings.soundOff = eng::Sprite::FromIcon("sound_off");
    settings.musicOn = eng::Sprite::FromIcon("music_on");
    settings.musicOff = eng::Sprite::FromIcon("music_off");
    settings.contrastOn = eng::Sprite::FromIcon("contrast_on");
    settings.contrastOff = eng::Sprite::FromIcon("contrast_off");
    settings.onlineOn = eng::Sprite::FromIcon("online_on");
    settings.onlineOff = eng::Sprite::FromIcon("online_off");

    // This hides the body and the language card with it. The card was also made inactive by
    // itself, so showing the container again does not open the list.
    container->SetActive(false);
    return {&settings, container};
}
