// The language the game speaks: the system's until the player chooses one in the settings; the
// choice switches every screen in place, is stored, and is spoken on the next start and by the
// consent dialog; --lang wins for its run until the player chooses.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Catalog.h"
#include "engine/platform/Prefs.h"
#include "global/ConsentTexts.h"
#include "global/QuorManager.h"
#include "scenario/ScreensFixture.h"
#include "static/SaveManager.h"
#include "support/RunTesk.h"
#include "support/ScopedEnv.h"

namespace {

using screens::Game;

// A game on the store in `folder` that speaks what the store and the system say (no --lang).
screens::Options OnSystem(const std::string& folder, const std::string& language = "") {
    screens::Options o = screens::Later();
    o.dataDir = folder;
    o.language = language;
    return o;
}

std::string Stored() {
    return eng::Prefs::GetString("language", "(none)");
}

std::string ConsentLanguage() {
    return QuorManager::instance ? QuorManager::instance->GDPR_language : "(no publisher bridge)";
}

class Language : public ::testing::Test {
protected:
    test::ScopedEnv lang_{"LANG", "de_DE.UTF-8"};
    test::ScopedEnv language_{"LANGUAGE", std::nullopt};
    testsupport::TempDir dir_;
};

TEST_F(Language, TheSystemsIsSpokenUntilThePlayerChoosesAndTheChoiceSwitchesEveryScreenInPlace) {
    Game game(OnSystem(dir_.path.string()));
    game.PastTheLogo();
    EXPECT_EQ(game.TextOf("PlayFaceText"), "SPIELEN");
    EXPECT_EQ(game.TextOf("GridCaption1"), "Klassisch - 4x4");
    EXPECT_EQ(ConsentLanguage(), "DE");

    game.Click("StartSettings");
    game.Run(0.6);
    game.Click("SettingsLanguage");
    game.Run(0.2);
    // The languages are named in themselves, and "as the system" is what is chosen.
    EXPECT_EQ(game.TextOf("Language_el"), "Ελληνικά");
    EXPECT_EQ(game.TextOf("Language_sh"), "Srpskohrvatski");
    EXPECT_EQ(game.TextOf("LanguageSystem"), "System");
    game.Click("Language_el");
    game.Run(0.2);
    EXPECT_FALSE(Game::Shown("LanguageCard"));
    EXPECT_EQ(Stored(), "el");
    // The screen in front and those behind it, the texts set by the screens and those built with them.
    EXPECT_EQ(game.TextOf("SettingsTitle"), "Ρυθμίσεις");
    EXPECT_EQ(game.TextOf("SettingsContinueText"), "Συνέχισε");
    EXPECT_EQ(game.TextOf("PlayFaceText"), "ΠΑΙΞΕ");
    EXPECT_EQ(game.TextOf("GridCaption1"), "Κλασικό - 4x4");
    EXPECT_EQ(game.TextOf("ScorePanelLabel"), "ΣΚΟΡ");
    EXPECT_EQ(ConsentLanguage(), "GR");
    // A screen that was closed while the language changed.
    game.Click("SettingsHowToPlay");
    game.Run(0.6);
    EXPECT_EQ(game.TextOf("TutoTitle"), "Πώς παίζεται");
    game.Click("TutoClose");
    game.Run(0.6);

    // Back to the system's: nothing stored.
    game.Click("SettingsLanguage");
    game.Run(0.2);
    game.Click("LanguageSystem");
    game.Run(0.2);
    EXPECT_EQ(Stored(), "(none)");
    EXPECT_EQ(game.TextOf("SettingsTitle"), "Einstellungen");
    EXPECT_EQ(ConsentLanguage(), "DE");
}

TEST_F(Language, AStoredChoiceIsSpokenOnTheNextStartAndByTheConsentDialog) {
    {
        Game first(OnSystem(dir_.path.string()));
        first.PastTheLogo();
        first.Click("StartSettings");
        first.Run(0.6);
        first.Click("SettingsLanguage");
        first.Run(0.2);
        first.Click("Language_cs");
        first.Run(0.2);
    }
    Game game(OnSystem(dir_.path.string()));
    game.PastTheLogo();
    EXPECT_EQ(eng::Catalog::Language(), "cs");
    EXPECT_EQ(game.TextOf("PlayFaceText"), "HRÁT");
    eng::Prefs::DeleteKey(SaveManager::consentKey);
    QuorManager::instance->ShowGDPRConsent("");
    game.Run(0.2);
    // The consent dialog keeps its own wording, in the chosen language.
    EXPECT_EQ(game.TextOf("ConsentTitle"), ConsentTexts::Welcome().at("CZ"));
    EXPECT_EQ(game.TextOf("ConsentAccept"), ConsentTexts::Accept().at("CZ"));
}

TEST_F(Language, TheCommandLineWinsForItsRunUntilThePlayerChooses) {
    {
        Game first(OnSystem(dir_.path.string()));
        eng::Prefs::SetString("language", "cs");
    }
    Game game(OnSystem(dir_.path.string(), "it"));
    game.PastTheLogo();
    EXPECT_EQ(game.TextOf("PlayFaceText"), "GIOCA");
    EXPECT_EQ(ConsentLanguage(), "IT");
    EXPECT_EQ(Stored(), "cs");
    game.Click("StartSettings");
    game.Run(0.6);
    game.Click("SettingsLanguage");
    game.Run(0.2);
    game.Click("Language_hu");
    game.Run(0.2);
    EXPECT_EQ(Stored(), "hu");
    // A board entered now (the scene is built again) speaks the player's choice, not --lang's.
    game.Click("SettingsContinue");
    game.Run(0.6);
    game.Click("PlayButton");
    game.Run(1);
    EXPECT_EQ(game.TextOf("BoardNewGameText"), "Új játék");
}

TEST_F(Language, AStoredLanguageTheGameDoesNotSpeakFallsBackToTheSystemsAndIsKept) {
    {
        Game first(OnSystem(dir_.path.string()));
        eng::Prefs::SetString("language", "tlh");
    }
    Game game(OnSystem(dir_.path.string()));
    game.PastTheLogo();
    EXPECT_EQ(game.TextOf("PlayFaceText"), "SPIELEN");
    EXPECT_EQ(Stored(), "tlh");
}

TEST(LanguageOption, AnUnknownLanguageIsRefusedWithTheKnownOnes) {
    const testsupport::RunResult r = testsupport::RunTesk({"--headless", "--data-dir", "-", "--lang", "xx"});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("--lang wants one of en bg cs de el es fr hu it nl pl pt ro sh (got 'xx')"),
              std::string::npos)
        << r.output;
}

} // namespace
