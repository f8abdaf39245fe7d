#pragma once
// A small scene with the publisher services as the board scene holds them: the ad front, then the
// bridge with the real consent dialog template, on the desktop bridge with the plugin stand-in.

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/MessageChannel.h"
#include "engine/platform/DesktopJavaBridge.h"
#include "engine/platform/DesktopUsageStats.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/UsageStats.h"
#include "global/AdManager.h"
#include "global/PublisherPluginStandIn.h"
#include "global/QuorManager.h"
#include "scene/ConsentDialog.h"
#include "support/TestEngine.h"

namespace test {

// The publisher's process-wide services as at process start: no bridge objects, the stand-in
// registered with fresh counters, no message waiting.
inline void ResetPublisherServices() {
    eng::MessageChannel::Clear();
    eng::JavaBridge::Install(nullptr);
    PublisherPluginStandIn::RegisterWithCurrentBridge();
    PublisherPluginStandIn::ResetCounters();
}

inline void BuildPublisherScene(bool withBridge = true) {
    eng::CreateObject("AdManager")->Add<AdManager>();
    if (!withBridge) return;
    auto& q = eng::CreateObject(QuorManager::objectName)->Add<QuorManager>();
    q.GDPRcanvasTemplate = BuildConsentDialog;
}

// Fresh process-wide services for every test: stand-in counters, bridge, statistics, channel.
class PublisherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPublisherServices();
        auto usage = std::make_unique<eng::DesktopUsageStats>();
        stats = usage.get();
        eng::UsageStats::Install(std::move(usage));
    }
    void TearDown() override {
        eng::MessageChannel::Clear();
        eng::JavaBridge::Install(nullptr);
        eng::UsageStats::Install(nullptr);
    }

    // Starts an engine (in memory unless dataDir is given) on the publisher scene.
    std::unique_ptr<TestEngine> StartGame(std::string dataDir = "-", bool withBridge = true) {
        auto t = std::make_unique<TestEngine>(HeadlessConfig(std::move(dataDir)));
        t->Load([withBridge] { BuildPublisherScene(withBridge); }, "Publisher");
        return t;
    }

    eng::DesktopUsageStats* stats = nullptr;
};

} // namespace test
