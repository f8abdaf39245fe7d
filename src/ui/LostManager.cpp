#include "ui/LostManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Catalog.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Text.h"
#include "rules/BoardType.h"
#include "static/StaticData.h"
#include "ui/MenuManager.h"
#include "ui/ParticleEmitterCustom.h"
#include "ui/ShareScreenshot.h"

void LostManager::Initialize(float scale) {
    if (LostBody) LostBody->rect().SetLocalScale({scale, scale, 1});
    if (!ParticleEmitter) return;
    if (auto* emitter = ParticleEmitter->Get<ParticleEmitterCustom>()) {
        // Made now, while the scene is built, so the burst itself creates nothing.
        if (emitter->preparedParticles.empty()) emitter->PrepareBurstEmitter(particlesPerBurst);
    }
    for (eng::GameObject* child : ParticleEmitter->children())
        child->rect().SetLocalScale({scale, scale, 1});
}

void LostManager::UpdateScore(bool best) {
    if (scoreText2) scoreText2->SetText(eng::Number(StaticData::state.currentScore));
    if (titleText) titleText->SetText(eng::Tr(end_message[best ? 1 : 0]));
    if (scoreText1) scoreText1->SetText(best ? eng::Tr("New Best Score") : eng::Tr("Score"));
}

void LostManager::Activate(bool best) {
    UpdateScore(best);
}

eng::Routine LostManager::DoBestScoreAnimation() {
    co_await eng::Seconds(0.1f);
    if (mm) mm->PlaySound("best", 0.6f);
    const float d = popDuration;
    float t = 0;
    while (t <= d) {
        const float s = ac.Evaluate(t / d) + 1;
        if (Score) Score->rect().SetLocalScale({s, s, s});
        t += eng::Time::deltaTime();
        co_await eng::EndOfFrame();
    }
    if (Score) Score->rect().SetLocalScale({1, 1, 1});
    if (!ParticleEmitter) co_return;
    ParticleEmitter->SetActive(true);
    // The player may already have left the screen: a burst on a hidden emitter could not fly and
    // would leave its particles standing where they were switched on.
    if (!ParticleEmitter->activeInHierarchy()) co_return;
    if (auto* emitter = ParticleEmitter->Get<ParticleEmitterCustom>()) emitter->ActivatePreparedParticles();
}

void LostManager::ShareScore() {
    if (isSharing) return;
    if (mm) mm->PlaySound("pop", 1.f);
    isSharing = true;
    // A fade-in still running would carry on from its own copy of the opacity and show the
    // screen again, opaque and deaf, while the picture is taken.
    if (mm) mm->StopLostScreenFade();
    if (auto* group = gameObject().Get<eng::CanvasGroup>()) {
        group->SetAlpha(0);
        group->SetInteractable(false);
    }
    if (auto* share = gameObject().Get<ShareScreenshot>()) {
        share->shareScreenshot();
        return;
    }
    // Without a share service there is nobody to hand the screen back: do it now, so the
    // game-over screen never stays invisible.
    eng::Log::Warn("lost screen: no share service on '" + gameObject().name() + "'");
    EndOfShareScore();
}

void LostManager::EndOfShareScore() {
    if (auto* group = gameObject().Get<eng::CanvasGroup>()) {
        group->SetAlpha(1);
        group->SetInteractable(true);
    }
    isSharing = false;
}

void LostManager::GoBackToPreviousMove() {
    if (const auto t = BoardType::FromIndex(StaticData::state.boardType))
        StaticData::state.savedBoards[static_cast<size_t>(t->Index())] = StaticData::state.takeBackBoard;
    if (mm) mm->LoadBoard(true);
}

void LostManager::GoToStart() {
    if (!mm) return;
    mm->PlaySound("pop", 1.f);
    mm->OpenStartScreen(ScreenFlow::From::Lost);
}
