#include "scene/FitToWindow.h"

#include <algorithm>

#include "engine/core/GameObject.h"

void FitToWindow::Update() {
    const eng::GameObject* parent = gameObject().parent();
    if (parent && !(parent->rect().Size() == fittedTo_)) Fit();
}

void FitToWindow::Fit() {
    eng::RectTransform& r = gameObject().rect();
    const eng::GameObject* parent = gameObject().parent();
    if (!parent) return;
    fittedTo_ = parent->rect().Size();
    const eng::Vec2 own = r.Size();
    if (own.x <= 0 || own.y <= 0) return;
    const float s = std::min({1.f, fittedTo_.x * room / own.x, fittedTo_.y * room / own.y});
    r.SetLocalScale({s, s, 1});
}
