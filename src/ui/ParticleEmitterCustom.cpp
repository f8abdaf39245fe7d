/*
 * Turns a burst kind and a particle number into a moving, fading object. Bursts start in one of
 * two ways: PrepareBurstEmitter fills a pool of switched-off particles for
 * ActivatePreparedParticles to launch, while StarsBurstEmitter makes its particles on the spot.
 * Both go through SpawnParticle, which asks ParamsFor for the values and starts ParticleRoutine.
 * preparedParticles and preparedFlights_ share positions, so a relaunch can find and stop the
 * flight a pooled particle is still on.
 */
#include "ui/ParticleEmitterCustom.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RectTransform.h"
#include "engine/widgets/Image.h"

namespace {

// A kind writes only what differs from these defaults. Slowdown is on here, so kinds 0 to 4 brake
// without saying so.
struct ParticleParams {
    float lifetime = 0.8f;
    float speed = 0;
    float scale = 0;
    float angle = 90;
    bool shrink = false;
    bool grow = false;
    bool slowdown = true;
    bool gravity = false;
    bool vanish = false;
};

// The random values are drawn in a fixed order per kind, so a seeded run repeats its bursts.
ParticleParams ParamsFor(int type, int i) {
    ParticleParams p;
    switch (type) {
    case 0:
        p.lifetime = 1;
        p.speed = 200;
        p.scale = 70;
        // The direction comes from the particle number, not from chance: 20 particles fill the
        // circle, number 5 flies at 90 degrees, and number 20 reaches 360, the direction of number
        // 0 again.
        p.angle = 18.f * static_cast<float>(i);
        p.vanish = true;
        break;
    case 1:
        p.lifetime = 1;
        p.angle = eng::Random::Range(0.f, 360.f);
        p.speed = eng::Random::Range(120.f, 200.f);
        p.scale = eng::Random::Range(40.f, 120.f);
        p.grow = true;
        p.vanish = true;
        break;
    case 2:
        p.lifetime = 2;
        p.speed = eng::Random::Range(250.f, 500.f);
        p.scale = eng::Random::Range(15.f, 30.f);
        p.angle = eng::Random::Range(0.f, 360.f);
        p.shrink = true;
        p.gravity = true;
        break;
    case 3:
        p.lifetime = 1.5f;
        p.speed = eng::Random::Range(300.f, 400.f);
        p.scale = eng::Random::Range(10.f, 30.f);
        p.angle = eng::Random::Range(0.f, 360.f);
        p.shrink = true;
        p.vanish = true;
        break;
    case 4:
        p.lifetime = 0.8f;
        p.speed = eng::Random::Range(300.f, 800.f);
        p.scale = eng::Random::Range(20.f, 60.f);
        p.angle = eng::Random::Range(0.f, 360.f);
        p.shrink = true;
        break;
    default:
        // An unknown kind still switches its particle off after the default lifetime, motionless.
        p.slowdown = false;
        break;
    }
    return p;
}

} // namespace

void ParticleEmitterCustom::Awake() {
    index = gameObject().siblingIndex();
}

eng::GameObject* ParticleEmitterCustom::CreateParticle() {
    if (!particleTemplate) {
        eng::Log::Warn("particles: '" + gameObject().name() + "' has no particle template");
        return nullptr;
    }
    eng::GameObject* particle = eng::Instantiate(particleTemplate, &gameObject());
    if (!particle) return nullptr;
    particle->rect().SetAnchoredPosition({0, 0});
    particle->rect().SetRotation(0);
    return particle;
}

ParticleEmitterCustom* ParticleEmitterCustom::PrepareBurstEmitter(int particlePerBurst) {
    for (int k = 0; k < particlePerBurst; ++k) {
        eng::GameObject* particle = CreateParticle();
        // A creation that fails ends the loop; the particles made before it stay in the pool.
        // Repeated calls add to the pool.
        if (!particle) break;
        particle->SetActive(false);
        preparedParticles.push_back(particle);
    }
    preparedFlights_.resize(preparedParticles.size());
    return this;
}

void ParticleEmitterCustom::ActivatePreparedParticles() {
    const int c = static_cast<int>(preparedParticles.size());
    // The list is public and may have grown since PrepareBurstEmitter, so the handles are brought
    // to its length before they are indexed.
    preparedFlights_.resize(preparedParticles.size());
    for (int k = 0; k < c; ++k) {
        // A relaunch during a flight would leave the old routine to switch the particle off early.
        StopRoutine(preparedFlights_[static_cast<size_t>(k)]);
        SpawnParticle(type, true, preparedParticles[static_cast<size_t>(k)], k);
    }
}

void ParticleEmitterCustom::StarsBurstEmitter(int burstType, int particlePerBurst) {
    for (int k = 0; k < particlePerBurst; ++k)
        SpawnParticle(burstType, false, nullptr, 0);
}

// For a prepared particle i has two uses: ParamsFor may derive the direction from it, and it names
// the slot where the flight's handle is kept.
void ParticleEmitterCustom::SpawnParticle(int burstType, bool prepared, eng::GameObject* preparedParticle, int i) {
    const ParticleParams p = ParamsFor(burstType, i);
    eng::GameObject* particle = nullptr;
    if (prepared) {
        particle = preparedParticle;
        if (particle) particle->SetActive(true);
    } else {
        particle = CreateParticle();
    }
    if (!particle || particle->destroyed()) return;
    const eng::RoutineHandle flight = StartRoutine(ParticleRoutine(
        particle, p.lifetime, p.speed, p.scale, p.angle, {0, 0}, p.shrink, p.grow, p.slowdown, p.gravity, p.vanish));
    // The handle is stored only if slot i really holds this particle. A caller passing another
    // number for its direction would otherwise overwrite the handle of a different particle's
    // flight.
    if (prepared && i >= 0 && static_cast<size_t>(i) < preparedFlights_.size() &&
        preparedParticles[static_cast<size_t>(i)] == particle)
        preparedFlights_[static_cast<size_t>(i)] = flight;
}

// Two nested rects share the motion. The outer one is turned to the angle and moved by gravity;
// the inner one moves along its own x axis, which the outer rotation points in the flight
// direction. The fall therefore stays straight down whatever the angle.
eng::Routine ParticleEmitterCustom::ParticleRoutine(eng::GameObject* particle, float lifetime, float speed, float scale,
                                                    float angle, eng::Vec2 decalage, bool shrink, bool grow,
                                                    bool slowdown, bool gravity, bool vanish) {
    eng::RectTransform& rect = particle->rect();
    rect.SetAnchoredPosition({0, 0});
    rect.SetRotation(angle);
    particle->SetSiblingIndex(index);
    eng::Vec2 pos = rect.anchoredPosition();

    // The visible part is the first child; a template without one flies its own body instead.
    eng::RectTransform& rectParticle = particle->childCount() > 0 ? particle->child(0)->rect() : rect;
    // Written at the start because a pooled particle still has the scale its last flight ended
    // with, 0 after a shrink.
    rectParticle.SetLocalScale({scale, scale, 0});
    rectParticle.SetAnchoredPosition(decalage);
    eng::Vec2 posParticle = rectParticle.anchoredPosition();

    eng::Image* image = particle->GetInChildren<eng::Image>();
    eng::Color particleColor = (image ? image->color() : eng::Color{}).WithAlpha(1.f);

    float t = 0;
    // Change per second that uses up the whole amount over the lifetime: scale 30 over 2 s shrinks
    // by 15 a second.
    const float sizeSpeed = lifetime > 0 ? scale / lifetime : 0.f;
    const float vanishSpeed = lifetime > 0 ? 1.f / lifetime : 0.f;

    // Objects go at the end of the frame they are destroyed in; a particle destroyed on its own
    // (its emitter would have stopped this routine) ends the flight before its memory goes.
    while (!particle->destroyed()) {
        // Tested before the step, so a lifetime of 0 ends here and the division by lifetime
        // further down is not reached.
        if (t >= lifetime) {
            particle->SetActive(false);
            co_return;
        }
        const float dt = eng::Time::deltaTime();
        t += dt;
        posParticle = posParticle + eng::Vec2{speed * dt, 0};
        // Takes off a share of the remaining speed: with lifetime 1 and a 0.02 s frame it is 8
        // percent, so 200 becomes 184. The clamp makes a very long frame stop the particle instead
        // of reversing it.
        if (slowdown) speed += (0 - speed) * std::clamp(4.f / lifetime * dt, 0.f, 1.f);
        rectParticle.SetAnchoredPosition(posParticle);
        if (shrink) {
            // Held at 0: the last step may pass the lifetime, and a negative scale would mirror it.
            scale = std::max(0.f, scale - sizeSpeed * dt);
            rectParticle.SetLocalScale({scale, scale, 0});
        }
        if (grow) {
            // Twice the shrink rate, so the scale ends near three times its start: 40 over 1 s
            // gains 80 and reaches about 120.
            scale += 2 * sizeSpeed * dt;
            rectParticle.SetLocalScale({scale, scale, 0});
        }
        if (gravity) {
            // A steady fall of 100 units a second, not an accelerating one.
            pos = pos + eng::Vec2{0, -100 * dt};
            rect.SetAnchoredPosition(pos);
        }
        if (vanish && image) {
            particleColor.a = std::max(0.f, particleColor.a - vanishSpeed * dt);
            image->SetColor(particleColor);
        }
        co_await eng::NextFrame();
    }
}
