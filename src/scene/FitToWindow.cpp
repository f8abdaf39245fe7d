/*
 * Fits an object by its local scale alone, recomputed when Update finds the parent's size differs
 * from the last one fitted.
 */
#include "scene/FitToWindow.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "scene/ScreenLayout.h"

void FitToWindow::SetScale(float scale) {
    scale_ = scale;
    Fit();
}

void FitToWindow::Update() {
    const eng::GameObject* parent = gameObject().parent();
    if (parent && !(parent->rect().Size() == fittedTo_)) Fit();
}

void FitToWindow::Fit() {
    eng::RectTransform& r = gameObject().rect();
    const eng::GameObject* parent = gameObject().parent();
    if (!parent) return;
    fittedTo_ = parent->rect().Size();
    // A fixed scale skips fitting, but the size is already recorded, so Update does not call back
    // every frame.
    if (scale_ > 0) {
        r.SetLocalScale({scale_, scale_, 1});
        return;
    }
    const eng::Vec2 own = r.Size();
    if (own.x <= 0 || own.y <= 0) return;
    float s = std::min({1.f, fittedTo_.x * room / own.x, fittedTo_.y * room / own.y});
    // Without the cap at 1 the object can grow: 400 by 400 in 2000 by 1000, at landscapeHeight
    // 0.8, gets min(4.7, 2) = 2.
    if (landscapeHeight > 0 && ScreenLayout::Squarish(fittedTo_))
        s = std::min(fittedTo_.x * room / own.x, fittedTo_.y * landscapeHeight / own.y);
    r.SetLocalScale({s, s, 1});
}
