#pragma once
// The start screen: the logo animation at launch, the carousel that chooses the board type, the
// main button ("PLAY" or "CONTINUE", by whether the chosen type has a saved board), the new-game
// button shown only while such a board exists, and the how-to-play, settings and leaderboard
// controls. Entering a board is handed to the screen flow.

#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/platform/Catalog.h"
#include "engine/render/Sprite.h"

namespace eng {
class GameObject;
class Image;
class Text;
} // namespace eng

class MenuManager;

class StartManager : public eng::Component {
public:
    MenuManager* mm = nullptr;
    // Left, middle and right pictures of the carousel.
    std::array<eng::Image*, 3> gridImg{};
    // One picture per board type.
    std::array<eng::Sprite, 4> gridSprite{};
    // Captions under the left, middle and right pictures.
    std::array<eng::Text*, 3> typeText{};
    eng::Text* playText = nullptr;
    eng::GameObject* StartBody = nullptr;
    eng::GameObject* NewGameButton = nullptr;
    eng::GameObject* PlayButton = nullptr;
    // The sliding strip; its parent clips it.
    eng::GameObject* GridTypeBody = nullptr;
    // Parent of the three slots; grows in during the launch animation.
    eng::GameObject* GridBody = nullptr;
    eng::GameObject* ArrowBody = nullptr;
    eng::GameObject* ButtonBody = nullptr;
    eng::GameObject* TextBody = nullptr;
    eng::GameObject* Logo = nullptr;
    // A plain patch of the cover's colour over the logo, a little larger than all it draws: the
    // launch fades it out to bring the logo in (see LaunchAnimation).
    eng::GameObject* LogoCover = nullptr;
    eng::Curve ac;  // new-game button scaling
    eng::Curve ac2; // board appearance
    eng::Curve ac3; // logo disappearance
    // Children 0, 1, 2 of GridBody.
    std::array<eng::GameObject*, 3> Grid{};
    bool isChanging = false;
    bool isMoving = false;
    bool thereIsSaved = false;
    // In English; shown in the player's language.
    std::array<std::string, 4> types{eng::TrNoop("Classic - 4x4"), eng::TrNoop("Large - 5x5"),
                                     eng::TrNoop("Wide - 6x6"), eng::TrNoop("Huge - 8x8")};
    std::array<std::string, 2> buttonText{eng::TrNoop("PLAY"), eng::TrNoop("CONTINUE")};
    float delay_anim = 0.3f;
    // The launch animation runs; the back key waits for it.
    bool isStarting = false;

    // Distance the strip slides to bring a neighbour to the middle.
    static constexpr float slotPitch = 340.f;

    // Scales the body, collects the slots and shows the current board type.
    void Initialize(float scale);
    // Logo, then the board growing in, then the controls fading in (about 4 s). A tap, click or
    // key while it runs jumps to its end, the controls shown at once. The logo comes in from the
    // cover's colour under the logo's own cover, on a start screen shown with no screen cover.
    eng::Routine LaunchAnimation();
    // Watches for the input that skips the launch animation.
    void Update() override;
    // Pictures, captions and buttons for the current board type.
    void UpdateDisplay();
    // Turns the carousel by one board type (add is +1 or -1); ignored while a turn runs.
    void ChangeType(int add);
    // Enters the chosen board; load continues its saved board.
    void LaunchGrid(bool load);
    // Opens the tutorial pop-up.
    void OpenTuto();
    // Opens the settings screen.
    void OpenSettings();
    // Opens the leaderboard on the chosen board type.
    void OpenLeaderboard();

    // The three pictures and captions for the current type and its two neighbours.
    void UpdateGridText();
    // Moves the current type by add, wrapping within 0..3.
    static void UpdateType(int add);
    // Grows or shrinks the new-game button when the saved-board state changes with a turn.
    eng::Routine ManageButtonAnimation();
    // Slides the strip, then settles the middle slot and puts the strip back.
    eng::Routine ManageGridAnimation(int add);
    // Linear slide of the strip to target over delay seconds.
    eng::Routine MoveGrid(float target, float delay);
    // The middle slot takes the picture and caption of the neighbour that slid in.
    void UpdateTheMiddle(int add);
    // Hides everything but the logo (start true), or brings the controls back (false), fading
    // them in over fadeSeconds.
    void SwitchStatusForAnimation(bool start, float fadeSeconds = 0.3f);

private:
    [[nodiscard]] static bool HasSaved();
    // Waits game seconds, or less when the player skips the launch animation.
    [[nodiscard]] eng::Until LaunchWait(float seconds) const;
    void SetButtonsInteractable(bool on);

    // Uncovers the logo over fadeSeconds, or at once (0) ends what is left of that fade.
    void FadeLogoCover(float fadeSeconds);

    bool skipLaunch_ = false;
    eng::RoutineHandle logoCoverFade_{};
};
