#pragma once
// The publisher plugin as the desktop sees it: a C++ stand-in for the plugin's Java class,
// registered with the desktop bridge under Deployment::pluginClassName. It takes the calls the
// game makes (creation, the static getLocale, "ShowInterstitial"), shows no advertisement, and,
// as the real plugin does, asks for consent about a second after it is created.

#include <string>

#include "engine/platform/JavaObject.h"

namespace eng {
class DesktopJavaBridge;
}

class PublisherPluginStandIn final : public eng::JavaObject {
public:
    // Seconds of game time between creation and the consent request: before the first start's
    // welcome card (0.5 s), so the player answers the consent first.
    static constexpr float consentDelay = 0.3f;

    PublisherPluginStandIn();
    ~PublisherPluginStandIn() override = default;

    // Registers the class and its static getLocale with bridge (again: replaces, harmless).
    static void Register(eng::DesktopJavaBridge& bridge);
    // Registers with the bridge in use when it is the desktop one; a phone bridge is left alone.
    static void RegisterWithCurrentBridge();

    // The system locale as the plugin reports it ("el_GR", or "en" when the country is unknown).
    [[nodiscard]] static std::string Locale();
    // Interstitial requests received by every stand-in of this process.
    [[nodiscard]] static int interstitialRequests();
    // Stand-in objects created in this process.
    [[nodiscard]] static int objectsCreated();
    // Back to zero (tests).
    static void ResetCounters();

protected:
    bool Invoke(const std::string& method, const eng::JavaArgs& args) override;
};
