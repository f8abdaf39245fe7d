/*
 * Runs the start screen: the board-type carousel, the play and new-game buttons, and the launch
 * animation. ChangeType updates StaticData::state.boardType at once, then two routines bring the
 * buttons and the grid row into line with it, while isChanging turns away further steps until the
 * row has settled. thereIsSaved records what the buttons show now, so they move only when the new
 * type differs. During the launch, Update raises skipLaunch_ on a press and LaunchAnimation cuts
 * its remaining waits and movements short.
 */
#include "ui/StartManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Catalog.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/Text.h"
#include "rules/BoardType.h"
#include "static/StaticData.h"
#include "static/StaticMove.h"
#include "ui/LeaderboardManager.h"
#include "ui/MenuManager.h"

namespace {

// The board type `t` steps from 4x4, round the carousel either way.
int Wrap(int t) {
    const int types = static_cast<int>(BoardType::All().size());
    // In C++ the remainder of a negative number is negative or zero. With four types, -1 gives -1,
    // adding 4 makes 3, and the second remainder brings results of 4 or more back into range.
    return (t % types + types) % types;
}

// A curve without keys runs linearly, so an animation still works when no shape is set.
float Eval(const eng::Curve& c, float u) {
    return c.keys().empty() ? u : c.Evaluate(u);
}

void SetScale(eng::GameObject* o, float s) {
    if (o) o->rect().SetUniformScale(s);
}

void SetActive(eng::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

} // namespace

void StartManager::Initialize(float scale) {
    if (StartBody) StartBody->rect().SetLocalScale({scale, scale, 1});
    if (GridBody)
        for (int i = 0; i < 3 && i < GridBody->childCount(); ++i)
            Grid[static_cast<size_t>(i)] = GridBody->child(i);
    UpdateDisplay();
}

bool StartManager::HasSaved() {
    return !StaticData::state.savedBoards[static_cast<size_t>(Wrap(StaticData::state.boardType))].empty();
}

void StartManager::SetButtonsInteractable(bool on) {
    for (eng::GameObject* o : {PlayButton, NewGameButton})
        if (auto* b = o ? o->Get<eng::Button>() : nullptr) b->SetInteractable(on);
}

void StartManager::UpdateGridText() {
    const int t = Wrap(StaticData::state.boardType);
    // The neighbours wrap as well: at type 0 the left slot shows the last type.
    const std::array<int, 3> shown{Wrap(t - 1), t, Wrap(t + 1)};
    for (size_t i = 0; i < 3; ++i) {
        const auto k = static_cast<size_t>(shown[i]);
        if (gridImg[i]) gridImg[i]->SetSprite(gridSprite[k]);
        if (typeText[i]) typeText[i]->SetText(eng::Tr(types[k]));
    }
}

void StartManager::UpdateDisplay() {
    thereIsSaved = false;
    UpdateGridText();
    if (!HasSaved()) {
        if (playText) playText->SetText(eng::Tr(buttonText[0]));
        // Hidden by scale and not by deactivation, because ManageButtonAnimation later grows and
        // shrinks the button by its scale.
        SetScale(NewGameButton, 0);
    } else {
        thereIsSaved = true;
        if (playText) playText->SetText(eng::Tr(buttonText[1]));
        SetScale(NewGameButton, 1);
    }
}

void StartManager::UpdateType(int add) {
    StaticData::state.boardType = Wrap(StaticData::state.boardType + add);
}

void StartManager::ChangeType(int add) {
    if (isChanging) return;
    isChanging = true;
    SetButtonsInteractable(false);
    // Must precede the button routine, whose HasSaved call looks up the type just chosen.
    UpdateType(add);
    StartRoutine(ManageButtonAnimation());
    StartRoutine(ManageGridAnimation(add));
    if (mm) mm->PlaySound("change", 0.5f);
}

eng::Routine StartManager::ManageButtonAnimation() {
    // Half of the grid's travel time. The label changes at the halfway point; the new-game button
    // grows in the second half but shrinks in the first. If both types have a saved game, or
    // neither has, nothing moves.
    const float d = delay_anim * 0.5f;
    const bool saved = HasSaved();
    if (saved && !thereIsSaved) {
        thereIsSaved = true;
        co_await eng::Seconds(d);
        if (playText) playText->SetText(eng::Tr(buttonText[1]));
        if (NewGameButton) StartRoutine(StaticMove::ChangeUIObjectScale(NewGameButton, 1, ac, d, false));
    } else if (!saved && thereIsSaved) {
        thereIsSaved = false;
        if (NewGameButton) StartRoutine(StaticMove::ChangeUIObjectScale(NewGameButton, 0, ac, d, false));
        co_await eng::Seconds(d);
        if (playText) playText->SetText(eng::Tr(buttonText[0]));
    }
}

eng::Routine StartManager::ManageGridAnimation(int add) {
    // Raised before MoveGrid starts, since the wait below would end at once if the flag were still
    // down.
    isMoving = true;
    StartRoutine(MoveGrid(add <= 0 ? slotPitch : -slotPitch, delay_anim));
    co_await eng::Until([this] { return !isMoving; });
    // The row has moved one slot, so a neighbour stands in the middle. Its picture and text are
    // copied to the middle slot before the row jumps back to 0, which makes the jump invisible;
    // UpdateGridText then refreshes all three slots.
    UpdateTheMiddle(add);
    co_await eng::EndOfFrame();
    if (GridTypeBody) GridTypeBody->rect().SetAnchoredPosition({0, 0});
    UpdateGridText();
    SetButtonsInteractable(true);
    isChanging = false;
}

eng::Routine StartManager::MoveGrid(float target, float delay) {
    float t = 0;
    if (GridTypeBody) GridTypeBody->rect().SetAnchoredPosition({0, 0});
    while (t < delay) {
        if (GridTypeBody) GridTypeBody->rect().SetAnchoredPosition({target * t / delay, 0});
        t += eng::Time::deltaTime();
        co_await eng::NextFrame();
    }
    // The loop stops short of the full distance, as its last position uses a time below delay, so
    // the exact target is written here. Clearing isMoving afterwards releases ManageGridAnimation.
    if (GridTypeBody) GridTypeBody->rect().SetAnchoredPosition({target, 0});
    isMoving = false;
}

void StartManager::UpdateTheMiddle(int add) {
    const size_t from = add <= 0 ? 0 : 2;
    if (gridImg[1] && gridImg[from]) gridImg[1]->SetSprite(gridImg[from]->sprite());
    if (typeText[1] && typeText[from]) typeText[1]->SetText(typeText[from]->text());
}

void StartManager::LaunchGrid(bool load) {
    if (mm) mm->LoadBoard(load);
}

void StartManager::OpenTuto() {
    if (mm) mm->OpenTutoPopUp(0.4f);
}

void StartManager::OpenSettings() {
    if (!mm) return;
    mm->PlaySound("pop", 1.f);
    mm->OpenSettingsScreen();
}

void StartManager::OpenLeaderboard() {
    if (mm && mm->lbm) mm->lbm->Open();
}

eng::Until StartManager::LaunchWait(float seconds) const {
    // The same deadline a Seconds wait would keep, so an animation nobody skips keeps its frames.
    const double end = eng::Time::time() + static_cast<double>(seconds);
    // The small margin absorbs rounding, so a wait that ends right on a frame does not last one
    // frame more.
    return eng::Until([this, end] { return skipLaunch_ || eng::Time::time() + 1e-9 >= end; });
}

void StartManager::Update() {
    // Presses count only while the launch runs, and only the first one matters.
    if (!isStarting || skipLaunch_) return;
    bool pressed = eng::Input::touchCount() > 0 && eng::Input::GetTouch(0).phase == eng::TouchPhase::Began;
    for (int k = 0; !pressed && k < static_cast<int>(eng::Key::Count); ++k)
        pressed = eng::Input::GetKeyDown(static_cast<eng::Key>(k));
    // The routine sees the flag later in this frame; isStarting stays set until then, so the key
    // that skips is not also taken as the back key.
    if (pressed) skipLaunch_ = true;
}

eng::Routine StartManager::LaunchAnimation() {
    isStarting = true;
    skipLaunch_ = false;
    SwitchStatusForAnimation(true);
    FadeLogoCover(MenuManager::transitionDelay);
    co_await LaunchWait(1.8f);

    constexpr float span = 0.7f;
    for (float t = 0; t < span && !skipLaunch_; t += eng::Time::deltaTime()) {
        SetScale(Logo, 1.f - Eval(ac3, t / span));
        co_await eng::NextFrame();
    }
    // Needed after a skip and after a full run alike: t stays below span inside the loop, so the
    // end value is never reached there.
    SetScale(Logo, 0);
    SetActive(Logo, false);
    // Also stops a cover fade that a skip has overtaken.
    FadeLogoCover(0);
    if (!skipLaunch_) co_await LaunchWait(0.4f);

    // The carousel is shrunk before its middle grid is switched on, so the grid does not flash at
    // full size.
    SetScale(GridBody, 0);
    SetActive(Grid[1], true);
    for (float t = 0; t < span && !skipLaunch_; t += eng::Time::deltaTime()) {
        SetScale(GridBody, Eval(ac2, t / span));
        co_await eng::NextFrame();
    }
    SetScale(GridBody, 1);
    if (!skipLaunch_) co_await LaunchWait(0.4f);

    // The flag is read here for an immediate appearance after a skip, so it may be cleared only
    // afterwards.
    SwitchStatusForAnimation(false, skipLaunch_ ? 0.f : 0.3f);
    skipLaunch_ = false;
    isStarting = false;
}

void StartManager::FadeLogoCover(float fadeSeconds) {
    // An earlier fade left running would go on changing the opacity set below.
    StopRoutine(logoCoverFade_);
    logoCoverFade_ = {};
    if (!LogoCover) return;
    auto* patch = LogoCover->Get<eng::Image>();
    if (fadeSeconds <= 0 || !patch) {
        LogoCover->SetActive(false);
        return;
    }
    // The whole-screen cover's own fade, drawn only where it shows anything: around the logo the
    // screen is the cover's colour either way. Changing a few pixels a frame instead of all of them
    // keeps the launch's frames light (a browser copies every changed frame to its compositor).
    patch->SetColor(patch->color().WithAlpha(1));
    LogoCover->SetActive(true);
    logoCoverFade_ = StartRoutine(StaticMove::ChangeUIObjectOpacity(LogoCover, false, 0, fadeSeconds));
}

void StartManager::SwitchStatusForAnimation(bool start, float fadeSeconds) {
    // The logo is larger than the carousel window: it must not be clipped while it shows.
    eng::GameObject* maskObject = GridTypeBody ? GridTypeBody->parent() : nullptr;
    if (auto* mask = maskObject ? maskObject->Get<eng::RectMask>() : nullptr) mask->SetEnabled(!start);
    if (start) {
        for (eng::GameObject* o :
             {Grid[0], Grid[1], Grid[2], NewGameButton, PlayButton, TextBody, ButtonBody, ArrowBody})
            SetActive(o, false);
        SetActive(Logo, true);
        return;
    }
    // The middle grid is left out because LaunchAnimation has already switched it on to grow it.
    SetActive(Grid[0], true);
    SetActive(Grid[2], true);
    // The new-game button fades in even without a saved game; the scale of 0 from UpdateDisplay
    // keeps it out of sight.
    for (eng::GameObject* o : {NewGameButton, PlayButton, TextBody, ButtonBody, ArrowBody})
        if (o) StartRoutine(StaticMove::ChangeUIAlphaOpacity(o, true, 1, fadeSeconds));
}
