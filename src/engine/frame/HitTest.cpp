/*
 * Finds the component for a pointer in two passes: a depth-first walk from the roots keeps the
 * last object that catches the point, then a climb through its parents looks for an enabled
 * component that wants pointers.
 */
#include "engine/frame/HitTest.h"

#include "engine/core/GameObject.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/RectMask.h"

namespace eng {

namespace {
// Whether the point (canvas units) is inside the object's rectangle, rotation and scale included.
bool Contains(const GameObject& o, Vec2 canvas) {
    bool ok = false;
    const Affine inv = o.rect().LocalToCanvas().Inverse(&ok);
    // A rectangle scaled to zero has no inverse, so it contains no point.
    if (!ok) return false;
    const Vec2 local = inv.Apply(canvas);
    const Vec2 min = o.rect().LocalMin();
    const Vec2 size = o.rect().Size();
    return local.x >= min.x && local.y >= min.y && local.x <= min.x + size.x && local.y <= min.y + size.y;
}

// Topmost touch-catching object under the point, in draw order (later = above).
void HitWalk(GameObject* o, Vec2 canvas, GameObject*& best) {
    if (!o->activeSelf() || o->destroyed()) return;
    if (const auto* g = o->Get<CanvasGroup>(); g && g->enabled() && (!g->interactable() || !g->blocksRaycasts()))
        return;
    if (const auto* m = o->Get<RectMask>(); m && m->enabled() && !Contains(*o, canvas)) return;
    // No return here: children are drawn above their parent, and a hit among them replaces this
    // one.
    if (const auto* gr = o->Get<Graphic>(); gr && gr->enabled() && gr->raycastTarget() && Contains(*o, canvas))
        best = o;
    for (GameObject* c : o->children())
        HitWalk(c, canvas, best);
}
} // namespace

Component* HitTest(const std::vector<GameObject*>& roots, Vec2 canvas, GameObject** hitObject) {
    GameObject* best = nullptr;
    for (GameObject* r : roots)
        HitWalk(r, canvas, best);
    if (hitObject) *hitObject = best;
    // Only best and its ancestors are asked, so a cover that wants no pointer still blocks the
    // siblings beneath it.
    for (GameObject* o = best; o; o = o->parent())
        for (auto& c : o->components())
            if (c->enabled() && c->WantsPointer()) return c.get();
    return nullptr;
}

} // namespace eng
