#pragma once
// The game-over screen: title and score of the game just lost, the new-best celebration (a pop of
// the score block, the "best" sound and a prepared particle burst), taking the losing move back,
// going home and sharing a picture of the score.

#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/platform/Catalog.h"

namespace eng {
class GameObject;
class Text;
} // namespace eng

class MenuManager;

class LostManager : public eng::Component {
public:
    MenuManager* mm = nullptr;
    // The screen's panel, scaled by Initialize.
    eng::GameObject* LostBody = nullptr;
    // The score block that pops on a new best score.
    eng::GameObject* Score = nullptr;
    // Carries the ParticleEmitterCustom of the burst; switched on at the end of the pop.
    eng::GameObject* ParticleEmitter = nullptr;
    eng::Text* scoreText1 = nullptr;
    eng::Text* scoreText2 = nullptr;
    eng::Text* titleText = nullptr;
    // The score block's scale is 1 plus this curve's value during the pop.
    eng::Curve ac;
    const std::array<std::string, 2> end_message{eng::TrNoop("YOU LOST!"),
                                                 eng::TrNoop("CONGRATS!")}; // shown translated
    bool isSharing = false;

    static constexpr int particlesPerBurst = 50;
    static constexpr float popDuration = 0.25f;

    // Sizes the screen to the scene's scale and prepares the particle burst (once per scene).
    void Initialize(float scale);
    // Fills title, label and score for the game just lost; best: it set a new best score.
    void UpdateScore(bool best);
    // Same as UpdateScore(best).
    void Activate(bool best);
    // The new-best pop of the score block followed by the burst; the caller starts it.
    eng::Routine DoBestScoreAnimation();
    // Hides the screen and starts sharing a picture of the score (one share at a time).
    void ShareScore();
    // Shows the screen again once the share has been handed over.
    void EndOfShareScore();
    // Puts the board from before the losing move back and re-enters the board.
    void GoBackToPreviousMove();
    // Leaves the game-over screen for the start screen.
    void GoToStart();
};
