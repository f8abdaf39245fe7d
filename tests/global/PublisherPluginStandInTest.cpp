#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/platform/Platform.h"

#include "config/Deployment.h"
#include "engine/platform/DesktopJavaBridge.h"
#include "global/PublisherTestScene.h"

namespace {

class PluginStandIn : public test::PublisherTest {};

TEST_F(PluginStandIn, TakesThePluginCallsAndCountsInterstitials) {
    test::TestEngine game;
    eng::JavaBridge& bridge = eng::JavaBridge::Current();
    auto plugin = bridge.NewObject(Deployment::pluginClassName);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(bridge.CallStaticString(Deployment::pluginClassName, "getLocale"), PublisherPluginStandIn::Locale());
    plugin->Call("ShowInterstitial");
    plugin->Call("ShowInterstitial");
    EXPECT_EQ(PublisherPluginStandIn::interstitialRequests(), 2);
    // A call the plugin does not have is logged by the bridge and changes nothing.
    plugin->Call("ShowRewardedVideo");
    EXPECT_EQ(PublisherPluginStandIn::interstitialRequests(), 2);
    // The plugin's constructor takes no arguments.
    EXPECT_EQ(bridge.NewObject(Deployment::pluginClassName, {std::string("x")}), nullptr);
}

// Stands where the bridge would be and keeps what the plugin sends it.
class Receiver : public eng::Component {
public:
    void OnMessage(const std::string& method, const std::string& /*text*/) override { methods.push_back(method); }
    std::vector<std::string> methods;
};

TEST_F(PluginStandIn, SendsShowGDPRConsentToTheBridgeObjectSoonAfterStart) {
    test::TestEngine game;
    Receiver* receiver = nullptr;
    game.Load([&receiver] { receiver = &eng::CreateObject(QuorManager::objectName)->Add<Receiver>(); });
    auto plugin = eng::JavaBridge::Current().NewObject(Deployment::pluginClassName);
    game.RunFor(static_cast<double>(PublisherPluginStandIn::consentDelay) - 0.1);
    EXPECT_TRUE(receiver->methods.empty());
    game.RunFor(0.2);
    EXPECT_EQ(receiver->methods, std::vector<std::string>{"ShowGDPRConsent"});
    // Once per plugin object, and its timer leaves nothing behind.
    game.RunFor(3.0);
    EXPECT_EQ(receiver->methods.size(), 1u);
    EXPECT_EQ(eng::Find("PublisherPluginStandIn"), nullptr);
}

TEST(PluginLocale, JoinsLanguageAndCountry) {
    const std::string locale = PublisherPluginStandIn::Locale();
    ASSERT_FALSE(locale.empty());
    EXPECT_EQ(locale.rfind(eng::Platform::SystemLanguage(), 0), 0u) << locale;
}

} // namespace
