#pragma once
// Tween routines: each changes one visual property of one object over s seconds, optionally shaped
// by an easing curve. They are started on the caller's component, e.g.
//     StartRoutine(StaticMove::ChangeUIObjectScale(popup, 1.f, popupCurve, 0.2f, false));
// A routine makes its first change at once and then one change per frame, after the frame is drawn;
// its last step sets the exact end value. Curves are taken by value: the routine outlives the call.
// An empty curve (none set in the scene) runs linearly.

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace eng {
class GameObject;
}

class StaticMove {
public:
    StaticMove() = delete;

    // Fades the colour alpha of the target's image to a; appear activates it first from alpha 0,
    // otherwise the target is deactivated at the end.
    static eng::Routine ChangeUIObjectOpacity(eng::GameObject* target, bool appear, float a, float s);
    // Fades the opacity of the target's group to a; a fade-out deactivates the target and sets the
    // group back to opacity 1 for its next activation.
    static eng::Routine ChangeUIAlphaOpacity(eng::GameObject* target, bool appear, float a, float s);
    // Fades the colour alpha of the target's text to a, like ChangeUIObjectOpacity.
    static eng::Routine ChangeUITextOpacity(eng::GameObject* target, bool appear, float a, float s);
    // Moves the anchored position of the target's rectangle to targetPos.
    static eng::Routine MoveUIObjectFromAToB(eng::GameObject* target, eng::Vec2 targetPos, eng::Curve ac, float s);
    // Moves the anchored position to targetPos, x eased by acX and y by acY.
    static eng::Routine MoveUIObjectFromAToBWithTwoCurves(eng::GameObject* target, eng::Vec2 targetPos, eng::Curve acX,
                                                          eng::Curve acY, float s);
    // Scales the target's rectangle uniformly to target_scale; deactivate switches it off at the end.
    static eng::Routine ChangeUIObjectScale(eng::GameObject* target, float target_scale, eng::Curve ac, float s,
                                            bool deactivate);
    // Moves the target's pivot in canvas (world) units to targetPos; the engine is flat, so z is unused.
    static eng::Routine MoveObjectFromAToB(eng::GameObject* target, eng::Vec3 targetPos, eng::Curve ac, float s);
    // Scales the target to (target_scale, target_scale, 0).
    static eng::Routine ChangeObjectScale(eng::GameObject* target, float target_scale, eng::Curve ac, float s);
    // Fades the alpha of the target's sprite (its image) to a, like ChangeUIObjectOpacity.
    static eng::Routine ChangeObjectOpacity(eng::GameObject* target, bool appear, float a, float s);
};
