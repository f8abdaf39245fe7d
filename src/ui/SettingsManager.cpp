#include "ui/SettingsManager.h"

#include <string>

#include "config/Deployment.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/widgets/Image.h"
#include "game/GameManager.h"
#include "global/MusicManager.h"
#include "global/SoundManager.h"
#include "static/SaveManager.h"
#include "static/StaticData.h"
#include "ui/MenuManager.h"

void SettingsManager::Initialize(float scale) {
    if (SettingsBody) SettingsBody->rect().SetLocalScale({scale, scale, 1});
    DisplayThemeChosen(StaticData::state.theme);
    if (eng::GameObject* o = eng::Find("MusicManager")) mum = o->Get<MusicManager>();
}

void SettingsManager::Prepare() {
    if (!StaticData::state.soundOn && soundImg) soundImg->SetSprite(soundOff);
    if (!StaticData::state.musicOn && musicImg) musicImg->SetSprite(musicOff);
    if (contrastImg) contrastImg->SetSprite(StaticData::state.highContrast ? contrastOn : contrastOff);
}

void SettingsManager::Continue() {
    if (!mm) return;
    mm->PlaySound("pop", 1.f);
    mm->CloseSettingsSreen();
}

void SettingsManager::ToggleSound() {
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
    if (theme == StaticData::state.theme) return;
    // Swatches pass 0..4; anything else would index past the theme tables.
    if (theme < 0 || theme > 4) {
        eng::Log::Warn("settings: no theme " + std::to_string(theme));
        return;
    }
    if (mm) mm->PlaySound("pop", 1.f);
    StaticData::state.theme = theme;
    DisplayThemeChosen(theme);
    if (gm) gm->ApplyNewTheme();
    SaveManager::SaveTheme();
}

void SettingsManager::DisplayThemeChosen(int theme) {
    for (int i = 0; i < 5; ++i)
        if (eng::Image* mark = colorBG[static_cast<size_t>(i)])
            mark->SetColor(mark->color().WithAlpha(i == theme ? 1.f : 0.f));
}
