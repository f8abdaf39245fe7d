/*
 * Connects the settings screen's controls to the game's shared state. Sound, music, contrast and
 * theme follow one pattern: change the value in StaticData::state, show it, tell the part of the
 * game it affects, then save it. The online switch differs in that OnlineLink holds its state. A
 * language change reaches furthest, since the words on screens already built have to be replaced
 * too.
 */
#include "ui/SettingsManager.h"

#include <string>

#include "config/Deployment.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Catalog.h"
#include "engine/platform/Platform.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "game/GameManager.h"
#include "global/MusicManager.h"
#include "global/OnlineLink.h"
#include "global/QuorManager.h"
#include "global/SoundManager.h"
#include "static/LanguageChoice.h"
#include "static/Notices.h"
#include "static/SaveManager.h"
#include "static/StaticData.h"
#include "ui/MenuManager.h"
#include "ui/StartManager.h"

void SettingsManager::Initialize(float scale) {
    if (SettingsBody) SettingsBody->rect().SetLocalScale({scale, scale, 1});
    DisplayThemeChosen(StaticData::state.theme);
    // If no such object is found, mum stays as it was; with a null mum the music switch still
    // changes its icon and is saved, but starts or stops nothing.
    if (eng::GameObject* o = eng::Find("MusicManager")) mum = o->Get<MusicManager>();
}

void SettingsManager::Prepare() {
    // Sound and music write only their off icons here, so the images must already carry the on
    // icons; the toggles write both.
    if (!StaticData::state.soundOn && soundImg) soundImg->SetSprite(soundOff);
    if (!StaticData::state.musicOn && musicImg) musicImg->SetSprite(musicOff);
    if (contrastImg) contrastImg->SetSprite(StaticData::state.highContrast ? contrastOn : contrastOff);
    const bool online = OnlineLink::instance && !OnlineLink::instance->Server().empty();
    if (onlineImg) onlineImg->SetSprite(online ? onlineOn : onlineOff);
}

void SettingsManager::ToggleOnline() {
    if (!OnlineLink::instance) return;
    // A link without a server counts as off, so this is the state being switched to, not the
    // present one.
    const bool on = OnlineLink::instance->Server().empty();
    if (mm) mm->PlaySound("toggle", 1.f);
    // The run's own service (--server) when one was named, else the game's.
    const std::string& named = StaticData::state.onlineServer;
    OnlineLink::instance->SetServer(on ? (named.empty() ? std::string(Deployment::leaderboardUrl) : named) : "");
    if (onlineImg) onlineImg->SetSprite(on ? onlineOn : onlineOff);
    if (on) Notices::Post(Notices::OnlineOn());
}

void SettingsManager::Continue() {
    if (!mm) return;
    mm->PlaySound("pop", 1.f);
    mm->CloseSettingsSreen();
}

void SettingsManager::ToggleSound() {
    // Flipped before the toggle sound is requested, so the new setting decides whether it is
    // heard.
    StaticData::state.soundOn = !StaticData::state.soundOn;
    SoundManager::KeepDeviceForSwitches();
    // The sound service stays silent when sound has just been switched off.
    if (mm) mm->PlaySound("toggle", 1.f);
    if (StaticData::state.soundOn) {
        if (soundImg) soundImg->SetSprite(soundOn);
    } else {
        if (soundImg) soundImg->SetSprite(soundOff);
    }
    SaveManager::SaveSound();
}

void SettingsManager::ToggleMusic() {
    StaticData::state.musicOn = !StaticData::state.musicOn;
    SoundManager::KeepDeviceForSwitches();
    if (mm) mm->PlaySound("toggle", 1.f);
    if (StaticData::state.musicOn) {
        if (musicImg) musicImg->SetSprite(musicOn);
        if (mum) mum->PlayMusic();
    } else {
        if (musicImg) musicImg->SetSprite(musicOff);
        if (mum) mum->StopMusic();
    }
    SaveManager::SaveMusic();
}

void SettingsManager::ToggleContrast() {
    StaticData::state.highContrast = !StaticData::state.highContrast;
    if (mm) mm->PlaySound("toggle", 1.f);
    if (contrastImg) contrastImg->SetSprite(StaticData::state.highContrast ? contrastOn : contrastOff);
    if (gm) gm->ApplyNewTheme();
    SaveManager::SaveHighContrast();
}

void SettingsManager::HowToPlay() {
    if (!mm) return;
    mm->PlaySound("pop", 1.f);
    mm->OpenTutoPopUp(0.4f);
}

void SettingsManager::RateUs() {
    if (mm) mm->PlaySound("pop", 1.f);
    eng::Platform::OpenURL(Deployment::storePageUrl);
}

void SettingsManager::GoToPrivacy() {
    eng::Platform::OpenURL(Deployment::privacyPolicyUrl);
}

void SettingsManager::ChangeTheme(int theme) {
    // Tapping the current theme ends here, with no sound, repaint or save.
    if (theme == StaticData::state.theme) return;
    // Swatches pass 0..4; anything else would index past the theme tables.
    if (theme < 0 || theme > 4) {
        eng::Log::Warn("settings: no theme " + std::to_string(theme));
        return;
    }
    if (mm) mm->PlaySound("pop", 1.f);
    // ApplyNewTheme is given no theme number, so the state has to hold the new one before it is
    // called.
    StaticData::state.theme = theme;
    DisplayThemeChosen(theme);
    if (gm) gm->ApplyNewTheme();
    SaveManager::SaveTheme();
}

// Only the alpha changes, so each mark keeps its own colour. Theme 2 gives mark 2 alpha 1 and the
// others 0; a number outside 0..4 leaves no mark showing.
void SettingsManager::DisplayThemeChosen(int theme) {
    for (int i = 0; i < 5; ++i)
        if (eng::Image* mark = colorBG[static_cast<size_t>(i)])
            mark->SetColor(mark->color().WithAlpha(i == theme ? 1.f : 0.f));
}

void SettingsManager::OpenLanguages() {
    if (!LanguageCard) return;
    if (mm) mm->PlaySound("pop", 1.f);
    // The marks are set before the card appears, so it does not open on an outdated choice.
    DisplayLanguageChosen();
    LanguageCard->SetActive(true);
}

void SettingsManager::CloseLanguages() {
    // A card that is already closed makes no sound, which lets ChooseLanguage call this whether or
    // not the list is open.
    if (!LanguageCard || !LanguageCard->activeSelf()) return;
    if (mm) mm->PlaySound("pop", 1.f);
    LanguageCard->SetActive(false);
}

void SettingsManager::ChooseLanguage(const std::string& code) {
    // Read before the choice is made: afterwards the catalog may report the new language, and
    // Retranslate needs the one the words on screen are in.
    const std::string from = eng::Catalog::Language();
    LanguageChoice::Choose(code);
    // The screens stay as they are, only their words change: the player keeps their place.
    if (eng::GameObject* canvas = gameObject().parent()) Retranslate(*canvas, from);
    // These come after the walk over the texts, so the wording they write themselves is what
    // remains.
    if (gm) gm->UpdateUI();
    if (mm && mm->stm) mm->stm->UpdateDisplay();
    if (QuorManager::instance) QuorManager::instance->SetGDPRLanguage();
    DisplayLanguageChosen();
    CloseLanguages();
}

void SettingsManager::DisplayLanguageChosen() {
    // Compares with the stored choice, not the language spoken, so a player who follows the
    // system's language sees that entry marked and not the language it leads to.
    const std::string chosen = LanguageChoice::Stored();
    for (const auto& [code, face] : languageFaces)
        if (face) face->SetColor(code == chosen ? languageChosen : languageOther);
}

// Starts from the words shown, as the texts keep no keys here. Words that are not in `from` would
// be looked up in the wrong language.
void SettingsManager::Retranslate(eng::GameObject& root, const std::string& from) {
    std::vector<eng::Text*> texts;
    root.CollectInChildren(texts, true);
    for (eng::Text* t : texts)
        if (!t->text().empty()) t->SetText(eng::Catalog::Retranslate(t->text(), from));
}
