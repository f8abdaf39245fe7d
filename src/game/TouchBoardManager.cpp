/*
 * Feeds move codes to the board controller from touch drags and direction actions. The pointer
 * callbacks record where a touch began and re-arm the once-per-touch flag, while Update polls both
 * sources.
 */
#include "game/TouchBoardManager.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/frame/Actions.h"
#include "game/GameManager.h"
#include "game/ScreenFlow.h"

void TouchBoardManager::OnPointerDown(const eng::PointerEvent& e) {
    firstPos = e.position;
    fingerIsDown = true;
    moveIsDone = false;
}

void TouchBoardManager::OnPointerUp(const eng::PointerEvent&) {
    fingerIsDown = false;
    moveIsDone = false;
}

void TouchBoardManager::Update() {
    if (fingerIsDown && !moveIsDone && eng::Input::touchCount() > 0) {
        const eng::Touch touch = eng::Input::GetTouch(0);
        if (touch.phase == eng::TouchPhase::Moved) CheckMovement(touch.position);
    }
    if (!gm || !gm->mm || !gm->mm->BoardInFront()) return;
    // The moves in the order of their codes: left 0, right 1, down 2, up 3 (each one's keys and pad
    // buttons are the engine's action table).
    static constexpr eng::Action moves[] = {eng::Action::MoveLeft, eng::Action::MoveRight, eng::Action::MoveDown,
                                            eng::Action::MoveUp};
    for (int move = 0; move < 4; ++move) {
        if (eng::Input::GetActionDown(moves[move])) {
            gm->MoveCells(move);
            // At most one action moves the board per update; the lowest code wins.
            return;
        }
    }
}

void TouchBoardManager::CheckMovement(eng::Vec2 p) {
    const int move = DirectionOf(firstPos.x - p.x, firstPos.y - p.y);
    // A short drag leaves the flag clear, so later movement is measured again from the same start
    // and a slow swipe still counts.
    if (move < 0) return;
    if (gm) gm->MoveCells(move);
    moveIsDone = true;
}

int TouchBoardManager::DirectionOf(float dx, float dy) {
    // An exact diagonal counts as vertical.
    const bool horizontal = std::fabs(dx) > std::fabs(dy);
    const float d = horizontal ? dx : dy;
    if (std::fabs(d) <= swipeThreshold) return -1;
    // A finger going from x 300 to 380 gives dx -80, so 1 (right).
    if (horizontal) return d < 0 ? 1 : 0;
    return d > 0 ? 2 : 3;
}
