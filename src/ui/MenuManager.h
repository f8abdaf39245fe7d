#pragma once
// The screen flow around the board: loads the saved records once per process, starts up every screen with the
// scene's scale, and shows and hides the start, settings and game-over screens behind a timed fade of a
// full-screen cover. It owns the welcome, tutorial, rate-us and quit pop-ups, asks the ad front for
// interstitials at fixed points and forwards the screens' sounds.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "game/ScreenFlow.h"

namespace eng {
class GameObject;
}

class GameManager;
class SettingsManager;
class LostManager;
class LeaderboardManager;
class TutoManager;
class StartManager;
class RateUsManager;
class MilestoneManager;
class NoticeManager;
class SoundManager;

class MenuManager : public eng::Component, public ScreenFlow {
public:
    GameManager* gm = nullptr;
    SettingsManager* sm = nullptr;
    LostManager* lm = nullptr;
    TutoManager* tm = nullptr;
    StartManager* stm = nullptr;
    RateUsManager* rm = nullptr;
    MilestoneManager* mim = nullptr;
    LeaderboardManager* lbm = nullptr;
    NoticeManager* nm = nullptr; // the notice card over every screen
    eng::GameObject* MenuBG = nullptr;
    eng::GameObject* StartContainer = nullptr;
    eng::GameObject* SettingsContainer = nullptr;
    eng::GameObject* LostContainer = nullptr;
    eng::GameObject* TutoBG = nullptr;
    eng::GameObject* TutoBody = nullptr;
    eng::GameObject* WelcomeBG = nullptr;
    eng::GameObject* WelcomeBody = nullptr;
    eng::GameObject* RateBG = nullptr;
    eng::GameObject* RateBody = nullptr;
    eng::GameObject* QuitBG = nullptr;
    eng::GameObject* QuitBody = nullptr;
    eng::Curve ac1; // pop-up opening
    eng::Curve ac2; // pop-up closing
    SoundManager* sdm = nullptr;
    bool is_animating = false;
    float delay_popup = 0.4f;
    float _scalePopUp = 1.f;

    // Finds the sound service and loads the saved records once per process.
    void Awake() override;

    // Starts up the screens with the scene's scale and opens the scene on the start screen or the board.
    void AdapteSize(float scale) override;
    // The window was resized: every screen and pop-up body at the old scale takes the new one
    // (bodies that are closed or in the middle of their animation are left to it).
    void Rescale(float scale) override;
    // Brings the start screen to the front.
    void OpenStartScreen(From from) override;
    // Brings the settings screen to the front.
    void OpenSettingsScreen() override;
    // Removes the settings screen.
    void CloseSettingsSreen();
    // Shows the game-over screen over the board; best: the game ended with a new best score.
    void OpenLostScreen(bool best) override;
    // Shows the milestone screen for the board's biggest tile.
    void OpenMilestoneScreen() override;
    // Enters the board by reloading the scene; load continues the saved board of the chosen type. Refused
    // while a pop-up animates.
    void LoadBoard(bool load);
    // Asks the ad front for an interstitial (start: the one for entering the first board); nothing happens
    // when there is no ad front. force has no effect.
    void ShowInterstitial(bool start, bool force);
    // Plays a named effect through the sound service.
    void PlaySound(const std::string& sound, float volume) override;
    // Quits the application; the pause hook runs first, so a board in front is saved.
    void QuitGame();

    // Pop-ups: requests that arrive while one animates are dropped (the quit pop-up's excepted). The welcome
    // pop-up, 0.5 s after the start screen appears on the first start ever.
    eng::Routine OpenWelcomePopUp();
    // Closes the welcome pop-up, into the tutorial when showTuto is true.
    void CloseWelcomePopUp(bool showTuto);
    // Opens the tutorial on its first page; its background fades in over bg_delay seconds.
    void OpenTutoPopUp(float bg_delay);
    // Closes the tutorial (play: from its play control).
    void CloseTutoPopUp(bool play);
    // Opens the rate-us pop-up once the game-over screen has settled.
    eng::Routine WaitBeforeShowingRatePopUp(bool best);
    // Opens the rate-us pop-up.
    void OpenRatePopUp();
    // Closes the rate-us pop-up; rated (or the 60th loss) settles the question for good.
    void CloseRatePopUp(bool rated);
    // Shows the quit confirmation at once (not animated, never refused); over the leaderboard the
    // back key closes the leaderboard instead.
    void OpenQuitPopUp() override;
    // The back key acts on what is in front, as that card's own close or "not now" would: the quit
    // confirmation, a pop-up, the milestone, the leaderboard, the settings, the game-over screen.
    // A pop-up still opening or closing keeps it. False when nothing but a bare screen is in front.
    bool TakeBackKey() override;
    // Hides the quit confirmation and lets touches through its background again.
    void CloseQuitPopUp();
    // Closes the notice card when one is open; true when it did.
    bool CloseNotice() override;
    // Ends the game-over screen's fade-in where it stands, so whoever sets its opacity next keeps it.
    void StopLostScreenFade();
    // Clears is_animating once a pop-up animation has run its course.
    eng::Routine WaitForEndOfAnimation();

    // Covers the screen, swaps obj in and obj2 out while covered, and uncovers. A transition started while
    // another runs takes over: the earlier one's swap is made under the later one's cover and only the later
    // one uncovers.
    eng::Routine DoTransition(eng::GameObject* obj, bool begin, eng::GameObject* obj2, bool end, float delay);
    // Covers the start screen, clears _launch (with the start interstitial) and reloads the scene.
    eng::Routine WaitBeforeLoadingBoard();

    // The start screen is playing its opening animation (the back key waits for it).
    [[nodiscard]] bool StartScreenIsStarting() const override;
    // The board is in front with no screen or pop-up over it (direction keys act only then).
    [[nodiscard]] bool BoardInFront() const override;

    static constexpr float transitionDelay = 0.2f;

private:
    // A pop-up grows in from nothing while its background shades to `shade` over shadeDelay seconds.
    void ShowPopUp(eng::GameObject* bg, eng::GameObject* body, float shade, float shadeDelay);
    // A pop-up shrinks away while its background clears; deactivate switches the body off at the end.
    void HidePopUp(eng::GameObject* bg, eng::GameObject* body, bool deactivate);
    void FadeCover(bool appear, float alpha, float delay);
    void ApplyPendingSwaps();

    // Swaps of transitions not yet made, oldest first.
    std::vector<std::pair<eng::GameObject*, eng::GameObject*>> pendingSwaps_;
    std::uint64_t transitionGeneration_ = 0;
    eng::RoutineHandle coverFade_{};
    eng::RoutineHandle lostFade_{};
};
