/*
 * Resolves a rectangle's size and its map to canvas units by recursing through the parents up to
 * the root canvas. Nothing is cached, so a parent's change shows in its children at the next
 * query. The setters skip an equal value and otherwise mark the engine dirty, which makes the
 * frame loop draw again.
 */
#include "engine/core/RectTransform.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace eng {
namespace {

// The root canvas when no engine runs (unit tests of layout): the default portrait window.
constexpr Vec2 kFallbackCanvas{1080.f, 1920.f};

Vec2 RootCanvasSize() {
    return Engine::HasCurrent() ? Engine::Current().CanvasSize() : kFallbackCanvas;
}

} // namespace

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    if (min == anchorMin_ && max == anchorMax_) return;
    anchorMin_ = min;
    anchorMax_ = max;
    Engine::MarkDirty();
}

// The anchored position is kept, so a non-zero one still shifts the stretched rectangle.
void RectTransform::Stretch() {
    SetAnchors({0, 0}, {1, 1});
    SetSizeDelta({0, 0});
}

void RectTransform::SetPivot(Vec2 p) {
    if (p == pivot_) return;
    pivot_ = p;
    Engine::MarkDirty();
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    if (p == anchoredPosition_) return;
    anchoredPosition_ = p;
    Engine::MarkDirty();
}

void RectTransform::SetSizeDelta(Vec2 s) {
    if (s == sizeDelta_) return;
    sizeDelta_ = s;
    Engine::MarkDirty();
}

void RectTransform::SetLocalScale(Vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    Engine::MarkDirty();
}

void RectTransform::SetRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    Engine::MarkDirty();
}

void RectTransform::SetDrawScale(float s) {
    if (s == drawScale_) return;
    drawScale_ = s;
    Engine::MarkDirty();
}

Vec2 RectTransform::Size() const {
    const GameObject* parent = owner_.parent();
    const Vec2 parentSize = parent ? parent->rect().Size() : RootCanvasSize();
    // Anchors 0 to 1 in a parent 1080 wide with a size delta of -40 give 1040.
    return {(anchorMax_.x - anchorMin_.x) * parentSize.x + sizeDelta_.x,
            (anchorMax_.y - anchorMin_.y) * parentSize.y + sizeDelta_.y};
}

Vec2 RectTransform::LocalMin() const {
    const Vec2 size = Size();
    return {-pivot_.x * size.x, -pivot_.y * size.y};
}

Affine RectTransform::LocalToCanvas() const {
    // The parent's local space has its origin at the parent's pivot; the root canvas's local
    // space is the canvas itself (origin lower left).
    const GameObject* parent = owner_.parent();
    Affine parentToCanvas{};
    Vec2 parentMin{0, 0};
    Vec2 parentSize;
    if (parent) {
        const RectTransform& pr = parent->rect();
        parentToCanvas = pr.LocalToCanvas();
        parentSize = pr.Size();
        parentMin = {-pr.pivot_.x * parentSize.x, -pr.pivot_.y * parentSize.y};
    } else {
        parentSize = RootCanvasSize();
    }
    // Anchor reference point: where the pivot would sit with a zero anchored position.
    const Vec2 ref{parentMin.x + parentSize.x * (anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x),
                   parentMin.y + parentSize.y * (anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y)};
    // For a stretched child with pivot 0.5 in a parent spanning x -540 to 540, ref.x is -540 +
    // 1080 * 0.5 = 0.
    const Vec2 at = ref + anchoredPosition_;
    // Applied right to left: scale and rotation must come before the translation to act about the
    // pivot. Children inherit the draw scale through this map, while Size() leaves it out.
    return parentToCanvas * Affine::Translate(at) * Affine::Rotate(rotation_) *
           Affine::Scale(localScale_.x * drawScale_, localScale_.y * drawScale_);
}

Vec2 RectTransform::CanvasCenter() const {
    const Vec2 size = Size();
    // Measured from the pivot: pivot 0 and width 100 give 50.
    const Vec2 centre{(0.5f - pivot_.x) * size.x, (0.5f - pivot_.y) * size.y};
    return LocalToCanvas().Apply(centre);
}

} // namespace eng
