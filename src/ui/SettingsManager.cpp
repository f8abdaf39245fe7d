#include "ui/SettingsManager.h"

#include <string>

#include "config/Deployment.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/widgets/Image.h"
#include "game/GameManager.h"
#include "global/MusicManager.h"
#include "global/SoundManager.h"
#include "static/StaticData.h"
#include "ui/MenuManager.h"

void SettingsManager::Initialize(float scale) {
    if (SettingsBody) SettingsBody->rect().SetLocalScale({scale, scale, 1});
    DisplayThemeChosen(StaticData::themeChosen);
    if (eng::GameObject* o = eng::Find("MusicManager")) mum = o->Get<MusicManager>();
}

void SettingsManager::Prepare() {
    if (!StaticData::_hasSound && soundImg) soundImg->SetSprite(soundOff);
    if (!StaticData::_hasMusic && musicImg) musicImg->SetSprite(musicOff);
    if (contrastImg) contrastImg->SetSprite(StaticData::_highContrast ? contrastOn : contrastOff);
}

void SettingsManager::Continue() {
    if (!mm) return;
    mm->PlaySound("pop", 1.f);
    mm->CloseSettingsSreen();
}

void SettingsManager::ToggleSound() {
    StaticData::_hasSound = !StaticData::_hasSound;
    SoundManager::KeepDeviceForSwitches();
    // The sound service stays silent when sound has just been switched off.
    if (mm) mm->PlaySound("toggle", 1.f);
    if (StaticData::_hasSound) {
        if (soundImg) soundImg->SetSprite(soundOn);
        eng::Prefs::DeleteKey("nosound");
    } else {
        if (soundImg) soundImg->SetSprite(soundOff);
        eng::Prefs::SetInt("nosound", 0);
    }
}

void SettingsManager::ToggleMusic() {
    StaticData::_hasMusic = !StaticData::_hasMusic;
    SoundManager::KeepDeviceForSwitches();
    if (mm) mm->PlaySound("toggle", 1.f);
    if (StaticData::_hasMusic) {
        if (musicImg) musicImg->SetSprite(musicOn);
        eng::Prefs::DeleteKey("nomusic");
        if (mum) mum->PlayMusic();
    } else {
        if (musicImg) musicImg->SetSprite(musicOff);
        eng::Prefs::SetInt("nomusic", 0);
        if (mum) mum->StopMusic();
    }
}

void SettingsManager::ToggleContrast() {
    StaticData::_highContrast = !StaticData::_highContrast;
    if (mm) mm->PlaySound("toggle", 1.f);
    if (contrastImg) contrastImg->SetSprite(StaticData::_highContrast ? contrastOn : contrastOff);
    if (gm) gm->ApplyNewTheme();
    if (StaticData::_highContrast)
        eng::Prefs::SetInt("highcontrast", 1);
    else
        eng::Prefs::DeleteKey("highcontrast");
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
    if (theme == StaticData::themeChosen) return;
    // Swatches pass 0..4; anything else would index past the theme tables.
    if (theme < 0 || theme > 4) {
        eng::Log::Warn("settings: no theme " + std::to_string(theme));
        return;
    }
    if (mm) mm->PlaySound("pop", 1.f);
    StaticData::themeChosen = theme;
    DisplayThemeChosen(theme);
    if (gm) gm->ApplyNewTheme();
    eng::Prefs::SetInt("theme", theme);
}

void SettingsManager::DisplayThemeChosen(int theme) {
    for (int i = 0; i < 5; ++i)
        if (eng::Image* mark = colorBG[static_cast<size_t>(i)])
            mark->SetColor(mark->color().WithAlpha(i == theme ? 1.f : 0.f));
}
