#include "global/AdManager.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "global/QuorManager.h"

namespace {

void Forward(const char* kind) {
    // With no bridge there is nobody to ask; the game goes on as after any request.
    if (!QuorManager::instance) {
        eng::Log::Warn(std::string("ads: no publisher bridge, ") + kind + " interstitial request dropped");
        return;
    }
    QuorManager::instance->ShowInterstitial();
}

} // namespace

AdManager::~AdManager() {
    if (instance == this) instance = nullptr;
}

void AdManager::Awake() {
    if (instance && instance != this) {
        eng::Destroy(&gameObject());
        return;
    }
    instance = this;
    gameObject().KeepAcrossLoads();
}

void AdManager::ShowStartInterstitial() {
    Forward("start");
}

void AdManager::ShowEndGameInterstitial(bool /*capping*/) {
    Forward("end-of-game");
}
