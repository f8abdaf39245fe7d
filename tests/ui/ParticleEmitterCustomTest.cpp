/*
 * Drives the particle emitter through its two ways of launching: a prepared burst, where
 * PrepareBurstEmitter creates inactive children that ActivatePreparedParticles later switches on,
 * and StarsBurstEmitter, which creates and launches in one call. The fixture builds a small screen
 * around one emitter and reads results from the object tree, with the body carrying rotation and
 * the child carrying offset, scale and fading colour. A launch already performs one movement step,
 * so position checks count one frame more than the time run afterwards. Apart from the test that
 * changes the frame rate, timings assume 30 frames a second.
 */
#include "ui/ParticleEmitterCustom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/widgets/Image.h"
#include "support/TestEngine.h"

namespace {

// A particle as the game-over screen builds it: a body with one visible child carrying the image.
eng::GameObject* MakeParticle(eng::GameObject* parent) {
    eng::GameObject* body = eng::CreateObject("Particle", parent);
    eng::GameObject* visual = eng::CreateObject("Star", body);
    visual->rect().SetSize(1.f, 1.f);
    // The half-transparent alpha is deliberate input for the fading test, which can then tell a
    // start at full opacity from a start at the template's own value.
    visual->Add<eng::Image>(eng::Sprite{}, eng::Color{1.f, 0.8f, 0.2f, 0.5f});
    return body;
}

class ParticleEmitterCustomTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.ok);
        app.Load([] {
            eng::GameObject* screen = eng::CreateObject("LostScreen");
            // Created before the emitter so that the emitter is the second sibling. Its recorded
            // index is then 1, which differs from a default of 0.
            eng::CreateObject("Backdrop", screen);
            eng::CreateObject("Emitter", screen)->Add<ParticleEmitterCustom>().particleTemplate = MakeParticle;
        });
        emitterObject = eng::Find("Emitter");
        emitter = emitterObject->Get<ParticleEmitterCustom>();
    }

    // Test clock step from the next frame on.
    void SetFrameTime(int fps) {
        app.engine.SetTargetFrameRate(fps);
        app.Frames(1);
    }

    // Valid only for particles from MakeParticle, whose single child is the image. A template
    // without children has nothing at index 0.
    static eng::GameObject* Visual(const eng::GameObject* particle) { return particle->child(0); }
    [[nodiscard]] int ActiveParticles() const {
        int n = 0;
        // Finished particles stay as inactive children, so the flag has to be counted here;
        // childCount alone would include them.
        for (const eng::GameObject* p : emitterObject->children())
            n += p->activeSelf() ? 1 : 0;
        return n;
    }

    test::TestEngine app;
    eng::GameObject* emitterObject = nullptr;
    ParticleEmitterCustom* emitter = nullptr;
};

TEST_F(ParticleEmitterCustomTest, EmitterRecordsItsPlaceAmongItsSiblingsWhenItWakes) {
    EXPECT_EQ(emitter->index, 1);
}

TEST_F(ParticleEmitterCustomTest, PreparedParticlesWaitInactiveAndTheBurstCreatesNoObjects) {
    EXPECT_EQ(emitter->PrepareBurstEmitter(50), emitter);
    ASSERT_EQ(emitter->preparedParticles.size(), 50u);
    EXPECT_EQ(emitterObject->childCount(), 50);
    EXPECT_EQ(ActiveParticles(), 0);

    emitter->ActivatePreparedParticles();
    EXPECT_EQ(emitterObject->childCount(), 50);
    EXPECT_EQ(ActiveParticles(), 50);
}

TEST_F(ParticleEmitterCustomTest, KindZeroSendsPreparedParticlesInTwentyDirectionsEighteenDegreesApart) {
    emitter->type = 0;
    emitter->PrepareBurstEmitter(50);
    emitter->ActivatePreparedParticles();
    // A few frames let the particles move and still leave them far from the end of kind 0's
    // one-second lifetime.
    app.Frames(5);

    std::map<int, int> perDirection;
    for (size_t k = 0; k < emitter->preparedParticles.size(); ++k) {
        const eng::GameObject* p = emitter->preparedParticles[k];
        // The angle is not wrapped: particle 20 holds 360 degrees and particle 49 holds 882. Only
        // the modulo on the next line folds them into shared directions.
        EXPECT_FLOAT_EQ(p->rect().rotation(), 18.f * static_cast<float>(k));
        ++perDirection[static_cast<int>(std::lround(p->rect().rotation())) % 360];
        // The visible part flies out along the body's own x axis.
        EXPECT_GT(Visual(p)->rect().anchoredPosition().x, 0.f);
        EXPECT_EQ(Visual(p)->rect().anchoredPosition().y, 0.f);
        EXPECT_EQ(Visual(p)->rect().localScale(), (eng::Vec3{70.f, 70.f, 0.f}));
    }
    EXPECT_EQ(perDirection.size(), 20u);
    // Fifty particles over twenty directions leave ten over, so ten directions get three particles
    // and the other ten get two.
    for (const auto& [angle, count] : perDirection) {
        EXPECT_GE(count, 2) << angle;
        EXPECT_LE(count, 3) << angle;
    }
}

TEST_F(ParticleEmitterCustomTest, NewBurstOfKindZeroSendsEveryParticleStraightAlong) {
    emitter->StarsBurstEmitter(0, 6);
    ASSERT_EQ(emitterObject->childCount(), 6);
    for (const eng::GameObject* p : emitterObject->children()) {
        EXPECT_TRUE(p->activeSelf());
        // Unlike the prepared burst, which turns particle k by 18 * k degrees, this path leaves
        // all six bodies of kind 0 at rotation 0.
        EXPECT_EQ(p->rect().rotation(), 0.f);
    }
}

TEST_F(ParticleEmitterCustomTest, ParticleFadesFromOpaqueAndIsSwitchedOffButKeptAtTheEndOfItsLifetime) {
    emitter->StarsBurstEmitter(0, 3);
    const eng::GameObject* p = emitterObject->child(0);
    const eng::Image& image = Visual(p)->Require<eng::Image>();
    app.Frames(1);
    EXPECT_GT(image.color().a, 0.9f); // the template's own alpha (0.5) is not the start
    // Together with the launch step and the frame before, this comes to about 29 of the 30 steps
    // in the lifetime, so the particle is nearly transparent but still on.
    app.RunFor(0.9);
    EXPECT_TRUE(p->activeSelf());
    EXPECT_LT(image.color().a, 0.15f);
    app.RunFor(0.2);
    EXPECT_EQ(ActiveParticles(), 0);
    EXPECT_EQ(emitterObject->childCount(), 3);
    // The last step may overshoot the end of the lifetime, yet alpha must not drop below zero.
    EXPECT_GE(image.color().a, 0.f);
}

struct KindCase {
    int kind;
    double lifetime;
};

class ParticleEmitterKinds : public ParticleEmitterCustomTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ParticleEmitterKinds, EveryParticleIsSwitchedOffOnceItsLifetimeHasRunOut) {
    emitter->type = GetParam().kind;
    emitter->PrepareBurstEmitter(8);
    emitter->ActivatePreparedParticles();
    // The check brackets the end of the lifetime by frames. For 1.0 s, all eight particles must
    // still be on after 28 frames, and all must be off after 31.
    app.RunFor(GetParam().lifetime - 2.0 / 30);
    EXPECT_EQ(ActiveParticles(), 8);
    app.RunFor(3.0 / 30);
    EXPECT_EQ(ActiveParticles(), 0);
}

// Kinds 0 to 4 have their own entries; -1, 5 and 1000 check that numbers outside that range get
// 0.8 s, the same as kind 4.
INSTANTIATE_TEST_SUITE_P(Lifetimes, ParticleEmitterKinds,
                         ::testing::Values(KindCase{0, 1.0}, KindCase{1, 1.0}, KindCase{2, 2.0}, KindCase{3, 1.5},
                                           KindCase{4, 0.8}, KindCase{-1, 0.8}, KindCase{5, 0.8}, KindCase{1000, 0.8}));

class ParticleEmitterUnknownKinds : public ParticleEmitterCustomTest, public ::testing::WithParamInterface<int> {};

TEST_P(ParticleEmitterUnknownKinds, GiveParticlesThatStandStillAtScaleZero) {
    emitter->StarsBurstEmitter(GetParam(), 4);
    // Half a second is inside the 0.8 s that unknown kinds live, so the particles can still be
    // inspected while active.
    app.RunFor(0.5);
    for (const eng::GameObject* p : emitterObject->children()) {
        EXPECT_TRUE(p->activeSelf());
        EXPECT_EQ(Visual(p)->rect().anchoredPosition(), (eng::Vec2{0.f, 0.f}));
        EXPECT_EQ(Visual(p)->rect().localScale(), (eng::Vec3{0.f, 0.f, 0.f}));
        EXPECT_EQ(p->rect().rotation(), 90.f);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ParticleEmitterUnknownKinds, ::testing::Values(-1, 5, 99));

TEST_F(ParticleEmitterCustomTest, RandomKindsStayWithinTheirRangesAndKindTwoFalls) {
    emitter->StarsBurstEmitter(2, 20);
    for (const eng::GameObject* p : emitterObject->children()) {
        EXPECT_GE(p->rect().rotation(), 0.f);
        EXPECT_LE(p->rect().rotation(), 360.f);
        // Scale 15..30, already shrunk by the first step.
        EXPECT_LE(Visual(p)->rect().localScale().x, 30.f);
        // The bound sits just under 15 because the launch step has already shrunk the particle a
        // little. A particle that started at exactly 15 would fail a check against 15.
        EXPECT_GT(Visual(p)->rect().localScale().x, 14.f);
    }
    // Kind 2 lives for 2.0 s, so its particles are still falling here. The launch step plus 30
    // frames makes 31 steps of 100/30 units, about -103.3, and the tolerance of 1 tells this from
    // the -100 of 30 steps.
    app.RunFor(1.0);
    for (const eng::GameObject* p : emitterObject->children())
        EXPECT_NEAR(p->rect().anchoredPosition().y, -100.0 * (1.0 + 1.0 / 30), 1.f);
}

TEST_F(ParticleEmitterCustomTest, FrameOfAQuarterLifetimeMovesOnceAtTheOldSpeedThenStandsStill) {
    SetFrameTime(4); // 0.25 s: a quarter of kind 0's lifetime
    emitter->StarsBurstEmitter(0, 1);
    const eng::GameObject* visual = Visual(emitterObject->child(0));
    // The launch step alone covers 200 * 0.25 = 50 units. The two frames that follow must leave
    // the position at 50, even though 0.75 s is still short of the full lifetime.
    EXPECT_FLOAT_EQ(visual->rect().anchoredPosition().x, 200.f * 0.25f);
    app.Frames(2);
    EXPECT_FLOAT_EQ(visual->rect().anchoredPosition().x, 200.f * 0.25f);
}

TEST_F(ParticleEmitterCustomTest, RelaunchDuringAFlightGivesEveryParticleItsWholeLifetimeAgain) {
    emitter->PrepareBurstEmitter(5);
    emitter->ActivatePreparedParticles();
    app.RunFor(0.5);
    emitter->ActivatePreparedParticles();
    // One step of 200/30, about 6.7 units, proves that the offset was put back to zero; without
    // that, the half second already flown would still be included.
    EXPECT_FLOAT_EQ(Visual(emitter->preparedParticles[0])->rect().anchoredPosition().x, 200.f / 30);
    // This is 1.2 s after the first launch but only 0.7 s after the second. An end left over from
    // the first flight would have switched the particles off by now, and the further 0.4 s passes
    // the end of the second.
    app.RunFor(0.7); // past the end of the first flight
    EXPECT_EQ(ActiveParticles(), 5);
    app.RunFor(0.4);
    EXPECT_EQ(ActiveParticles(), 0);
}

TEST_F(ParticleEmitterCustomTest, EmitterWithoutATemplateMakesNoParticles) {
    emitter->particleTemplate = nullptr;
    // Both launch paths must accept a missing template as a burst of nothing, including the
    // activation of an empty prepared list.
    emitter->PrepareBurstEmitter(10);
    emitter->ActivatePreparedParticles();
    emitter->StarsBurstEmitter(1, 10);
    app.Frames(3);
    EXPECT_TRUE(emitter->preparedParticles.empty());
    EXPECT_EQ(emitterObject->childCount(), 0);
}

TEST_F(ParticleEmitterCustomTest, TemplateWithoutAChildOrImageFliesItsOwnBody) {
    // With no child to act as the visible part, the body itself has to take the flight, and the
    // missing image must not stop it. The 2.0 s run passes kind 3's 1.5 s lifetime, so reaching
    // the switch-off shows the whole flight was completed.
    emitter->particleTemplate = [](eng::GameObject* parent) { return eng::CreateObject("Dot", parent); };
    emitter->StarsBurstEmitter(3, 2);
    app.RunFor(2.0);
    EXPECT_EQ(ActiveParticles(), 0);
}

} // namespace
