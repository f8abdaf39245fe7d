/*
 * Gives the desktop bridge an object to build when the game asks for the plugin, so registration
 * has to come before that request. Creating the object starts a timer that later messages
 * QuorManager's scene object, and interstitial requests come back through Invoke, where they are
 * counted and logged. The two counters belong to the process rather than to one object, so they
 * run on until ResetCounters.
 */
#include "global/PublisherPluginStandIn.h"

#include "config/Deployment.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MessageChannel.h"
#include "engine/core/Routine.h"
#include "engine/platform/DesktopJavaBridge.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "global/QuorManager.h"

namespace {

int interstitialCount = 0;
int createdCount = 0;

// The plugin's own timer: on the phone the plugin decides on its thread and calls back through the
// message channel; here a kept, invisible object waits in game time (so tests stay on the test
// clock) and then sends the same message.
class ConsentTimer final : public eng::Component {
public:
    void Awake() override { StartRoutine(AskForConsent()); }

private:
    eng::Routine AskForConsent() {
        co_await eng::Seconds(PublisherPluginStandIn::consentDelay);
        eng::MessageChannel::Send(QuorManager::objectName, "ShowGDPRConsent", "desktop stand-in");
        // The object is kept across loads, so it has to remove itself once its one message is
        // sent.
        eng::Destroy(&gameObject());
    }
};

} // namespace

// The creation is counted and logged even without a running engine; only the timer needs one.
// QuorManager creates the plugin in its Awake before it has picked the consent language, so the
// delayed message lets that finish first.
PublisherPluginStandIn::PublisherPluginStandIn() : eng::JavaObject(Deployment::pluginClassName) {
    ++createdCount;
    eng::Log::Info("publisher stand-in: plugin object created (desktop, no advertisements)");
    if (!eng::Engine::HasCurrent()) return;
    auto* timer = eng::CreateObject("PublisherPluginStandIn");
    // A scene load within the delay would otherwise take the timer away, and consent would not be
    // asked.
    timer->KeepAcrossLoads();
    timer->Add<ConsentTimer>();
}

void PublisherPluginStandIn::Register(eng::DesktopJavaBridge& bridge) {
    bridge.RegisterClass(Deployment::pluginClassName,
                         [](const eng::JavaArgs& args) -> std::unique_ptr<eng::JavaObject> {
                             if (!args.empty()) {
                                 eng::Log::Warn("publisher stand-in: the plugin takes no constructor arguments");
                                 return nullptr;
                             }
                             return std::make_unique<PublisherPluginStandIn>();
                         });
    bridge.RegisterStaticMethod(Deployment::pluginClassName, "getLocale",
                                [](const eng::JavaArgs& /*args*/) { return Locale(); });
}

void PublisherPluginStandIn::RegisterWithCurrentBridge() {
    // The pointer form of the cast gives null for any other kind of bridge, and nothing is
    // registered then.
    if (auto* desktop = dynamic_cast<eng::DesktopJavaBridge*>(&eng::JavaBridge::Current())) Register(*desktop);
}

std::string PublisherPluginStandIn::Locale() {
    const std::string country = eng::Platform::SystemCountry();
    return eng::Platform::SystemLanguage() + (country.empty() ? "" : "_" + country);
}

int PublisherPluginStandIn::interstitialRequests() {
    return interstitialCount;
}

int PublisherPluginStandIn::objectsCreated() {
    return createdCount;
}

void PublisherPluginStandIn::ResetCounters() {
    interstitialCount = 0;
    createdCount = 0;
}

bool PublisherPluginStandIn::Invoke(const std::string& method, const eng::JavaArgs& /*args*/) {
    // False marks any other method name as not handled, and leaves the counter alone.
    if (method != "ShowInterstitial") return false;
    ++interstitialCount;
    // Read by the end-to-end tests, which count these lines.
    eng::Log::Info("publisher stand-in: interstitial request " + std::to_string(interstitialCount) +
                   " (no advertisement on desktop)");
    return true;
}
