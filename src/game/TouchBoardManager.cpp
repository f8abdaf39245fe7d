#include "game/TouchBoardManager.h"

#include <cmath>

#include "engine/core/Engine.h"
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
    // Codes of the swipe table: the key names the way the tiles travel.
    struct KeyMove {
        eng::Key key;
        int move;
    };
    static constexpr KeyMove keys[] = {
        {eng::Key::Left, 0}, {eng::Key::A, 0}, {eng::Key::Right, 1}, {eng::Key::D, 1},
        {eng::Key::Down, 2}, {eng::Key::S, 2}, {eng::Key::Up, 3},    {eng::Key::W, 3},
    };
    for (const KeyMove& k : keys) {
        if (eng::Input::GetKeyDown(k.key)) {
            gm->MoveCells(k.move);
            return;
        }
    }
}

void TouchBoardManager::CheckMovement(eng::Vec2 p) {
    const int move = DirectionOf(firstPos.x - p.x, firstPos.y - p.y);
    if (move < 0) return;
    if (gm) gm->MoveCells(move);
    moveIsDone = true;
}

int TouchBoardManager::DirectionOf(float dx, float dy) {
    const bool horizontal = std::fabs(dx) > std::fabs(dy);
    const float d = horizontal ? dx : dy;
    if (std::fabs(d) <= swipeThreshold) return -1;
    if (horizontal) return d < 0 ? 1 : 0;
    return d > 0 ? 2 : 3;
}
