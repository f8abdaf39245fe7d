/*
 * Keeps at most one OnlineService current and polls it. Awake and SetServer both go through
 * StartService, which stops and shelves the service in use before it checks the new URL and builds
 * the next one. Update polls the current service alone, so answers that reach a shelved one stay
 * unread.
 */
#include "global/OnlineLink.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "global/OnlineService.h"
#include "static/SaveManager.h"
#include "static/StaticData.h"

OnlineLink::OnlineLink() = default;

OnlineLink::~OnlineLink() {
    if (instance == this) instance = nullptr;
}

void OnlineLink::Awake() {
    if (instance && instance != this && !instance->gameObject().destroyed()) {
        eng::Destroy(&gameObject());
        return;
    }
    instance = this;
    gameObject().KeepAcrossLoads();
    const std::string& forced = StaticData::state.onlineServer;
    StartService(!forced.empty() ? forced : SaveManager::OnlineServer());
}

void OnlineLink::Update() {
    if (service_) service_->Poll();
}

void OnlineLink::StartService(const std::string& url) {
    if (service_) {
        service_->Stop();
        retired_.push_back(std::move(service_));
    }
    if (url.empty()) return;
    if (!eng::HttpClient::IsServiceUrl(url)) {
        eng::Log::Warn("online: \"" + url + "\" is not a service address (http://host:port); staying offline");
        return;
    }
    service_ = std::make_unique<OnlineService>(url);
    OnlineService::instance = service_.get();
    eng::Log::Info("online: leaderboard at " + url);
}

bool OnlineLink::SetServer(const std::string& url) {
    // A refused URL returns before anything is saved or stopped, so the service in use runs on.
    if (!url.empty() && !eng::HttpClient::IsServiceUrl(url)) return false;
    SaveManager::SaveOnlineServer(url);
    StartService(url);
    return true;
}

std::string OnlineLink::Server() const {
    return service_ ? service_->Url() : std::string{};
}
