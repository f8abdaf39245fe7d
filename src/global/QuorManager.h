#pragma once
// The bridge to the publisher's plugin: records the install date, creates the plugin object,
// picks the consent language, shows the consent dialog when the plugin asks for it, and forwards
// interstitial requests. One instance lives for the whole process; later copies remove themselves.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/platform/JavaObject.h"
#include "global/ConsentTexts.h"

class QuorManager : public eng::Component {
public:
    // Name of the scene object carrying the bridge: the plugin addresses its messages to it.
    static constexpr const char* objectName = "QuorManager";

    static inline QuorManager* instance = nullptr;

    bool firstOpenEver = false;
    eng::Template GDPRcanvasTemplate;
    eng::GameObject* GDPRcanvas = nullptr;
    ConsentDictionary welcome = ConsentTexts::Welcome();
    ConsentDictionary tocontinueplaying = ConsentTexts::ToContinuePlaying();
    ConsentDictionary accept = ConsentTexts::Accept();
    ConsentDictionary termsofservice = ConsentTexts::TermsOfService();
    ConsentDictionary privacypolicy = ConsentTexts::PrivacyPolicy();
    std::string GDPR_language = "EN";
    std::unique_ptr<eng::JavaObject> quorManager;

    QuorManager() = default;
    ~QuorManager() override;

    // Keep-first single instance; install date, plugin object, locale call and consent language.
    void Awake() override;
    // Starts the usage-statistics service.
    void Start() override;
    // Plugin messages: "ShowGDPRConsent" opens the consent dialog.
    void OnMessage(const std::string& method, const std::string& text) override;

    // Stores today's UTC date under "install_date" on the first start ever.
    void SetInstallDate();
    // Creates the plugin object through the Java object bridge.
    void InitializeQuorPlugin();
    // Chooses GDPR_language from the system language.
    void SetGDPRLanguage();
    // Builds the consent dialog in the consent language, unless consent is already stored.
    void ShowGDPRConsent(const std::string& plugindata);
    // Opens the publisher's terms of service.
    void VisitEula();
    // Opens the publisher's privacy policy.
    void VisitPrivacyPolicy();
    // Removes the dialog and stores the consent for good.
    void AcceptGDPRConsent();
    // Asks the plugin for an interstitial; it decides whether one is shown.
    void ShowInterstitial();

    // The consent language code for a lower-case ISO 639 system language ("el" gives "GR").
    [[nodiscard]] static std::string GDPRLanguageFor(const std::string& systemLanguage);
    // True for the codes whose texts use the built-in font ("GR", "BG", "RO").
    [[nodiscard]] static bool UsesBuiltinFont(const std::string& code);
    // Whether the consent dialog is on screen now.
    [[nodiscard]] bool ConsentDialogShown() const;

private:
    // Name the dialog was built with; the dialog is gone once no active object of it is that one.
    std::string dialogName_;
};
