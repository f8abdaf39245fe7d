// The publisher services on the real game: the consent dialog of a first start in the system's
// language through the real binary, the interstitial requests at every point of the screen flow,
// one plugin object across scene loads, and sharing a picture of the score from the game-over screen.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/MessageChannel.h"
#include "engine/platform/DesktopShareSheet.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/ShareSheet.h"
#include "engine/render/Capture.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "game/BoardFixture.h"
#include "game/GameManager.h"
#include "global/PublisherPluginStandIn.h"
#include "global/PublisherTestScene.h"
#include "global/QuorManager.h"
#include "scene/Scenes.h"
#include "static/StaticData.h"
#include "support/RunTesk.h"
#include "support/ScopedEnv.h"
#include "support/TestEngine.h"
#include "ui/LostManager.h"
#include "ui/MenuManager.h"
#include "ui/ShareScreenshot.h"

namespace {

using testsupport::ReadFile;
using testsupport::RunTesk;
using testsupport::TempDir;

// Runs the binary headless on dataDir with LANG set; the script dumps the scene at three moments:
// before the plugin asks, after it asked, and after pressing accept (when the dialog is there).
struct ConsentRun {
    std::string before, asked, accepted, output;
};

ConsentRun RunConsent(const TempDir& dir, const std::string& data, const std::string& lang, bool accept) {
    const std::string tag = lang + (accept ? "-a" : "-n");
    std::string script =
        "wait 0.1\ndump " + dir.File(tag + "1.txt") + "\nwait 1.0\ndump " + dir.File(tag + "2.txt") + "\n";
    if (accept) script += "click ConsentAccept\nwait 0.2\n";
    script += "dump " + dir.File(tag + "3.txt") + "\nquit\n";
    const auto r = RunTesk({"--headless", "--data-dir", data, "--script", dir.Write(tag + ".txt", script)},
                           "LANG=" + lang + " LANGUAGE= XDG_CACHE_HOME=" + dir.File("cache"));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return {ReadFile(dir.File(tag + "1.txt")), ReadFile(dir.File(tag + "2.txt")), ReadFile(dir.File(tag + "3.txt")),
            r.output};
}

bool Has(const std::string& dump, const std::string& what) {
    return dump.find(what) != std::string::npos;
}

TEST(PublisherScenario, FirstStartAsksForConsentInTheSystemLanguageAndAcceptingRemovesItForGood) {
    TempDir dir;
    const std::string data = dir.File("data");
    const ConsentRun first = RunConsent(dir, data, "el_GR.UTF-8", true);
    EXPECT_FALSE(Has(first.before, "ConsentDialog")) << first.before;
    EXPECT_TRUE(Has(first.asked, "ConsentDialog")) << first.asked;
    EXPECT_TRUE(Has(first.asked, "text=\"Καλώς ορίσατε!\"")) << first.asked;
    EXPECT_TRUE(Has(first.asked, "text=\"Αποδοχή\"")) << first.asked;
    EXPECT_FALSE(Has(first.accepted, "ConsentDialog")) << first.accepted;

    // Stored for good: the next start, in any language, shows no dialog.
    const ConsentRun second = RunConsent(dir, data, "fr_FR.UTF-8", false);
    EXPECT_FALSE(Has(second.asked, "ConsentDialog")) << second.asked;
    EXPECT_FALSE(Has(second.accepted, "ConsentDialog")) << second.accepted;

    eng::Prefs::Open(data);
    EXPECT_EQ(eng::Prefs::GetInt("gdprconsent"), 1);
    EXPECT_EQ(eng::Prefs::GetString("install_date").size(), 10u);
    eng::Prefs::Close();

    // Another device, another language; left unanswered, the dialog stays up.
    const ConsentRun french = RunConsent(dir, dir.File("data-fr"), "fr_FR.UTF-8", false);
    EXPECT_TRUE(Has(french.asked, "text=\"Bienvenue!\"")) << french.asked;
    EXPECT_TRUE(Has(french.accepted, "ConsentDialog")) << french.accepted;
}

// The real "Board" scene in-process, with the stand-in counting what reaches the plugin.
class Publisher : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetPublisherServices();
        test::ResetProcessState();
    }
    void TearDown() override {
        te.reset();
        cacheEnv.reset();
        eng::MessageChannel::Clear();
        eng::JavaBridge::Install(nullptr);
        eng::ShareSheet::Install(nullptr);
        test::ResetProcessState();
    }

    // A later start of the game (records already there), optionally with a saved 4x4 board.
    void Open(const std::string& board = {}) {
        te = std::make_unique<test::TestEngine>();
        te->engine.audio().Open(true, true);
        eng::Prefs::SetString("json_save", R"({"s":0})");
        if (!board.empty())
            eng::Prefs::SetString("json_history", R"({"v":0,"g":0,"b":{"0":5000},"l":{"0":")" + board + R"("}})");
        RegisterScenes(te->engine);
        te->engine.LoadSceneNow("Board");
        te->Frames(2);
    }
    [[nodiscard]] static int Requests() { return PublisherPluginStandIn::interstitialRequests(); }
    [[nodiscard]] static bool Shown(const std::string& name) { return eng::Find(name) != nullptr; }
    void Click(const std::string& name) {
        ASSERT_TRUE(te->Click(name)) << name << " is not on screen";
        te->RunFor(0.6);
    }
    [[nodiscard]] MenuManager& Menu() const {
        return test::Found(eng::Find("MenuManager"), "MenuManager").Require<MenuManager>();
    }
    void SwipeLeft() {
        eng::GameObject* area = eng::Find("BoardTouchArea");
        ASSERT_NE(area, nullptr);
        te->Drag(te->engine.CanvasToWindow(area->rect().CanvasCenter()), {-200, 0});
        te->RunFor(1.0);
    }

    std::unique_ptr<test::TestEngine> te;
    std::optional<test::ScopedEnv> cacheEnv;
};

TEST_F(Publisher, EveryRequestPointOfTheScreenFlowReachesThePluginAndReloadsKeepOnePluginObject) {
    Open();
    te->RunFor(1.2);
    ASSERT_TRUE(Shown("ConsentDialog"));
    Click("ConsentAccept");
    te->RunFor(4.0); // the logo
    ASSERT_TRUE(Shown("StartContainer"));
    EXPECT_EQ(Requests(), 0);

    // Settings from the start screen: none.
    Click("StartSettings");
    ASSERT_TRUE(Shown("SettingsContainer"));
    Click("SettingsContinue");
    EXPECT_EQ(Requests(), 0);

    // The first board of the process: the start interstitial, once.
    Click("PlayButton");
    te->RunFor(0.5);
    EXPECT_EQ(Requests(), 1);
    ASSERT_EQ(StaticData::state.screen, Screen::Board);

    // Settings from the board, then leaving the board: one each.
    Click("BoardSettings");
    EXPECT_EQ(Requests(), 2);
    Click("SettingsContinue");
    Click("BoardHome");
    EXPECT_EQ(Requests(), 3);

    // The second board: no start interstitial again.
    Click("PlayButton");
    te->RunFor(0.5);
    EXPECT_EQ(Requests(), 3);

    // A loss asks for one; going home from the game-over screen asks for none. (The loss counted
    // itself first: with the counter at 1 no rate-us pop-up covers the screen.)
    StaticData::state.losses = 1;
    Menu().OpenLostScreen(false);
    te->RunFor(0.5);
    EXPECT_EQ(Requests(), 4);
    Click("LostHome");
    EXPECT_EQ(Requests(), 4);

    // Closing the milestone screen asks for one.
    Click("PlayButton");
    te->RunFor(0.5);
    Menu().OpenMilestoneScreen();
    te->RunFor(0.7);
    Click("MilestoneClose");
    EXPECT_EQ(Requests(), 5);

    // Four scene loads, one plugin object, the kept bridge and no dialog again.
    EXPECT_EQ(PublisherPluginStandIn::objectsCreated(), 1);
    ASSERT_NE(QuorManager::instance, nullptr);
    EXPECT_EQ(eng::Find(QuorManager::objectName), &QuorManager::instance->gameObject());
    EXPECT_FALSE(Shown("ConsentDialog"));
}

TEST_F(Publisher, SharingFromTheGameOverScreenWritesThePictureWithoutTheScreenAndSaysWhere) {
    TempDir pictures;
    TempDir cache;
    cacheEnv.emplace("XDG_CACHE_HOME", cache.path.string());
    auto sheet = std::make_unique<eng::DesktopShareSheet>();
    sheet->SetFolder(pictures.path.string());
    eng::DesktopShareSheet* desktop = sheet.get();
    eng::ShareSheet::Install(std::move(sheet));

    // Full but for one square: the swipe to the left loses.
    Open(boardtest::Record({{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 64}, {0, 8, 16, 32}}, 1000));
    eng::Prefs::SetInt("gdprconsent", 1);
    StaticData::state.launching = false;
    te->engine.LoadSceneNow("Board");
    te->RunFor(1.0);
    SwipeLeft();
    ASSERT_TRUE(Shown("LostContainer"));

    Click("LostShare"); // 0.6 s: the screen is still away
    EXPECT_EQ(desktop->shareCount(), 1);
    auto* group = &test::Found(eng::Find("LostContainer"), "LostContainer").Require<eng::CanvasGroup>();
    EXPECT_EQ(group->alpha(), 0.f);
    te->RunFor(0.5);
    EXPECT_EQ(group->alpha(), 1.f);
    EXPECT_TRUE(group->interactable());
    ASSERT_TRUE(Shown("ShareNotice"));
    const std::string saved = pictures.File("Tesk_score.png");
    EXPECT_NE(eng::Find("ShareNoticeText")->Require<eng::Text>().text().find(ShareScreenshot::NoticePath(saved)),
              std::string::npos);

    // The picture is the screen as it stands without the game-over screen, at the screen's size.
    eng::Find("LostContainer")->SetActive(false);
    te->Frames(1);
    const std::optional<eng::RgbImage> board = eng::Capture::CaptureScreen();
    ASSERT_TRUE(board.has_value());
    SDL_Surface* picture = IMG_Load(saved.c_str());
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    EXPECT_EQ(picture->w, 540);
    EXPECT_EQ(picture->h, 960);
    EXPECT_EQ(picture->format->Amask, 0u);
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGB24, 0);
    int differing = 0;
    for (int y = 0; y < rgb->h; ++y)
        for (int x = 0; x < rgb->w * 3; ++x)
            differing += static_cast<const std::uint8_t*>(rgb->pixels)[y * rgb->pitch + x] !=
                         board->pixels[static_cast<size_t>(y * board->width * 3 + x)];
    EXPECT_EQ(differing, 0);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(picture);
}

// A first start ever: the consent comes before the welcome card, which waits for the answer and
// then comes up on the dialog's own backdrop, so the screen never darkens twice or flickers.
TEST_F(Publisher, AFirstStartAsksForConsentFirstThenWelcomesOnTheSameBackdrop) {
    te = std::make_unique<test::TestEngine>();
    te->engine.audio().Open(true, true);
    RegisterScenes(te->engine);
    te->engine.LoadSceneNow("Board");
    te->Frames(2);
    te->RunFor(0.45);
    ASSERT_TRUE(Shown("ConsentDialog")) << "the consent is not asked before the welcome";
    EXPECT_FALSE(Shown("WelcomeBG"));
    te->RunFor(2.0);
    EXPECT_FALSE(Shown("WelcomeBG")) << "the welcome came up under the consent dialog";
    const eng::Color dim = eng::Find("ConsentDialog")->Require<eng::Image>().color();

    ASSERT_TRUE(te->Click("ConsentAccept"));
    te->Frames(1);
    EXPECT_FALSE(Shown("ConsentDialog"));
    ASSERT_TRUE(Shown("WelcomeBG"));
    const eng::Color backdrop = eng::Find("WelcomeBG")->Require<eng::Image>().color();
    EXPECT_NEAR(backdrop.a, dim.a, 0.01f) << "the backdrop fades again";
    EXPECT_NEAR(backdrop.r, dim.r, 0.01f);
    te->RunFor(1.0);
    EXPECT_TRUE(Shown("WelcomeHowToPlay"));
}

// The consent dialog is answered first: the back key does not open the quit pop-up under it,
// where it would stay unseen and appear after Accept.
TEST_F(Publisher, TheBackKeyOpensNothingUnderTheConsentDialog) {
    Open();
    te->RunFor(1.2);
    ASSERT_TRUE(Shown("ConsentDialog"));
    te->RunFor(4.0); // past the logo, when the back key would ask to quit
    ASSERT_TRUE(Shown("ConsentDialog"));
    te->engine.InjectKey(eng::Key::Escape);
    te->RunFor(0.3);
    EXPECT_FALSE(Shown("QuitBody"));
    Click("ConsentAccept");
    EXPECT_FALSE(Shown("ConsentDialog"));
    EXPECT_FALSE(Shown("QuitBody"));

    te->engine.InjectKey(eng::Key::Escape);
    te->RunFor(0.3);
    EXPECT_TRUE(Shown("QuitBody"));
}

// Share pressed while the game-over screen is still fading in: the screen stays hidden while the
// picture is taken and comes back whole, answering taps.
TEST_F(Publisher, SharingDuringTheGameOverFadeInHidesTheScreenUntilItIsHandedBack) {
    TempDir pictures;
    TempDir cache;
    cacheEnv.emplace("XDG_CACHE_HOME", cache.path.string());
    auto sheet = std::make_unique<eng::DesktopShareSheet>();
    sheet->SetFolder(pictures.path.string());
    eng::ShareSheet::Install(std::move(sheet));
    Open();
    eng::Prefs::SetInt("gdprconsent", 1);
    StaticData::state.launching = false;
    te->engine.LoadSceneNow("Board");
    te->RunFor(1.0);

    StaticData::state.losses = 1; // no rate-us pop-up over the screen
    Menu().OpenLostScreen(false);
    auto* group = &test::Found(eng::Find("LostContainer"), "LostContainer").Require<eng::CanvasGroup>();
    ASSERT_LT(group->alpha(), 1.f) << "still fading in";
    ASSERT_TRUE(te->Click("LostShare"));
    for (int frame = 0; frame < 20; ++frame) {
        te->Frames(1);
        ASSERT_EQ(group->alpha(), 0.f) << "frame " << frame;
    }
    te->RunFor(1.0);
    EXPECT_EQ(group->alpha(), 1.f);
    EXPECT_TRUE(group->interactable());
    EXPECT_FALSE(Menu().lm->isSharing);
}

} // namespace
