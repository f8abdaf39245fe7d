#pragma once
// Particle bursts made of ordinary user-interface objects. Each particle is a copy of a template,
// flown by its own routine on this component: out along its direction with slowdown, optionally
// falling, shrinking or growing and fading, then switched off (never destroyed).
//
// The particle template needs a child (its first one is the visible part that flies out and is
// scaled) and an image on itself or below it (the first one fades). Kinds 0..4 are defined; any
// other kind gives particles that stand still at scale 0 and switch off after 0.8 s.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

class ParticleEmitterCustom : public eng::Component {
public:
    // Builds one particle (set by the scene).
    eng::Template particleTemplate;
    // Burst kind used by ActivatePreparedParticles (set by the scene).
    int type = 0;
    // Particles made in advance, in creation order; the list never shrinks.
    std::vector<eng::GameObject*> preparedParticles;
    // The emitter's own position among its parent's children, recorded when it first wakes.
    int index = 0;

    void Awake() override;

    // Creates particlePerBurst inactive particles for a later burst; returns this emitter.
    ParticleEmitterCustom* PrepareBurstEmitter(int particlePerBurst);
    // Launches every prepared particle with the emitter's type; a second call relaunches them.
    void ActivatePreparedParticles();
    // Creates and launches particlePerBurst new particles of the given kind.
    void StarsBurstEmitter(int type, int particlePerBurst);
    // Chooses the parameters for kind type and particle number i, then starts the particle's routine.
    void SpawnParticle(int type, bool prepared, eng::GameObject* preparedParticle, int i);
    // The per-particle routine: set-up at once, then one step per frame until lifetime has run out.
    eng::Routine ParticleRoutine(eng::GameObject* particle, float lifetime, float speed, float scale, float angle,
                                 eng::Vec2 decalage, bool shrink, bool grow, bool slowdown, bool gravity, bool vanish);

private:
    // A copy of the template under this object, at the origin and unrotated; nullptr without one.
    eng::GameObject* CreateParticle();

    // Routine of each prepared particle's current flight, by position in preparedParticles.
    std::vector<eng::RoutineHandle> preparedFlights_;
};
