// Input as this frame sees it: touch 0 and its phases, the keys that went down, the pointer's
// presses and releases delivered to what they hit.

#include <utility>

#include "engine/frame/Actions.h"
#include "engine/frame/EngineLoop.h"
#include "engine/frame/HitTest.h"

namespace eng {

// ---- input ----

int Engine::touchCount() const {
    return loop_->touchActive || loop_->touchEndedThisFrame ? 1 : 0;
}

Touch Engine::GetTouch(int i) const {
    // loop_->touch keeps its last values after a touch has gone, so the count is checked before it
    // is handed out; otherwise the caller gets a default Touch.
    if (i != 0 || touchCount() == 0) return {};
    return loop_->touch;
}

bool Engine::GetKeyDown(Key k) const {
    return loop_->keyDown[static_cast<size_t>(k)];
}

bool Engine::Loop::ActionDown(Action a) const {
    for (size_t k = 0; k < keyDown.size(); ++k)
        if (keyDown[k] && ActionOf(static_cast<Key>(k)) == a) return true;
    return false;
}

void Engine::InjectPointerDown(Vec2 p) {
    loop_->pendingPointer.push_back({PointerInput::Kind::Down, p});
}
void Engine::InjectPointerMove(Vec2 p) {
    loop_->pendingPointer.push_back({PointerInput::Kind::Move, p});
}
void Engine::InjectPointerUp(Vec2 p) {
    loop_->pendingPointer.push_back({PointerInput::Kind::Up, p});
}
void Engine::InjectKey(Key k) {
    loop_->pendingKeys.push_back(k);
}

void Engine::Loop::ApplyInput() {
    // A key reads as down for one frame: the array is rebuilt from the queue each time, and a key
    // queued twice still counts once.
    keyDown.fill(false);
    for (Key k : pendingKeys)
        keyDown[static_cast<size_t>(k)] = true;
    pendingKeys.clear();
    HandleFocusKeys();

    // Touch 0 phases: an ended touch is seen for one frame, then goes.
    if (touchEndedThisFrame) {
        touchEndedThisFrame = false;
        // Kept true through the release frame so the phase code below could report Ended; clearing
        // it here, ahead of the queue, lets a waiting Down start a new touch.
        touchActive = false;
    }
    const Vec2 before = lastTouchWindowPx;
    bool began = false;
    bool moved = false;
    bool deferRest = false;
    // The loop walks laterPointer while pendingPointer collects what must wait, so pushing to the
    // queue inside the loop doesn't disturb the walk.
    std::swap(pendingPointer, laterPointer);
    pendingPointer.clear();
    for (const PointerInput& p : laterPointer) {
        // After a release (or a release in the frame of its press) the rest waits a frame, so
        // every press and release is seen by the game on a frame of its own.
        if (deferRest) {
            pendingPointer.push_back(p);
            continue;
        }
        switch (p.kind) {
        case PointerInput::Kind::Down:
            if (touchActive) break;
            touchActive = true;
            began = true;
            lastTouchWindowPx = p.windowPx;
            DeliverPointer(p);
            break;
        case PointerInput::Kind::Move:
            if (!touchActive) break;
            // A move out and back within one frame still counts as Moved, though its delta is
            // zero.
            moved = moved || !(p.windowPx == lastTouchWindowPx);
            lastTouchWindowPx = p.windowPx;
            break;
        case PointerInput::Kind::Up:
            if (!touchActive) break;
            deferRest = true;
            if (began) {
                // Down, Up, Down queued in one frame come out as Began in the first frame, Ended
                // in the second and Began again in the third, still in order.
                pendingPointer.push_back(p);
                break;
            }
            lastTouchWindowPx = p.windowPx;
            touchEndedThisFrame = true;
            DeliverPointer(p);
            break;
        }
    }
    laterPointer.clear();

    if (touchActive) {
        const float h = static_cast<float>(engine.height_);
        touch.fingerId = 0;
        touch.position = {lastTouchWindowPx.x, h - lastTouchWindowPx.y};
        // The y difference is flipped because touch positions count y up: from window y 300 to 280
        // the delta is +20. A new touch gets zero, since before belongs to the previous one.
        touch.deltaPosition = began ? Vec2{} : Vec2{lastTouchWindowPx.x - before.x, before.y - lastTouchWindowPx.y};
        touch.phase = began                 ? TouchPhase::Began
                      : touchEndedThisFrame ? TouchPhase::Ended
                      : moved               ? TouchPhase::Moved
                                            : TouchPhase::Stationary;
    }
}

// A press picks its target by hit test and remembers it; the release goes to that same target
// wherever the pointer is by then.
void Engine::Loop::DeliverPointer(const PointerInput& p) {
    const Vec2 canvas = engine.WindowToCanvas(p.windowPx);
    PointerEvent e;
    e.position = {p.windowPx.x, static_cast<float>(engine.height_) - p.windowPx.y};
    if (p.kind == PointerInput::Kind::Down) {
        GameObject* hit = nullptr;
        pressTarget = HitTest(world.roots, canvas, &hit);
        pressObject = pressTarget ? &pressTarget->gameObject() : nullptr;
        OnPointerPressForFocus();
        if (pressTarget) pressTarget->OnPointerDown(e);
        return;
    }
    // Emptied before OnPointerUp is called, so one press gets at most one release, and an object
    // destroyed in between gets none.
    Component* target = std::exchange(pressTarget, nullptr);
    GameObject* obj = std::exchange(pressObject, nullptr);
    if (!target || !obj || obj->destroyed()) return;
    GameObject* hit = nullptr;
    (void)HitTest(world.roots, canvas, &hit);
    // Climbing from the object hit means that a release over a child of the pressed object counts
    // as over it.
    for (GameObject* o = hit; o; o = o->parent())
        if (o == obj) e.overPressedObject = true;
    target->OnPointerUp(e);
}

// ---- facades ----

namespace Input {
int touchCount() {
    return Engine::Current().touchCount();
}
Touch GetTouch(int i) {
    return Engine::Current().GetTouch(i);
}
bool GetKeyDown(Key k) {
    return Engine::Current().GetKeyDown(k);
}
bool GetActionDown(Action a) {
    return Engine::Current().loop().ActionDown(a);
}
} // namespace Input

} // namespace eng
