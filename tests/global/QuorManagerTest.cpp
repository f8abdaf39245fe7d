#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "config/Deployment.h"
#include "engine/platform/Font.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "global/PublisherTestScene.h"
#include "support/RunTesk.h"
#include "support/ScopedEnv.h"

namespace {

class Bridge : public test::PublisherTest {};

// Gives an empty list when no dialog is up, so callers check the size before they index. The
// pointers belong to the dialog and must not be used once it is destroyed.
std::vector<eng::Text*> DialogTexts() {
    std::vector<eng::Text*> texts;
    if (auto* d = eng::Find("ConsentDialog")) d->CollectInChildren(texts, true);
    return texts;
}

TEST(BridgeTexts, ChoosesTheConsentLanguageFromTheSystemLanguage) {
    // Upper-casing the system language would not do: el gives GR, cs gives CZ, and both sh and hr
    // give CR. Languages without a dictionary, such as ru and ja, fall back to EN.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"en", "EN"}, {"ru", "EN"}, {"ja", "EN"}, {"", "EN"},   {"fr", "FR"}, {"de", "DE"},
        {"es", "ES"}, {"it", "IT"}, {"nl", "NL"}, {"pt", "PT"}, {"pl", "PL"}, {"el", "GR"},
        {"hu", "HU"}, {"bg", "BG"}, {"ro", "RO"}, {"cs", "CZ"}, {"sh", "CR"}, {"hr", "CR"},
    };
    for (const auto& [system, code] : cases)
        EXPECT_EQ(QuorManager::GDPRLanguageFor(system), code) << system;
}

TEST(BridgeTexts, DictionariesHoldTheSameFourteenCodes) {
    const QuorManager q;
    const std::vector<std::string> codes{"BG", "CR", "CZ", "DE", "EN", "ES", "FR",
                                         "GR", "HU", "IT", "NL", "PL", "PT", "RO"};
    for (const ConsentDictionary* d :
         {&q.welcome, &q.tocontinueplaying, &q.accept, &q.termsofservice, &q.privacypolicy}) {
        // The keys are compared by position, so the expected list has to stand in the order the
        // dictionaries iterate, which is alphabetical.
        std::vector<std::string> keys;
        for (const auto& [k, v] : *d)
            keys.push_back(k);
        EXPECT_EQ(keys, codes);
    }
    // The publisher's bodies: only the Spanish and Portuguese ones end with a full stop.
    for (const auto& [code, body] : q.tocontinueplaying)
        EXPECT_EQ(body.back() == '.', code == "ES" || code == "PT") << code;
    EXPECT_EQ(q.tocontinueplaying.at("EN"), "To continue playing, you need to confirm that you agree to our Terms of "
                                            "Service and have read our Privacy Policy");
}

// One game serves all the languages: each pass sets GDPR_language, asks for a dialog, reads its
// texts and destroys it again. The body text is left out of the table and taken from the
// dictionary instead.
TEST_F(Bridge, ConsentDialogShowsTheFiveTextsOfEachLanguageWithItsFont) {
    struct Case {
        std::string code, title, terms, privacy, accept;
    };
    const std::vector<Case> cases{
        {"EN", "Welcome!", "Terms of Service", "Privacy Policy", "Accept"},
        {"FR", "Bienvenue!", "Conditions d'utilisation", "Politique de confidentialité", "Accepter"},
        {"DE", "Herzlich willkommen!", "Nutzungsbedingungen", "Datenschutz-Bestimmungen", "Akzeptieren"},
        {"ES", "¡Bienvenido!", "Términos de servicio", "Política de privacidad", "Aceptar"},
        {"IT", "Benvenuto!", "Termini di servizio", "Politica sulla riservatezza", "Accetta"},
        {"NL", "Welkom!", "Servicevoorwaarden", "Privacybeleid", "Accepteren"},
        {"PT", "Bem vinda!", "Termos de serviço", "Política de Privacidade", "Aceitar"},
        {"PL", "Witamy!", "Warunki usługi", "Polityka prywatności", "Akceptuj"},
        {"GR", "Καλώς ορίσατε!", "Όροι χρήσης", "Πολιτική Απορρήτου", "Αποδοχή"},
        {"HU", "Üdvözöljük!", "Szolgáltatás feltételei", "Adatvédelmi irányelvek", "Elfogadás"},
        {"BG", "Добре дошли!", "Условия за ползване", "Правила за поверителност", "Приемане"},
        {"RO", "Bine ati venit!", "Termenii serviciului", "Politica de confidentialitate", "Acceptați"},
        {"CZ", "Vítejte!", "Smluvní podmínky", "Zásady ochrany osobních údajů", "Přijmout"},
        {"CR", "Dobrodošli!", "Uvjeti pružanja usluge", "Pravila o privatnosti", "Prihvati"},
    };
    auto game = StartGame();
    QuorManager* q = QuorManager::instance;
    ASSERT_NE(q, nullptr);
    // The plugin's own request comes first and is set aside, so it cannot land inside the loop.
    game->RunFor(static_cast<double>(PublisherPluginStandIn::consentDelay) + 0.1);
    // Destroyed, not accepted: accepting would store the consent, and the requests below would
    // then build nothing.
    if (q->ConsentDialogShown()) eng::Destroy(q->GDPRcanvas);
    // Lets the destroyed dialog go before the next request, since a request made while one is
    // still up builds no new dialog.
    game->Frames(1);

    // The template's own fonts, for the codes that keep them.
    q->ShowGDPRConsent("");
    // Held by value, so the fonts outlast the dialog they were read from.
    std::vector<eng::Font> templateFonts;
    for (auto* t : DialogTexts())
        templateFonts.push_back(t->font());
    eng::Destroy(q->GDPRcanvas);
    game->Frames(1);
    ASSERT_EQ(templateFonts.size(), 5u);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // This field picks the language. The string handed to ShowGDPRConsent has no say in it,
        // which the odd argument below shows.
        q->GDPR_language = c.code;
        q->ShowGDPRConsent("ignored");
        const auto texts = DialogTexts();
        // The checks below read fixed positions (title, body, terms, privacy, accept), so a wrong
        // count has to end the test here.
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(texts[0]->text(), c.title);
        EXPECT_EQ(texts[1]->text(), q->tocontinueplaying.at(c.code));
        EXPECT_EQ(texts[2]->text(), c.terms);
        EXPECT_EQ(texts[3]->text(), c.privacy);
        EXPECT_EQ(texts[4]->text(), c.accept);
        // These three codes put the built-in font on all five texts. The other eleven keep the
        // template's fonts, compared text by text because the five need not share one.
        const bool builtin = c.code == "GR" || c.code == "BG" || c.code == "RO";
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i]->font(), builtin ? eng::Font::BuiltinRegular : templateFonts[i]) << i;
        eng::Destroy(q->GDPRcanvas);
        game->Frames(1);
    }
}

TEST_F(Bridge, PluginAsksForConsentBeforeTheWelcomeAndTheDialogTakesTheButtons) {
    auto game = StartGame();
    // Stops 0.1 s short of the delay. The 0.2 s run after it ends 0.1 s past the delay, so the
    // dialog has to appear inside that window.
    game->RunFor(static_cast<double>(PublisherPluginStandIn::consentDelay) - 0.1);
    EXPECT_EQ(eng::Find("ConsentDialog"), nullptr);
    game->RunFor(0.2);
    ASSERT_NE(eng::Find("ConsentDialog"), nullptr);
    EXPECT_TRUE(QuorManager::instance->ConsentDialogShown());

    // Terms and privacy open the publisher's pages and leave the dialog up.
    ASSERT_TRUE(game->Click("ConsentTerms"));
    EXPECT_EQ(eng::Platform::LastRequestedURL(), Deployment::eulaUrl);
    ASSERT_TRUE(game->Click("ConsentPrivacy"));
    EXPECT_EQ(eng::Platform::LastRequestedURL(), Deployment::privacyPolicyUrl);
    EXPECT_NE(eng::Find("ConsentDialog"), nullptr);
    // Reading the pages is no answer: the key must not even exist until Accept is clicked.
    EXPECT_FALSE(eng::Prefs::HasKey("gdprconsent"));

    ASSERT_TRUE(game->Click("ConsentAccept"));
    EXPECT_EQ(eng::Find("ConsentDialog"), nullptr);
    EXPECT_EQ(eng::Prefs::GetInt("gdprconsent"), 1);

    // Consent stays given: a later request of the plugin builds nothing.
    QuorManager::instance->ShowGDPRConsent("");
    game->Frames(1);
    EXPECT_EQ(eng::Find("ConsentDialog"), nullptr);
}

TEST_F(Bridge, NoDialogOnceConsentIsStored) {
    testsupport::TempDir dir;
    {
        // The inner block ends the first game before the second starts on the same directory.
        auto first = StartGame(dir.path.string());
        first->RunFor(1.2);
        ASSERT_TRUE(first->Click("ConsentAccept"));
    }
    auto second = StartGame(dir.path.string());
    // Longer than the 1.2 s in which the first game already had its dialog, so a missing dialog
    // means the consent was read back, not that the request is still to come.
    second->RunFor(2.0);
    EXPECT_EQ(eng::Find("ConsentDialog"), nullptr);
    EXPECT_EQ(eng::Prefs::GetInt("gdprconsent"), 1);
}

TEST_F(Bridge, WritesTheInstallDateOnlyAtTheFirstStart) {
    testsupport::TempDir dir;
    {
        auto first = StartGame(dir.path.string());
        EXPECT_TRUE(QuorManager::instance->firstOpenEver);
        // The old date written after this check makes a second write visible: on the same day a
        // rewritten date would look just like the kept one.
        EXPECT_EQ(eng::Prefs::GetString("install_date"), eng::Platform::UtcDateText());
        // As if the first start had been long ago.
        eng::Prefs::SetString("install_date", "2001-02-03");
    }
    auto later = StartGame(dir.path.string());
    EXPECT_FALSE(QuorManager::instance->firstOpenEver);
    EXPECT_EQ(eng::Prefs::GetString("install_date"), "2001-02-03");
}

TEST_F(Bridge, SceneReloadKeepsTheFirstBridgeAndCreatesNoSecondPluginObject) {
    auto game = StartGame();
    QuorManager* first = QuorManager::instance;
    AdManager* firstAds = AdManager::instance;
    game->Frames(2);
    for (int i = 0; i < 3; ++i) {
        game->engine.LoadSceneNow("Publisher");
        game->Frames(2);
    }
    // Compares addresses, so a bridge replaced by a reload would show even if it behaved the same.
    EXPECT_EQ(QuorManager::instance, first);
    EXPECT_EQ(AdManager::instance, firstAds);
    EXPECT_EQ(eng::Find(QuorManager::objectName), &first->gameObject());
    EXPECT_EQ(PublisherPluginStandIn::objectsCreated(), 1);
    EXPECT_EQ(stats->initializeCalls(), 1);
    // The kept bridge still reaches the plugin.
    AdManager::instance->ShowEndGameInterstitial(false);
    EXPECT_EQ(PublisherPluginStandIn::interstitialRequests(), 1);
}

TEST_F(Bridge, DialogLeftBehindByASceneLoadIsNotTouchedAgain) {
    auto game = StartGame();
    game->RunFor(1.2);
    ASSERT_NE(eng::Find("ConsentDialog"), nullptr);
    // The dialog belongs to the scene it was built in; the next load takes it away.
    game->engine.LoadSceneNow("Publisher");
    game->Frames(2);
    EXPECT_EQ(eng::Find("ConsentDialog"), nullptr);
    // The bridge outlives the load but its dialog does not. If it still counted the dialog as
    // shown, the request below would be taken for a repeat and build nothing.
    EXPECT_FALSE(QuorManager::instance->ConsentDialogShown());
    // Asked again, the bridge builds a fresh dialog, and accepting removes that one.
    QuorManager::instance->ShowGDPRConsent("");
    ASSERT_NE(eng::Find("ConsentDialog"), nullptr);
    ASSERT_TRUE(game->Click("ConsentAccept"));
    EXPECT_EQ(eng::Find("ConsentDialog"), nullptr);
    EXPECT_EQ(eng::Prefs::GetInt("gdprconsent"), 1);
}

TEST_F(Bridge, ASecondConsentRequestWhileTheDialogIsUpBuildsNoSecondDialog) {
    auto game = StartGame();
    QuorManager::instance->ShowGDPRConsent("");
    // Kept to compare by address: the same pointer after each further request means the dialog was
    // neither rebuilt nor replaced.
    eng::GameObject* dialog = QuorManager::instance->GDPRcanvas;
    QuorManager::instance->ShowGDPRConsent("");
    EXPECT_EQ(QuorManager::instance->GDPRcanvas, dialog);
    game->RunFor(1.2); // the stand-in's own request comes in too
    EXPECT_EQ(QuorManager::instance->GDPRcanvas, dialog);
    ASSERT_TRUE(game->Click("ConsentAccept"));
    // A second dialog hidden behind the first would still be found here after the one click.
    EXPECT_EQ(eng::Find("ConsentDialog"), nullptr);
}

TEST_F(Bridge, DropsInterstitialsWithALogLineWhenThePluginCannotBeCreated) {
    // A bridge that knows no plugin class, as on a build without the publisher's library.
    eng::JavaBridge::Install(std::make_unique<eng::DesktopJavaBridge>());
    auto game = StartGame();
    ASSERT_NE(QuorManager::instance, nullptr);
    EXPECT_EQ(QuorManager::instance->quorManager, nullptr);
    // Captures just the one request, so a line logged during the start cannot satisfy the check.
    testing::internal::CaptureStderr();
    AdManager::instance->ShowStartInterstitial();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("interstitial request dropped"), std::string::npos) << log;
    EXPECT_EQ(PublisherPluginStandIn::interstitialRequests(), 0);
    // No plugin, nobody to ask for consent: the game runs on without a dialog.
    game->RunFor(2.0);
    EXPECT_EQ(eng::Find("ConsentDialog"), nullptr);
}

TEST_F(Bridge, ConsentLanguageFollowsTheSystemLocale) {
    // Set before StartGame, which reads the locale, and declared first so that it outlives the
    // game. From bg_BG.UTF-8 the dialog takes BG, while the plugin gets bg_BG without the
    // encoding.
    const test::ScopedEnv lang("LANG", "bg_BG.UTF-8");
    auto game = StartGame();
    EXPECT_EQ(QuorManager::instance->GDPR_language, "BG");
    EXPECT_EQ(PublisherPluginStandIn::Locale(), "bg_BG");
}

} // namespace
