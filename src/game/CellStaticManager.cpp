/*
 * Keeps a second picture of a tile with a number of its own. Activate copies the number from the
 * record in cm and shows it; LaunchDoubleUpAnimation later doubles that copy and starts the pop.
 * Initialize must come first, since painting uses the image, text and sizes it stores.
 */
#include "game/CellStaticManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "game/CellToMoveManager.h"
#include "game/GameManager.h"

void CellStaticManager::Initialize(const std::array<std::int32_t, 8>& a) {
    text = gameObject().GetInChildren<eng::Text>();
    img = gameObject().Get<eng::Image>();
    if (eng::GameObject* controller = eng::FindWithTag("GameController")) gm = controller->Get<GameManager>();
    rect = &gameObject().rect();
    textSize = a;
}

void CellStaticManager::Activate() {
    if (cm) number = cm->number;
    // A pop cut short when the copy was last hidden must not leave it enlarged.
    gameObject().rect().SetLocalScale({1, 1, 1});
    UpdateColorAndText();
    gameObject().SetActive(true);
}

void CellStaticManager::LaunchDoubleUpAnimation() {
    // Only the copy's number doubles; the record in cm keeps its own until its DoubleUpNumber is
    // called.
    number = BoardModel::SaturatingAdd(number, number);
    UpdateColorAndText();
    StartRoutine(StartDoubleUpAnimation());
}

void CellStaticManager::UpdateColorAndText() {
    CellToMoveManager::Paint(number, img, text, textSize);
}

eng::Routine CellStaticManager::StartDoubleUpAnimation() {
    float t = 0;
    while (t < CellToMoveManager::popDuration) {
        const float s = CellToMoveManager::PopScaleAt(gm, t);
        gameObject().rect().SetLocalScale({s, s, 1});
        t += eng::Time::deltaTime();
        co_await eng::EndOfFrame();
    }
    // The loop can end on a frame short of the full pop, so the scale is set to 1 outright.
    gameObject().rect().SetLocalScale({1, 1, 1});
}
