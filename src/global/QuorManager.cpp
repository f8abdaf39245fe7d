#include "global/QuorManager.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "config/Deployment.h"
#include "engine/core/Log.h"
#include "engine/platform/Font.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Platform.h"
#include "engine/platform/UsageStats.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "static/LanguageChoice.h"
#include "static/SaveManager.h"

namespace {

struct LanguageCode {
    std::string_view systemLanguage; // ISO 639-1, as the platform reports it
    std::string_view code;           // the publisher's code
};

// In the publisher's order: French, German, Spanish, Italian, Dutch, Portuguese, Polish, Greek,
// Hungarian, Bulgarian, Romanian, Czech, Serbo-Croatian. A device reports Serbo-Croatian as "sh" or
// as one of its standard forms (Croatian, Serbian, Bosnian); all get the "CR" texts.
constexpr std::array<LanguageCode, 16> languageCodes{{
    {"fr", "FR"},
    {"de", "DE"},
    {"es", "ES"},
    {"it", "IT"},
    {"nl", "NL"},
    {"pt", "PT"},
    {"pl", "PL"},
    {"el", "GR"},
    {"hu", "HU"},
    {"bg", "BG"},
    {"ro", "RO"},
    {"cs", "CZ"},
    {"sh", "CR"},
    {"hr", "CR"},
    {"sr", "CR"},
    {"bs", "CR"},
}};

const std::string& Lookup(const ConsentDictionary& d, const std::string& code) {
    static const std::string none;
    if (const auto it = d.find(code); it != d.end()) return it->second;
    if (const auto en = d.find("EN"); en != d.end()) return en->second;
    return none;
}

} // namespace

QuorManager::~QuorManager() {
    if (instance == this) instance = nullptr;
}

void QuorManager::Awake() {
    if (instance && instance != this) {
        eng::Destroy(&gameObject());
        return;
    }
    instance = this;
    SetInstallDate();
    InitializeQuorPlugin();
    // The answer is not used: the call is there because the plugin expects it right after creation.
    if (quorManager) (void)eng::JavaBridge::Current().CallStaticString(Deployment::pluginClassName, "getLocale");
    SetGDPRLanguage();
    gameObject().KeepAcrossLoads();
}

void QuorManager::Start() {
    if (instance != this) return;
    eng::UsageStats::Current().Initialize();
}

void QuorManager::OnMessage(const std::string& method, const std::string& text) {
    if (method == "ShowGDPRConsent")
        ShowGDPRConsent(text);
    else
        eng::Log::Warn("publisher: the bridge has no method \"" + method + "\"; message ignored");
}

void QuorManager::SetInstallDate() {
    firstOpenEver = false;
    const std::string today = eng::Platform::UtcDateText();
    firstOpenEver = SaveManager::SaveInstallDate(today);
}

void QuorManager::InitializeQuorPlugin() {
    quorManager = eng::JavaBridge::Current().NewObject(Deployment::pluginClassName);
    if (!quorManager)
        eng::Log::Warn(std::string("publisher: no plugin object of ") + Deployment::pluginClassName +
                       "; interstitial requests will be dropped");
}

void QuorManager::SetGDPRLanguage() {
    // The language the game speaks: the player's choice once made, else the system's as always.
    GDPR_language = GDPRLanguageFor(LanguageChoice::Resolve());
}

std::string QuorManager::GDPRLanguageFor(const std::string& systemLanguage) {
    for (const auto& entry : languageCodes)
        if (entry.systemLanguage == systemLanguage) return std::string(entry.code);
    return "EN";
}

bool QuorManager::UsesBuiltinFont(const std::string& code) {
    return code == "GR" || code == "BG" || code == "RO";
}

bool QuorManager::ConsentDialogShown() const {
    // Compared by address only: after a scene load the old dialog's memory is gone, so it must
    // not be read through GDPRcanvas.
    return GDPRcanvas && !dialogName_.empty() && eng::Find(dialogName_) == GDPRcanvas;
}

void QuorManager::ShowGDPRConsent(const std::string& /*plugindata*/) {
    if (SaveManager::ConsentGiven()) return;
    // A plugin that asks again while the dialog is up gets the same dialog, not a second one whose
    // accept button would remove the first.
    if (ConsentDialogShown()) return;
    GDPRcanvas = nullptr;
    if (!GDPRcanvasTemplate) {
        eng::Log::Warn("publisher: no consent dialog template in this scene; consent not asked");
        return;
    }
    GDPRcanvas = eng::Instantiate(GDPRcanvasTemplate, nullptr);
    if (!GDPRcanvas) return;
    dialogName_ = GDPRcanvas->name();

    std::vector<eng::Text*> texts;
    GDPRcanvas->CollectInChildren(texts, true);
    const std::array<const ConsentDictionary*, 5> order{&welcome, &tocontinueplaying, &termsofservice, &privacypolicy,
                                                        &accept};
    if (texts.size() < order.size())
        eng::Log::Warn("publisher: the consent dialog template has " + std::to_string(texts.size()) +
                       " texts, 5 expected");
    const bool builtin = UsesBuiltinFont(GDPR_language);
    for (size_t i = 0; i < order.size() && i < texts.size(); ++i) {
        texts[i]->SetText(Lookup(*order[i], GDPR_language));
        if (builtin) texts[i]->SetFont(eng::FontByName("Arial.ttf"));
    }

    std::vector<eng::Button*> buttons;
    GDPRcanvas->CollectInChildren(buttons, true);
    if (buttons.size() < 3) {
        eng::Log::Warn("publisher: the consent dialog template has " + std::to_string(buttons.size()) +
                       " buttons, 3 expected");
        return;
    }
    buttons[0]->OnClick([this] { VisitEula(); });
    buttons[1]->OnClick([this] { VisitPrivacyPolicy(); });
    buttons[2]->OnClick([this] { AcceptGDPRConsent(); });
}

void QuorManager::VisitEula() {
    eng::Platform::OpenURL(Deployment::eulaUrl);
}

void QuorManager::VisitPrivacyPolicy() {
    eng::Platform::OpenURL(Deployment::privacyPolicyUrl);
}

void QuorManager::AcceptGDPRConsent() {
    if (ConsentDialogShown()) eng::Destroy(GDPRcanvas);
    GDPRcanvas = nullptr;
    SaveManager::SaveConsent();
}

void QuorManager::ShowInterstitial() {
    if (!quorManager) {
        eng::Log::Warn("publisher: no plugin object, interstitial request dropped");
        return;
    }
    quorManager->Call("ShowInterstitial");
}
