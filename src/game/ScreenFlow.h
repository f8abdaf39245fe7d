#pragma once
// What the board asks of the screens around it: sounds, the start and settings screens, the end of a game.
// The screen flow (ui's MenuManager) implements it, so the board knows nothing of the screens above it.

#include <string>

class ScreenFlow {
public:
    virtual ~ScreenFlow() = default;

    // Starts up the screens with the board's scale.
    virtual void AdapteSize(float scale) = 0;
    // The window was resized: the screens take the new scale.
    virtual void Rescale(float scale) = 0;
    // Where the player comes to the start screen from.
    enum class From { Launch, Board, Lost };
    // Brings the start screen to the front.
    virtual void OpenStartScreen(From from) = 0;
    virtual void OpenSettingsScreen() = 0;
    // Shows the game-over screen over the board; best: the game ended with a new best score.
    virtual void OpenLostScreen(bool best) = 0;
    // Shows the milestone screen for the board's biggest tile.
    virtual void OpenMilestoneScreen() = 0;
    virtual void OpenQuitPopUp() = 0;
    // The back key closes the notice card when one is open; true when it did.
    virtual bool CloseNotice() = 0;
    // The back key, given first to the pop-up or card in front: true when one took it (closed, or
    // kept it while it animates), false when the screen underneath should act.
    virtual bool TakeBackKey() = 0;
    virtual void PlaySound(const std::string& sound, float volume) = 0;
    // The start screen is playing its opening animation (the back key waits for it).
    [[nodiscard]] virtual bool StartScreenIsStarting() const = 0;
    // The board is in front with no screen or pop-up over it.
    [[nodiscard]] virtual bool BoardInFront() const = 0;
};
