#include "ui/MenuManager.h"

#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "game/GameManager.h"
#include "global/AdManager.h"
#include "global/SoundManager.h"
#include "static/SaveManager.h"
#include "static/StaticData.h"
#include "static/StaticMove.h"
#include "static/ThemeManager.h"
#include "ui/LostManager.h"
#include "ui/MilestoneManager.h"
#include "ui/RateUsManager.h"
#include "ui/SettingsManager.h"
#include "ui/StartManager.h"
#include "ui/TutoManager.h"

void MenuManager::Awake() {
    if (eng::GameObject* o = eng::Find("SoundManager")) sdm = o->Get<SoundManager>();
    if (StaticData::_launch && !StaticData::_localdataLoaded) {
        if (SaveManager::Load()) StaticData::_isFirstTime = true;
    }
    // Without a start screen in the scene there is nothing to show over an unbuilt board: open on
    // the board as after the first entry.
    if (StaticData::_launch && !StartContainer) StaticData::_launch = false;
}

void MenuManager::AdapteSize(float scale) {
    _scalePopUp = scale;
    for (eng::GameObject* o : {SettingsContainer, LostContainer, StartContainer})
        if (o) o->SetActive(false);
    if (sm) sm->Initialize(scale);
    if (lm) lm->Initialize(scale);
    if (tm) tm->Initialize(scale);
    if (stm) stm->Initialize(scale);
    if (rm) rm->Initialize(scale);
    if (WelcomeBody) WelcomeBody->rect().SetLocalScale({scale, scale, 1});
    ThemeManager::Initialize();
    if (StaticData::_launch) {
        OpenStartScreen("launch");
        // The welcome pop-up on the first start arrives with the pop-ups.
        if (stm && !StaticData::_isFirstTime) StartRoutine(stm->LaunchAnimation());
    } else {
        StaticData::_current_scene = "board";
        StartRoutine(DoTransition(nullptr, false, nullptr, true, transitionDelay));
    }
}

void MenuManager::OpenStartScreen(const std::string& source) {
    if (StaticData::_current_scene == "board" && source != "lost") ShowInterstitial(false, false);
    // Leaving the board for a screen that is not there would strand the player: stay.
    if (!StartContainer) return;
    StaticData::_current_scene = "start";
    if (stm) stm->UpdateDisplay();
    if (source == "launch")
        StartRoutine(DoTransition(StartContainer, false, nullptr, true, transitionDelay));
    else if (source == "lost")
        StartRoutine(DoTransition(StartContainer, true, LostContainer, true, transitionDelay));
    else if (source == "board")
        StartRoutine(DoTransition(StartContainer, true, nullptr, true, transitionDelay));
}

void MenuManager::OpenSettingsScreen() {
    if (sm) sm->Prepare();
    if (SettingsContainer) StartRoutine(DoTransition(SettingsContainer, true, nullptr, true, transitionDelay));
    if (StaticData::_current_scene == "board") ShowInterstitial(false, false);
}

void MenuManager::CloseSettingsSreen() {
    StartRoutine(DoTransition(nullptr, true, SettingsContainer, true, transitionDelay));
}

void MenuManager::OpenLostScreen(bool best) {
    ShowInterstitial(false, true);
    if (lm) lm->UpdateScore(best);
    if (LostContainer) {
        if (auto* group = LostContainer->Get<eng::CanvasGroup>()) group->SetAlpha(0);
        StartRoutine(StaticMove::ChangeUIAlphaOpacity(LostContainer, true, 1, 0.1f));
    }
    if (best && !StaticData::no_best_score_anim && lm && LostContainer)
        StartRoutine(lm->DoBestScoreAnimation());
    else
        PlaySound("lost", 1.f);
    // The rate-us pop-up after every seventh loss arrives with the pop-ups.
    StaticData::no_best_score_anim = false;
}

void MenuManager::OpenMilestoneScreen() {
    if (mim && gm) mim->Activate(gm->biggest_cell_numb);
}

void MenuManager::OpenQuitPopUp() {}

// The pop-ups arrive with their own issue; until then these have nothing to show.
void MenuManager::CloseWelcomePopUp(bool /*showTuto*/) {}
void MenuManager::OpenTutoPopUp(float /*bg_delay*/) {}
void MenuManager::CloseTutoPopUp(bool /*play*/) {}
void MenuManager::OpenRatePopUp() {}
void MenuManager::CloseRatePopUp(bool /*rated*/) {}
void MenuManager::CloseQuitPopUp() {}

void MenuManager::LoadBoard(bool load) {
    if (is_animating) return;
    PlaySound("pop", 1.f);
    StaticData::_loadSaved = load;
    if (!load) {
        const std::int32_t t = StaticData::_gridType;
        if (t >= 0 && t < 4) StaticData::savedgrid[static_cast<size_t>(t)].clear();
    }
    StartRoutine(WaitBeforeLoadingBoard());
}

void MenuManager::ShowInterstitial(bool start, bool /*force*/) {
    if (!AdManager::instance) return;
    if (start)
        AdManager::instance->ShowStartInterstitial();
    else
        AdManager::instance->ShowEndGameInterstitial(false);
}

void MenuManager::PlaySound(const std::string& sound, float volume) {
    if (sdm) sdm->PlaySound(sound, volume);
}

void MenuManager::QuitGame() {
    eng::Platform::Quit();
}

eng::Routine MenuManager::DoTransition(eng::GameObject* obj, bool begin, eng::GameObject* obj2, bool end, float delay) {
    if (begin) {
        if (MenuBG) StartRoutine(StaticMove::ChangeUIObjectOpacity(MenuBG, true, 1, delay));
        co_await eng::Seconds(delay);
    } else if (MenuBG) {
        MenuBG->SetActive(true);
    }
    if (obj) obj->SetActive(true);
    if (obj2) obj2->SetActive(false);
    if (end && MenuBG) StartRoutine(StaticMove::ChangeUIObjectOpacity(MenuBG, false, 0, delay));
}

eng::Routine MenuManager::WaitBeforeLoadingBoard() {
    StartRoutine(DoTransition(StartContainer, true, nullptr, false, 0.15f));
    co_await eng::Seconds(0.15f);
    if (StaticData::_launch) {
        ShowInterstitial(true, false);
        StaticData::_launch = false;
    }
    eng::Scenes::Load("Board");
}

bool MenuManager::StartScreenIsStarting() const {
    return stm && stm->isStarting;
}

bool MenuManager::BoardInFront() const {
    if (StaticData::_current_scene != "board") return false;
    for (const eng::GameObject* cover :
         {StartContainer, SettingsContainer, LostContainer, TutoBG, WelcomeBG, RateBG, QuitBG})
        if (cover && cover->activeInHierarchy()) return false;
    return !(mim && mim->gameObject().activeInHierarchy());
}
