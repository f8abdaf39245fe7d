/*
 * Runs the tween routines of StaticMove on a small scene and checks values at chosen frames. SetUp
 * builds a Runner, a Target and a Label; Start hands a routine to the Runner, which carries out
 * its first step at once, and the test clock then advances it frame by frame, at 1/30 s unless
 * SetFrameTime changes that. Scale tweens and fades differ in their first step: a scale begins
 * with the curve at zero, while a fade is already one frame in. Expected numbers are worked out
 * from these frame counts, so a different default step would shift them.
 */
#include "static/StaticMove.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/core/Curve.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "support/TestEngine.h"

namespace {

// Starts the tweens, as a screen's component would.
class Runner : public eng::Component {};

class StaticMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal check, because the scene cannot be built on an engine that did not start.
        ASSERT_TRUE(app.ok);
        app.Load([] {
            eng::CreateObject("Runner")->Add<Runner>();
            eng::GameObject* t = eng::CreateObject("Target");
            t->Add<eng::Image>();
            t->Add<eng::CanvasGroup>();
            eng::CreateObject("Label")->Add<eng::Text>();
        });
        // Looked up after loading rather than kept from inside the lambda. The pointers do not own
        // the objects, so target is no longer valid once a test destroys it.
        runner = eng::Find("Runner")->Get<Runner>();
        target = eng::Find("Target");
        label = eng::Find("Label");
    }

    // The first step runs inside this call. Tests rely on that when they check a value straight
    // after Start, before any frame.
    void Start(eng::Routine r) { runner->StartRoutine(std::move(r)); }
    // Test clock step from the next frame on.
    void SetFrameTime(int fps) {
        app.engine.SetTargetFrameRate(fps);
        // Spends one frame so that the new step is in force before the caller starts a tween. At 4
        // frames per second the step is 0.25 s.
        app.Frames(1);
    }

    test::TestEngine app;
    Runner* runner = nullptr;
    eng::GameObject* target = nullptr;
    eng::GameObject* label = nullptr;
};

float Alpha(const eng::GameObject* o) {
    return o->Require<eng::Image>().color().a;
}

TEST_F(StaticMoveTest, ScaleAppliesTheCurveAtZeroFirstAndEndsExactlyAtTargetAfterItsDuration) {
    target->rect().SetUniformScale(1.f);
    Start(StaticMove::ChangeUIObjectScale(target, 2.f, eng::Curve::Linear(), 0.5f, false));
    EXPECT_EQ(target->rect().localScale().x, 1.f);

    app.RunFor(0.2);
    EXPECT_NEAR(target->rect().localScale().x, 1.4f, 0.07f);
    app.RunFor(0.5 - 0.2 - 2.0 / 30);
    EXPECT_LT(target->rect().localScale().x, 2.f);
    app.RunFor(3.0 / 30);
    EXPECT_EQ(target->rect().localScale(), (eng::Vec3{2.f, 2.f, 2.f}));
    EXPECT_TRUE(target->activeSelf());
}

// The curve climbs to 1.3 at 0.6 of the duration and returns to 1. Twelve frames last 0.4 s,
// longer than the tween's 0.3 s, so the loop sees both the peak and the end. Asking for 1.1 leaves
// room for a peak that falls between two frames.
TEST_F(StaticMoveTest, ScaleThatOvershootsStillEndsExactlyAtTarget) {
    target->rect().SetUniformScale(0.f);
    const eng::Curve bounce{{0.f, 0.f, 0.f, 0.f}, {0.6f, 1.3f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}};
    Start(StaticMove::ChangeUIObjectScale(target, 1.f, bounce, 0.3f, false));
    float largest = 0;
    for (int i = 0; i < 12; ++i) {
        app.Frames(1);
        largest = std::max(largest, target->rect().localScale().x);
    }
    EXPECT_GT(largest, 1.1f);
    EXPECT_EQ(target->rect().localScale(), (eng::Vec3{1.f, 1.f, 1.f}));
}

// The last argument asks for deactivation at the end. The scale stays at zero, so whoever shows
// the object again has to set it; a group fade, by contrast, restores its alpha.
TEST_F(StaticMoveTest, ScaleToZeroWithDeactivateLeavesTheObjectInactiveAtScaleZero) {
    Start(StaticMove::ChangeUIObjectScale(target, 0.f, eng::Curve::EaseInOut(), 0.2f, true));
    app.RunFor(0.2 + 2.0 / 30);
    EXPECT_FALSE(target->activeSelf());
    EXPECT_EQ(target->rect().localScale(), (eng::Vec3{0.f, 0.f, 0.f}));
}

// The step of 0.25 s is longer than the 0.1 s tween. Start still applies the curve at zero,
// leaving the scale at 1, and only the next frame jumps to 3.
TEST_F(StaticMoveTest, ScaleAndMoveMakeAtLeastTwoStepsEvenWhenOneFrameOutlastsThem) {
    SetFrameTime(4);
    target->rect().SetUniformScale(1.f);
    Start(StaticMove::ChangeUIObjectScale(target, 3.f, eng::Curve::Linear(), 0.1f, false));
    EXPECT_EQ(target->rect().localScale().x, 1.f);
    app.Frames(1);
    EXPECT_EQ(target->rect().localScale().x, 3.f);
}

TEST_F(StaticMoveTest, FadeInActivatesFromAlphaZeroAndEndsExactlyAtItsAlpha) {
    target->SetActive(false);
    Start(StaticMove::ChangeUIObjectOpacity(target, true, 0.6f, 0.3f));
    EXPECT_TRUE(target->activeSelf());
    // Normalised time advances before the blend: the first value is already one frame in.
    EXPECT_NEAR(Alpha(target), 0.6f * (1.f / 30) / 0.3f, 1e-4f);
    // Two frames short of the duration. The fade is one frame ahead of the clock and must still be
    // below its end value here.
    app.RunFor(0.3 - 2.0 / 30);
    EXPECT_LT(Alpha(target), 0.6f);
    app.RunFor(2.0 / 30 + 1.0 / 30);
    EXPECT_EQ(Alpha(target), 0.6f);
    EXPECT_TRUE(target->activeSelf());
}

// Each step blends from the alpha reached so far, not from the starting alpha, so the fade is not
// a straight line. With t1 = 1/9, the first step gives 8/9 = 0.889 and the second 0.889 * (1 -
// 2/9) = 0.691, where a straight line would give 0.778. The alpha set from outside is ignored as
// well.
TEST_F(StaticMoveTest, FadeBlendsFromTheAlphaReachedAndKeepsTheColourItStartedWith) {
    eng::Image* image = target->Get<eng::Image>();
    image->SetColor({0.2f, 0.4f, 0.6f, 1.f});
    Start(StaticMove::ChangeUIObjectOpacity(target, false, 0.f, 0.3f));
    const float t1 = (1.f / 30) / 0.3f, t2 = 2 * t1;
    const float a1 = 1.f - t1;
    EXPECT_NEAR(Alpha(target), a1, 1e-5f);
    // Something else recolours the image mid-fade: the fade writes back the colour of its first step.
    image->SetColor({1.f, 0.f, 0.f, 1.f});
    app.Frames(1);
    EXPECT_NEAR(Alpha(target), a1 - a1 * t2, 1e-5f);
    // Alpha is set to 1 on the copy so that this compares red, green and blue alone.
    EXPECT_EQ(image->color().WithAlpha(1.f), (eng::Color{0.2f, 0.4f, 0.6f, 1.f}));
}

// The group's alpha goes back to 1 together with the deactivation, so the object is visible when
// it is next activated.
TEST_F(StaticMoveTest, FadeOutOfAGroupEndsInactiveWithTheGroupBackAtFullOpacity) {
    Start(StaticMove::ChangeUIAlphaOpacity(target, false, 0.f, 0.2f));
    app.Frames(2);
    EXPECT_LT(target->Require<eng::CanvasGroup>().alpha(), 1.f);
    app.RunFor(0.25);
    EXPECT_FALSE(target->activeSelf());
    EXPECT_EQ(target->Require<eng::CanvasGroup>().alpha(), 1.f);
}

// With a step of 0.25 s both fades reach their end alpha inside Start, the second because its
// duration equals the step exactly. Finishing is a separate step: the label turns inactive only in
// the next frame. A scale tween would still show its starting value at this point.
TEST_F(StaticMoveTest, FadeWithAFrameTimeOfAtLeastItsDurationBlendsAtOnceAndEndsAtTheNextStep) {
    SetFrameTime(4);
    target->SetActive(false);
    Start(StaticMove::ChangeUIObjectOpacity(target, true, 0.8f, 0.1f));
    EXPECT_EQ(Alpha(target), 0.8f);
    Start(StaticMove::ChangeUITextOpacity(label, false, 0.f, 0.25f));
    EXPECT_EQ(label->Require<eng::Text>().color().a, 0.f);
    EXPECT_TRUE(label->activeSelf());
    app.Frames(1);
    EXPECT_FALSE(label->activeSelf());
    EXPECT_TRUE(target->activeSelf());
}

// Each tween, run to the end, leaves exactly its end value.
struct EndCase {
    // Chooses the object in the test body, as "text" runs on the label, and also becomes the
    // suffix of the test name. Google Test needs such suffixes to be unique and free of spaces.
    const char* name;
    std::function<eng::Routine(eng::GameObject*)> start;
    std::function<void(const eng::GameObject*)> check;
};

class StaticMoveEnds : public StaticMoveTest, public ::testing::WithParamInterface<EndCase> {};

// Both objects start at (10, 20), so a move that did nothing could not pass. The two extra frames
// carry the clock safely past the 0.4 s of the tweens.
TEST_P(StaticMoveEnds, AtItsTargetAfterItsDuration) {
    target->rect().SetAnchoredPosition({10.f, 20.f});
    label->rect().SetAnchoredPosition({10.f, 20.f});
    eng::GameObject* o = std::string(GetParam().name) == "text" ? label : target;
    Start(GetParam().start(o));
    app.RunFor(0.4 + 2.0 / 30);
    GetParam().check(o);
}

// At namespace scope the lambdas below can name the curves without capturing them.
const eng::Curve kLinear = eng::Curve::Linear();
const eng::Curve kEase = eng::Curve::EaseInOut();

// Most checks compare exactly, because a finished tween must hold its end value itself and not a
// blend that comes close to it.
INSTANTIATE_TEST_SUITE_P(
    Routines, StaticMoveEnds,
    ::testing::Values(
        EndCase{"image", [](eng::GameObject* o) { return StaticMove::ChangeUIObjectOpacity(o, false, 0.25f, 0.4f); },
                [](const eng::GameObject* o) {
                    EXPECT_EQ(o->Require<eng::Image>().color().a, 0.25f);
                    // Deactivation follows the false flag, not the alpha: the object is still at
                    // 0.25 when it is switched off.
                    EXPECT_FALSE(o->activeSelf());
                }},
        EndCase{"group", [](eng::GameObject* o) { return StaticMove::ChangeUIAlphaOpacity(o, true, 0.5f, 0.4f); },
                [](const eng::GameObject* o) { EXPECT_EQ(o->Require<eng::CanvasGroup>().alpha(), 0.5f); }},
        EndCase{"text", [](eng::GameObject* o) { return StaticMove::ChangeUITextOpacity(o, true, 0.7f, 0.4f); },
                [](const eng::GameObject* o) { EXPECT_EQ(o->Require<eng::Text>().color().a, 0.7f); }},
        EndCase{"sprite", [](eng::GameObject* o) { return StaticMove::ChangeObjectOpacity(o, false, 0.f, 0.4f); },
                [](const eng::GameObject* o) {
                    EXPECT_EQ(o->Require<eng::Image>().color().a, 0.f);
                    EXPECT_FALSE(o->activeSelf());
                }},
        EndCase{"move",
                [](eng::GameObject* o) {
                    return StaticMove::MoveUIObjectFromAToB(o, {-30.f, 55.5f}, kEase, 0.4f);
                },
                [](const eng::GameObject* o) {
                    EXPECT_EQ(o->rect().anchoredPosition(), (eng::Vec2{-30.f, 55.5f}));
                }},
        EndCase{"move2",
                [](eng::GameObject* o) {
                    return StaticMove::MoveUIObjectFromAToBWithTwoCurves(o, {100.f, -7.f}, kLinear, kEase, 0.4f);
                },
                [](const eng::GameObject* o) {
                    EXPECT_EQ(o->rect().anchoredPosition(), (eng::Vec2{100.f, -7.f}));
                }},
        EndCase{"scale",
                [](eng::GameObject* o) { return StaticMove::ChangeUIObjectScale(o, 1.75f, kEase, 0.4f, false); },
                [](const eng::GameObject* o) {
                    EXPECT_EQ(o->rect().localScale(), (eng::Vec3{1.75f, 1.75f, 1.75f}));
                }},
        EndCase{"worldmove",
                [](eng::GameObject* o) {
                    return StaticMove::MoveObjectFromAToB(o, {300.f, 400.f, 5.f}, kLinear, 0.4f);
                },
                [](const eng::GameObject* o) {
                    // Reads the position by mapping the object's own origin to the canvas. The
                    // result passes through transforms, hence the small tolerance; the third
                    // coordinate of the target is not checked.
                    const eng::Vec2 p = o->rect().LocalToCanvas().Apply({0, 0});
                    EXPECT_NEAR(p.x, 300.f, 1e-3f);
                    EXPECT_NEAR(p.y, 400.f, 1e-3f);
                }},
        EndCase{"worldscale", [](eng::GameObject* o) { return StaticMove::ChangeObjectScale(o, 0.5f, kLinear, 0.4f); },
                [](const eng::GameObject* o) {
                    // This variant leaves z at 0, whereas ChangeUIObjectScale sets the three axes
                    // alike.
                    EXPECT_EQ(o->rect().localScale(), (eng::Vec3{0.5f, 0.5f, 0.f}));
                }}),
    [](const ::testing::TestParamInfo<EndCase>& c) { return std::string(c.param.name); });

// The second curve stays at 0, so y must not move while x runs linearly. 0.15 s is 4.5 frames and
// takes five, which puts x at 90 * (5/30) / 0.3 = 50.
TEST_F(StaticMoveTest, TwoCurvesShapeEachAxisOnItsOwn) {
    target->rect().SetAnchoredPosition({0.f, 0.f});
    const eng::Curve hold{{0.f, 0.f, 0.f, 0.f}, {1.f, 0.f, 0.f, 0.f}};
    Start(StaticMove::MoveUIObjectFromAToBWithTwoCurves(target, {90.f, 90.f}, eng::Curve::Linear(), hold, 0.3f));
    app.RunFor(0.15);
    EXPECT_NEAR(target->rect().anchoredPosition().x, 90.f * (5.f / 30) / 0.3f, 1e-3f);
    EXPECT_EQ(target->rect().anchoredPosition().y, 0.f);
}

TEST_F(StaticMoveTest, TweenGivenNoCurveRunsLinearly) {
    target->rect().SetUniformScale(0.f);
    Start(StaticMove::ChangeUIObjectScale(target, 1.f, eng::Curve{}, 0.3f, false));
    app.RunFor(0.15);
    EXPECT_NEAR(target->rect().localScale().x, 0.5f, 0.07f);
}

// No frame is run between Start and the checks: the end value and the deactivation both have to
// happen in the first step.
TEST_F(StaticMoveTest, DurationOfZeroOrLessJumpsToTheEndInsteadOfRunningForever) {
    target->rect().SetUniformScale(1.f);
    Start(StaticMove::ChangeUIObjectScale(target, 4.f, eng::Curve::Linear(), -1.f, false));
    Start(StaticMove::ChangeUIObjectOpacity(target, false, 0.f, 0.f));
    EXPECT_EQ(target->rect().localScale().x, 4.f);
    EXPECT_FALSE(target->activeSelf());
}

// The object without a Text stays active although the fade was asked to end in deactivation, so
// the routine gives up before its end step. A null target is accepted in the same way. Five frames
// are enough to outlast the 0.1 s.
TEST_F(StaticMoveTest, TweenOnAnObjectWithoutItsComponentDoesNothing) {
    eng::GameObject* bare = eng::CreateObject("Bare");
    Start(StaticMove::ChangeUITextOpacity(bare, false, 0.f, 0.1f));
    Start(StaticMove::ChangeUIObjectScale(nullptr, 0.f, eng::Curve::Linear(), 0.1f, true));
    app.Frames(5);
    EXPECT_TRUE(bare->activeSelf());
}

// The routines belong to the Runner, so destroying the target does not end them; they have to
// notice by themselves that it is gone. Twenty frames reach well past their 0.5 s.
TEST_F(StaticMoveTest, TweenWhoseTargetIsDestroyedStopsWithoutTouchingIt) {
    Start(StaticMove::ChangeUIObjectScale(target, 2.f, eng::Curve::Linear(), 0.5f, false));
    Start(StaticMove::ChangeUIObjectOpacity(target, true, 1.f, 0.5f));
    app.Frames(2);
    eng::Destroy(target);
    app.Frames(20); // the sanitizer build catches any use of the freed object
    // Searched by name, since the fixture's pointer is dangling by now.
    EXPECT_EQ(eng::Find("Target"), nullptr);
}

} // namespace
