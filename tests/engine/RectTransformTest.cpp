/*
 * Checks where rects end up on the canvas, building small parent and child trees in a headless
 * engine and comparing resolved centres and sizes. Rects start anchored and pivoted at the centre,
 * so an unplaced one sits at (540, 960), and y grows upwards.
 */
#include "engine/core/RectTransform.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "support/TestEngine.h"

namespace {

void ExpectNear(eng::Vec2 a, eng::Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

TEST(RectTransform, AnchorsPivotPositionAndSizeResolveInCanvasUnits) {
    test::TestEngine t; // 540x960: canvas 1080 x 1920
    eng::GameObject *panel = nullptr, *corner = nullptr, *fill = nullptr;
    t.Load([&] {
        panel = eng::CreateObject("Panel");
        panel->rect().SetSize(600, 400);
        panel->rect().SetAnchoredPosition({0, 100});
        corner = eng::CreateObject("Corner", panel);
        corner->rect().SetAnchor({1, 1});
        corner->rect().SetPivot({1, 1});
        corner->rect().SetSize(50, 50);
        fill = eng::CreateObject("Fill", panel);
        fill->rect().Stretch();
    });
    ExpectNear(panel->rect().CanvasCenter(), {540, 1060});
    // Top-right corner of the panel is (840, 1260); the child hangs inside it.
    ExpectNear(corner->rect().CanvasCenter(), {815, 1235});
    ExpectNear(fill->rect().Size(), {600, 400});
    ExpectNear(fill->rect().CanvasCenter(), {540, 1060});
}

TEST(RectTransform, ScaleAndRotationActAboutThePivot) {
    test::TestEngine t;
    eng::GameObject *parent = nullptr, *child = nullptr;
    t.Load([&] {
        parent = eng::CreateObject("P");
        parent->rect().SetSize(200, 200);
        child = eng::CreateObject("C", parent);
        child->rect().SetSize(10, 10);
        child->rect().SetAnchoredPosition({100, 0});
    });
    parent->rect().SetUniformScale(0.5f);
    // The parent's scale shrinks the child's offset too: 540 + 100 * 0.5 = 590.
    ExpectNear(child->rect().CanvasCenter(), {590, 960});
    parent->rect().SetUniformScale(1.f);
    parent->rect().SetRotation(90);
    // A positive angle turns counter-clockwise, taking the offset (100, 0) to (0, 100).
    ExpectNear(child->rect().CanvasCenter(), {540, 1060});
}

} // namespace
