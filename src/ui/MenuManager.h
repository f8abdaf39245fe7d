#pragma once
// The screen flow around the board: loads the saved records once per process, starts up every
// screen with the scene's scale, and shows and hides the start, settings and game-over screens
// behind a timed fade of a full-screen cover. It also forwards the screens' sounds.
//
// First version: it does what the board needs. Screens that the scene does not build yet are
// null here, and each operation does the part that the existing screens allow.

#include <string>

#include "engine/Component.h"
#include "engine/Curve.h"

namespace eng {
class GameObject;
}

class GameManager;
class SettingsManager;
class LostManager;
class TutoManager;
class StartManager;
class RateUsManager;
class MilestoneManager;
class SoundManager;

class MenuManager : public eng::Component {
public:
    GameManager* gm = nullptr;
    SettingsManager* sm = nullptr;
    LostManager* lm = nullptr;
    TutoManager* tm = nullptr;
    StartManager* stm = nullptr;
    RateUsManager* rm = nullptr;
    MilestoneManager* mim = nullptr;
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
    eng::Curve ac1;
    eng::Curve ac2;
    SoundManager* sdm = nullptr;
    bool is_animating = false;
    float delay_popup = 0.4f;
    float _scalePopUp = 1.f;

    // Finds the sound service and loads the saved records once per process.
    void Awake() override;

    // Starts up the screens with the scene's scale and opens the scene on the start screen or the board.
    void AdapteSize(float scale);
    // Brings the start screen to the front; source is "launch", "board" or "lost".
    void OpenStartScreen(const std::string& source);
    // Brings the settings screen to the front.
    void OpenSettingsScreen();
    // Removes the settings screen.
    void CloseSettingsSreen();
    // Shows the game-over screen over the board; best: the game ended with a new best score.
    void OpenLostScreen(bool best);
    // Shows the milestone screen for the board's biggest tile.
    void OpenMilestoneScreen();
    // Opens the quit confirmation.
    void OpenQuitPopUp();
    // Pop-ups: declared so that the screens can be wired; they do their work once the pop-ups
    // are part of the scene.
    // Closes the welcome pop-up, opening the tutorial when showTuto is true.
    void CloseWelcomePopUp(bool showTuto);
    // Opens the tutorial pop-up, its background fading in over bg_delay seconds.
    void OpenTutoPopUp(float bg_delay);
    // Closes the tutorial pop-up; play: the player chose to play rather than close.
    void CloseTutoPopUp(bool play);
    // Opens the rate-us pop-up.
    void OpenRatePopUp();
    // Closes the rate-us pop-up; rated: the player chose to rate.
    void CloseRatePopUp(bool rated);
    // Closes the quit confirmation without quitting.
    void CloseQuitPopUp();
    // Enters the board by reloading the scene; load continues the saved board of the chosen type.
    void LoadBoard(bool load);
    // Asks the ad front for an interstitial (start: the one for entering the first board).
    void ShowInterstitial(bool start, bool force);
    // Plays a named effect through the sound service.
    void PlaySound(const std::string& sound, float volume);
    // Quits the application (the pause hook runs first).
    void QuitGame();

    // Covers the screen, swaps obj in and obj2 out while covered, and uncovers.
    eng::Routine DoTransition(eng::GameObject* obj, bool begin, eng::GameObject* obj2, bool end, float delay);
    eng::Routine WaitBeforeLoadingBoard();

    // The start screen is playing its opening animation (the back key waits for it).
    [[nodiscard]] bool StartScreenIsStarting() const;
    // The board is in front with no screen or pop-up over it (direction keys act only then).
    [[nodiscard]] bool BoardInFront() const;

    static constexpr float transitionDelay = 0.2f;
};
