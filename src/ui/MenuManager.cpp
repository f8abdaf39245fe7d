#include "ui/MenuManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "game/GameManager.h"
#include "global/AdManager.h"
#include "global/QuorManager.h"
#include "global/SoundManager.h"
#include "rules/BoardType.h"
#include "static/SaveManager.h"
#include "static/StaticData.h"
#include "static/StaticMove.h"
#include "static/ThemeManager.h"
#include "ui/LeaderboardManager.h"
#include "ui/LostManager.h"
#include "ui/MilestoneManager.h"
#include "ui/NoticeManager.h"
#include "ui/RateUsManager.h"
#include "ui/SettingsManager.h"
#include "ui/StartManager.h"
#include "ui/TutoManager.h"

namespace {

// Pop-up backgrounds, by how much of the screen behind they darken.
constexpr float kWelcomeShade = 0.6f;
constexpr float kTutoShade = 0.6f;
constexpr float kRateShade = 0.3f;
constexpr float kQuitShade = 0.3f;

void SetScale(eng::GameObject* o, float s) {
    if (o) o->rect().SetLocalScale({s, s, 1});
}

} // namespace

void MenuManager::Awake() {
    if (eng::GameObject* o = eng::Find("SoundManager")) sdm = o->Get<SoundManager>();
    if (StaticData::state.launching && !StaticData::state.recordsLoaded) {
        if (SaveManager::Load()) StaticData::state.firstRun = true;
    }
    SoundManager::KeepDeviceForSwitches();
    // Without a start screen in the scene there is nothing to show over an unbuilt board: open on the board
    // as after the first entry.
    if (StaticData::state.launching && !StartContainer) StaticData::state.launching = false;
}

void MenuManager::Rescale(float scale) {
    const float old = _scalePopUp;
    if (scale == old) return;
    _scalePopUp = scale;
    auto fit = [old, scale](eng::GameObject* body) {
        if (body && body->rect().localScale().x == old) body->rect().SetLocalScale({scale, scale, 1});
    };
    for (eng::GameObject* body : {WelcomeBody, TutoBody, RateBody, QuitBody})
        fit(body);
    if (stm) fit(stm->StartBody);
    if (sm) fit(sm->SettingsBody);
    if (lm) fit(lm->LostBody);
    if (lbm) fit(lbm->LeaderboardBody);
    if (tm) fit(tm->TutoBody);
    if (rm) fit(rm->RateBody);
    if (nm) nm->SetScale(scale);
}

void MenuManager::AdapteSize(float scale) {
    _scalePopUp = scale;
    for (eng::GameObject* o : {SettingsContainer, LostContainer, StartContainer})
        if (o) o->SetActive(false);
    if (sm) sm->Initialize(scale);
    if (lm) lm->Initialize(scale);
    if (tm) tm->Initialize(scale);
    if (stm) stm->Initialize(scale);
    if (lbm) lbm->Initialize(scale);
    if (rm) rm->Initialize(scale);
    if (WelcomeBody) WelcomeBody->rect().SetLocalScale({scale, scale, 1});
    // The quit card is not animated; it simply takes the scene's scale like every other body.
    if (QuitBody) QuitBody->rect().SetLocalScale({scale, scale, 1});
    if (nm) nm->SetScale(scale);
    ThemeManager::Initialize();
    if (StaticData::state.launching) {
        OpenStartScreen(From::Launch);
        if (StaticData::state.firstRun)
            StartRoutine(OpenWelcomePopUp());
        else if (stm)
            StartRoutine(stm->LaunchAnimation());
    } else {
        StaticData::state.screen = Screen::Board;
        StartRoutine(DoTransition(nullptr, false, nullptr, true, transitionDelay));
    }
}

void MenuManager::OpenStartScreen(From from) {
    if (StaticData::state.screen == Screen::Board && from != From::Lost) ShowInterstitial(false, false);
    // Leaving the board for a screen that is not there would strand the player: stay.
    if (!StartContainer) return;
    StaticData::state.screen = Screen::Start;
    if (stm) stm->UpdateDisplay();
    if (from == From::Launch && !StaticData::state.firstRun && stm) {
        // The launch animation shows its logo alone on the start screen's plain background, which
        // is the cover's colour: it brings the logo in under a cover of the logo's own size.
        StopRoutine(coverFade_);
        coverFade_ = {};
        if (MenuBG) MenuBG->SetActive(false);
        StartContainer->SetActive(true);
    } else if (from == From::Launch)
        StartRoutine(DoTransition(StartContainer, false, nullptr, true, transitionDelay));
    else if (from == From::Lost)
        StartRoutine(DoTransition(StartContainer, true, LostContainer, true, transitionDelay));
    else if (from == From::Board)
        StartRoutine(DoTransition(StartContainer, true, nullptr, true, transitionDelay));
}

void MenuManager::OpenSettingsScreen() {
    if (sm) sm->Prepare();
    if (SettingsContainer) StartRoutine(DoTransition(SettingsContainer, true, nullptr, true, transitionDelay));
    if (StaticData::state.screen == Screen::Board) ShowInterstitial(false, false);
}

void MenuManager::CloseSettingsSreen() {
    StartRoutine(DoTransition(nullptr, true, SettingsContainer, true, transitionDelay));
}

void MenuManager::OpenLostScreen(bool best) {
    ShowInterstitial(false, true);
    if (lm) lm->UpdateScore(best);
    if (LostContainer) {
        if (auto* group = LostContainer->Get<eng::CanvasGroup>()) group->SetAlpha(0);
        StopRoutine(lostFade_);
        lostFade_ = StartRoutine(StaticMove::ChangeUIAlphaOpacity(LostContainer, true, 1, 0.1f));
    }
    if (best && !StaticData::state.skipBestScoreAnimation && lm)
        StartRoutine(lm->DoBestScoreAnimation());
    else
        PlaySound("lost", 1.f);
    if (!StaticData::state.rated && StaticData::state.losses % 7 == 0) StartRoutine(WaitBeforeShowingRatePopUp(best));
    StaticData::state.skipBestScoreAnimation = false;
}

void MenuManager::OpenMilestoneScreen() {
    if (mim && gm) mim->Activate(gm->model.biggest);
}

void MenuManager::LoadBoard(bool load) {
    if (is_animating) return;
    PlaySound("pop", 1.f);
    StaticData::state.restoreSavedBoard = load;
    if (!load) {
        if (const auto t = BoardType::FromIndex(StaticData::state.boardType))
            StaticData::state.savedBoards[static_cast<size_t>(t->Index())].clear();
    }
    StartRoutine(WaitBeforeLoadingBoard());
}

void MenuManager::ShowInterstitial(bool start, bool /*force*/) {
    AdManager* ads = AdManager::instance;
    if (!ads) return;
    if (start)
        ads->ShowStartInterstitial();
    else
        ads->ShowEndGameInterstitial(false);
}

void MenuManager::PlaySound(const std::string& sound, float volume) {
    if (sdm) sdm->PlaySound(sound, volume);
}

// Through the engine's quit request, which delivers the pause hook first: a board in front is saved by its
// controller before the process goes.
void MenuManager::QuitGame() {
    eng::Platform::Quit();
}

// ---- pop-ups ----

eng::Routine MenuManager::OpenWelcomePopUp() {
    is_animating = true;
    co_await eng::Seconds(0.5f);
    if (!WelcomeBody || !WelcomeBG) {
        is_animating = false;
        co_return;
    }
    // The publisher asks for consent before the welcome: the welcome waits for the answer, then
    // takes over the dialog's backdrop (the same shade) without fading it again.
    bool afterConsent = false;
    while (QuorManager::instance && QuorManager::instance->ConsentDialogShown()) {
        afterConsent = true;
        co_await eng::EndOfFrame();
    }
    ShowPopUp(WelcomeBG, WelcomeBody, kWelcomeShade, afterConsent ? 0.f : delay_popup);
}

void MenuManager::CloseWelcomePopUp(bool showTuto) {
    if (is_animating || !WelcomeBG || !WelcomeBody) return;
    if (showTuto) {
        // The tutorial's background takes the welcome background's place without a fade.
        WelcomeBG->SetActive(false);
        StartRoutine(StaticMove::ChangeUIObjectOpacity(WelcomeBody, false, 0, 0.1f));
        OpenTutoPopUp(0);
        return;
    }
    PlaySound("pop", 1.f);
    HidePopUp(WelcomeBG, WelcomeBody, false);
}

void MenuManager::OpenTutoPopUp(float bg_delay) {
    if (is_animating || !TutoBG || !TutoBody) return;
    is_animating = true;
    PlaySound("pop", 1.f);
    if (tm) tm->Activate();
    ShowPopUp(TutoBG, TutoBody, kTutoShade, bg_delay);
}

void MenuManager::CloseTutoPopUp(bool play) {
    if (is_animating || !TutoBG || !TutoBody) return;
    if (play)
        PlaySound("pop", 1.f);
    else
        PlaySound("close", 0.5f);
    HidePopUp(TutoBG, TutoBody, true);
}

eng::Routine MenuManager::WaitBeforeShowingRatePopUp(bool best) {
    // With a new best score the game-over screen celebrates first.
    co_await eng::Seconds(best ? 0.6f : 0.3f);
    OpenRatePopUp();
}

void MenuManager::OpenRatePopUp() {
    if (is_animating || !RateBG || !RateBody) return;
    ShowPopUp(RateBG, RateBody, kRateShade, delay_popup);
}

void MenuManager::CloseRatePopUp(bool rated) {
    if (is_animating || !RateBG || !RateBody) return;
    HidePopUp(RateBG, RateBody, true);
    if (rated || StaticData::state.losses == 60) {
        StaticData::state.rated = true;
        SaveManager::SaveRated();
    }
}

void MenuManager::OpenQuitPopUp() {
    // On the leaderboard the back key goes back to the start screen rather than asking to quit.
    if (lbm && lbm->isOpen) {
        lbm->Close();
        return;
    }
    if (QuitBG)
        if (auto* img = QuitBG->Get<eng::Image>()) {
            img->SetColor({0, 0, 0, kQuitShade});
            img->SetRaycastTarget(true);
        }
    if (QuitBody) QuitBody->SetActive(true);
}

bool MenuManager::TakeBackKey() {
    const auto open = [](const eng::GameObject* o) { return o && o->activeInHierarchy(); };
    if (open(QuitBody)) {
        CloseQuitPopUp();
        return true;
    }
    // A second press while a card grows in or shrinks away must not reach the screen behind it.
    if (is_animating) return true;
    // Topmost first: the rate-us pop-up lies over the game-over screen, the tutorial over the
    // settings, the welcome over the start screen.
    if (open(RateBG)) {
        CloseRatePopUp(false);
        return true;
    }
    if (open(TutoBG)) {
        CloseTutoPopUp(false);
        return true;
    }
    if (open(WelcomeBG)) {
        CloseWelcomePopUp(false);
        return true;
    }
    if (lbm && lbm->isOpen) {
        lbm->Close();
        return true;
    }
    if (sm && open(SettingsContainer)) {
        sm->Continue();
        return true;
    }
    // The milestone and game-over cards belong to the board; under the start screen they are not in front.
    if (StaticData::state.screen != Screen::Board) return false;
    if (mim && open(&mim->gameObject())) {
        mim->Close();
        return true;
    }
    if (lm && open(LostContainer)) {
        // While its picture is shared the screen is hidden and hands itself back when done.
        if (!lm->isSharing) lm->GoToStart();
        return true;
    }
    return false;
}

void MenuManager::StopLostScreenFade() {
    StopRoutine(lostFade_);
    lostFade_ = {};
}

void MenuManager::CloseQuitPopUp() {
    if (QuitBG)
        if (auto* img = QuitBG->Get<eng::Image>()) {
            img->SetColor({0, 0, 0, 0});
            img->SetRaycastTarget(false);
        }
    if (QuitBody) QuitBody->SetActive(false);
}

bool MenuManager::CloseNotice() {
    if (!nm || !nm->IsOpen()) return false;
    nm->Close();
    return true;
}

void MenuManager::ShowPopUp(eng::GameObject* bg, eng::GameObject* body, float shade, float shadeDelay) {
    is_animating = true;
    SetScale(body, 0);
    body->SetActive(true);
    StartRoutine(StaticMove::ChangeUIObjectOpacity(bg, true, shade, shadeDelay));
    StartRoutine(StaticMove::ChangeUIObjectScale(body, _scalePopUp, ac1, delay_popup, false));
    StartRoutine(WaitForEndOfAnimation());
}

void MenuManager::HidePopUp(eng::GameObject* bg, eng::GameObject* body, bool deactivate) {
    is_animating = true;
    StartRoutine(StaticMove::ChangeUIObjectOpacity(bg, false, 0, delay_popup));
    StartRoutine(StaticMove::ChangeUIObjectScale(body, 0, ac2, delay_popup, deactivate));
    StartRoutine(WaitForEndOfAnimation());
}

eng::Routine MenuManager::WaitForEndOfAnimation() {
    co_await eng::Seconds(delay_popup);
    co_await eng::EndOfFrame();
    is_animating = false;
}

// ---- transitions ----

void MenuManager::FadeCover(bool appear, float alpha, float delay) {
    if (!MenuBG) return;
    // One fade of the cover at a time: two would fight over its opacity, and the older one's final step would
    // switch the cover off under the newer one.
    StopRoutine(coverFade_);
    coverFade_ = StartRoutine(StaticMove::ChangeUIObjectOpacity(MenuBG, appear, alpha, delay));
}

void MenuManager::ApplyPendingSwaps() {
    for (auto [show, hide] : pendingSwaps_) {
        if (show) show->SetActive(true);
        if (hide) hide->SetActive(false);
    }
    pendingSwaps_.clear();
}

eng::Routine MenuManager::DoTransition(eng::GameObject* obj, bool begin, eng::GameObject* obj2, bool end, float delay) {
    const std::uint64_t generation = ++transitionGeneration_;
    pendingSwaps_.emplace_back(obj, obj2);
    if (begin) {
        FadeCover(true, 1, delay);
        co_await eng::Seconds(delay);
        // A later transition took over: it makes this swap under its own cover.
        if (generation != transitionGeneration_) co_return;
    } else if (MenuBG) {
        StopRoutine(coverFade_);
        coverFade_ = {};
        if (auto* img = MenuBG->Get<eng::Image>()) img->SetColor(img->color().WithAlpha(1));
        MenuBG->SetActive(true);
    }
    ApplyPendingSwaps();
    if (end) FadeCover(false, 0, delay);
}

eng::Routine MenuManager::WaitBeforeLoadingBoard() {
    StartRoutine(DoTransition(StartContainer, true, nullptr, false, 0.15f));
    co_await eng::Seconds(0.15f);
    if (StaticData::state.launching) {
        ShowInterstitial(true, false);
        StaticData::state.launching = false;
    }
    eng::Scenes::Load("Board");
}

bool MenuManager::StartScreenIsStarting() const {
    return stm && stm->isStarting;
}

bool MenuManager::BoardInFront() const {
    if (nm && nm->IsOpen()) return false;
    if (StaticData::state.screen != Screen::Board) return false;
    // The welcome body stays active at scale 0 once closed, and the quit background is always active: the
    // backgrounds and the quit body tell what is open.
    for (const eng::GameObject* cover : {StartContainer, SettingsContainer, LostContainer, TutoBG, WelcomeBG, RateBG,
                                         QuitBody, mim ? &mim->gameObject() : nullptr})
        if (cover && cover->activeInHierarchy()) return false;
    return true;
}
