#pragma once
// The rectangle every object has: anchors, pivot, anchored position, size, scale and rotation.
// Units are canvas units, y pointing up, like the board's own coordinates.

#include "engine/core/Math.h"

namespace eng {

class GameObject;

class RectTransform {
public:
    explicit RectTransform(GameObject& owner) : owner_(owner) {}

    // Anchors are fractions of the parent's rectangle (0,0 = lower left, 1,1 = upper right).
    [[nodiscard]] Vec2 anchorMin() const { return anchorMin_; }
    [[nodiscard]] Vec2 anchorMax() const { return anchorMax_; }
    void SetAnchors(Vec2 min, Vec2 max);
    void SetAnchor(Vec2 both) { SetAnchors(both, both); }
    // Fill the parent: anchors 0..1 and zero size delta.
    void Stretch();

    // Pivot inside the own rectangle (0.5, 0.5 = centre); position, scale and rotation act about it.
    [[nodiscard]] Vec2 pivot() const { return pivot_; }
    void SetPivot(Vec2 p);

    // Offset of the pivot from the anchor reference point, in the parent's units.
    [[nodiscard]] Vec2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vec2 p);

    // Size beyond what the anchors span (equal to the size when the anchors meet in a point).
    [[nodiscard]] Vec2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 s);
    void SetSize(float w, float h) { SetSizeDelta({w, h}); }

    [[nodiscard]] Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);
    void SetUniformScale(float s) { SetLocalScale({s, s, s}); }

    // Rotation about the screen normal, degrees counter-clockwise.
    [[nodiscard]] float rotation() const { return rotation_; }
    void SetRotation(float degrees);

    // Extra factor on the drawn (and touched) size, on top of localScale: a held button dips with
    // it while game code keeps reading its own localScale.
    [[nodiscard]] float drawScale() const { return drawScale_; }
    void SetDrawScale(float s);

    // Resolved size of the rectangle in its own (unscaled) units.
    [[nodiscard]] Vec2 Size() const;
    // Map from the rectangle's local space (origin at the pivot) to canvas units.
    [[nodiscard]] Affine LocalToCanvas() const;
    // Centre of the rectangle in canvas units (origin lower left, y up).
    [[nodiscard]] Vec2 CanvasCenter() const;
    // Local space of this rectangle: lower-left corner relative to the pivot.
    [[nodiscard]] Vec2 LocalMin() const;

    [[nodiscard]] GameObject& gameObject() const { return owner_; }

private:
    GameObject& owner_;
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{};
    Vec2 sizeDelta_{100.f, 100.f};
    Vec3 localScale_{1.f, 1.f, 1.f};
    float rotation_ = 0.f;
    float drawScale_ = 1.f;
};

} // namespace eng
