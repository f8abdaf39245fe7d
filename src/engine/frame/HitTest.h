#pragma once
// What a pointer touches: the topmost active touch-catching element under a point, in draw order.
// Opacity groups that are not interactable or do not block touches hide their subtree from it;
// a mask hides what lies outside its rectangle.

#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Component;
class GameObject;

// The component that takes pointer events at `canvas` (canvas units): the first one, from the
// touched object upward, that wants them; null when none does. `hitObject`, when given, gets the
// touched object itself.
[[nodiscard]] Component* HitTest(const std::vector<GameObject*>& roots, Vec2 canvas, GameObject** hitObject);

} // namespace eng
