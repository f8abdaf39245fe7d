// The settings screen on the real scene: switches and theme stored at once and restored by the
// next process, the one visible mark, sounds, and the deployment's pages.

#include <gtest/gtest.h>

#include <string_view>

#include "config/Deployment.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/widgets/Image.h"
#include "global/MusicManager.h"
#include "scenario/ScreensFixture.h"
#include "static/StaticData.h"
#include "support/RunTesk.h"
#include "support/ScopedEnv.h"
#include "ui/SettingsManager.h"

namespace {

using screens::Game;

// Looked up on each call because a test may build a second Game, whose scene has a different
// SettingsManager; a stored pointer would outlive its scene.
SettingsManager& Settings() {
    return *eng::Find("SettingsManager")->Get<SettingsManager>();
}

// Which of the five marks can be seen.
std::string Marks() {
    // Character i stands for theme i, so "00010" means that only theme 3 is marked. Visibility is
    // read from full alpha, not from the active flag.
    std::string out;
    for (int i = 0; i < 5; ++i)
        out += Game::Object("ThemeMark" + std::to_string(i))->Require<eng::Image>().color().a == 1.f ? '1' : '0';
    return out;
}

void OpenSettings(Game& g) {
    g.Click("StartSettings");
    g.Run(0.5);
    // A fatal assertion in a helper returns only from the helper, so the calling test carries on
    // after a failure here.
    ASSERT_TRUE(Game::Shown("SettingsContainer"));
}

TEST(SettingsManager, SwitchesAndThemeAreStoredAtOnceAndSurviveARestart) {
    // Declared outside both blocks so that the folder outlives the first Game. The second Game
    // opens on the same path and can only learn the settings from what was stored there.
    testsupport::TempDir dir;
    {
        Game g(screens::OnStore(dir.path.string()));
        g.Run(1.0);
        g.Click("WelcomeClose");
        g.Run(0.5);
        OpenSettings(g);
        EXPECT_EQ(Marks(), "10000");
        g.ClearSounds();
        g.Click("ToggleSound");
        EXPECT_FALSE(StaticData::state.soundOn);
        EXPECT_TRUE(eng::Prefs::HasKey("nosound"));
        // The presence of the key is what means off: it exists here with the value 0, and
        // switching sound back on deletes it. Reading the number alone as a flag would mislead.
        EXPECT_EQ(eng::Prefs::GetInt("nosound", -1), 0);
        EXPECT_EQ(g.Plays("toggle"), 0); // switching sound off is silent
        ASSERT_TRUE(MusicManager::instance && MusicManager::instance->AS);
        EXPECT_TRUE(MusicManager::instance->AS->isPlaying());
        g.Click("ToggleMusic");
        EXPECT_FALSE(StaticData::state.musicOn);
        EXPECT_TRUE(eng::Prefs::HasKey("nomusic"));
        EXPECT_FALSE(MusicManager::instance->AS->isPlaying()); // stopped at once
        g.Click("Theme3");
        EXPECT_EQ(eng::Prefs::GetInt("theme", -1), 3);
        EXPECT_EQ(Marks(), "00010");
    }
    {
        Game g(screens::OnStore(dir.path.string()));
        // Checked before any click, so the stored switches and theme must already be loaded by the
        // time the Game is constructed.
        EXPECT_FALSE(StaticData::state.soundOn);
        EXPECT_FALSE(StaticData::state.musicOn);
        EXPECT_EQ(StaticData::state.theme, 3);
        g.PastTheLogo();
        OpenSettings(g);
        EXPECT_EQ(Marks(), "00010");
        EXPECT_EQ(Settings().soundImg->sprite(), Settings().soundOff);
        EXPECT_EQ(Settings().musicImg->sprite(), Settings().musicOff);
        g.Click("ToggleSound");
        EXPECT_TRUE(StaticData::state.soundOn);
        EXPECT_FALSE(eng::Prefs::HasKey("nosound"));
        // The sound is switched on before the effect is requested, so this direction is heard
        // once, while switching off stays silent.
        EXPECT_EQ(g.Plays("toggle", 1.f), 1);
        EXPECT_EQ(Settings().soundImg->sprite(), Settings().soundOn);
        // The two switches are independent: turning sound effects on must not restart the music.
        EXPECT_FALSE(MusicManager::instance->AS->isPlaying());
        g.Click("ToggleMusic");
        EXPECT_FALSE(eng::Prefs::HasKey("nomusic"));
        EXPECT_TRUE(MusicManager::instance->AS->isPlaying()); // started at once
    }
}

// With both switches off the game holds no sound device; either switch on takes it again (here
// SDL's dummy driver stands for the machine's device).
TEST(SettingsManager, WithSoundAndMusicBothOffNoSoundDeviceIsHeld) {
    const testsupport::TempDir cache;
    // Both variables must be set before the Game starts. As locals declared earlier, they are also
    // restored only after the Game has been destroyed.
    const test::ScopedEnv cacheHome("XDG_CACHE_HOME", cache.path.string());
    const test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Game g(screens::Later());
    g.PastTheLogo();
    eng::Audio& audio = g.t->engine.audio();
    audio.Open(false);
    // Without a working dummy driver there is no device to take or release, so the test is skipped
    // instead of failing on the machine's setup.
    if (std::string_view(audio.backendName()) != "mixer") GTEST_SKIP() << "SDL's dummy audio driver did not open";
    OpenSettings(g);
    // The music may start switched off, and clicking unconditionally would then leave the test in
    // the wrong state; the sequence below needs both switches on.
    if (!StaticData::state.musicOn) g.Click("ToggleMusic");
    ASSERT_TRUE(StaticData::state.soundOn && StaticData::state.musicOn);
    g.Click("ToggleSound");
    EXPECT_STREQ(audio.backendName(), "mixer") << "the music still plays";
    g.Click("ToggleMusic");
    EXPECT_STREQ(audio.backendName(), "silent");
    g.Click("ToggleMusic");
    EXPECT_STREQ(audio.backendName(), "mixer");
    EXPECT_TRUE(MusicManager::instance->AS->isPlaying());
    // Sound is already off at this point, so this click releases the device and the next one has
    // to take it back for effects alone, the case not covered by the music clicks above.
    g.Click("ToggleMusic");
    g.Click("ToggleSound");
    EXPECT_STREQ(audio.backendName(), "mixer") << "the effects play again";
}

TEST(SettingsManager, ChoosingTheThemeAlreadyChosenPlaysAndWritesNothing) {
    Game g(screens::Later());
    g.PastTheLogo();
    OpenSettings(g);
    g.ClearSounds();
    g.Click("Theme0");
    // Theme 0 is the default, so choosing it again must leave the key absent instead of writing a
    // 0.
    EXPECT_FALSE(eng::Prefs::HasKey("theme"));
    EXPECT_EQ(g.Plays("pop"), 0);
    g.Click("Theme4");
    EXPECT_EQ(g.Plays("pop", 1.f), 1);
    EXPECT_EQ(StaticData::state.theme, 4);
    EXPECT_EQ(Marks(), "00001");
    // The swatches run from 0 to 4. The call bypasses the buttons, because no button could pass a
    // 7.
    Settings().ChangeTheme(7); // no such swatch: refused, nothing changes
    EXPECT_EQ(StaticData::state.theme, 4);
}

TEST(SettingsManager, RateUsAndPrivacyOpenTheDeploymentPagesAndTheGameGoesOn) {
    Game g(screens::Later());
    g.PastTheLogo();
    OpenSettings(g);
    g.Click("SettingsRateUs");
    EXPECT_EQ(eng::Platform::LastRequestedURL(), Deployment::storePageUrl);
    // Opening the store page from here does not count as a rating, unlike the second tap in the
    // rate-us pop-up.
    EXPECT_FALSE(StaticData::state.rated);
    g.Click("SettingsPrivacy");
    EXPECT_EQ(eng::Platform::LastRequestedURL(), Deployment::privacyPolicyUrl);
    g.Click("SettingsContinue");
    g.Run(0.5);
    EXPECT_FALSE(Game::Shown("SettingsContainer"));
    EXPECT_TRUE(Game::Shown("StartContainer"));
}

} // namespace
