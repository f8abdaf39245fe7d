// High-contrast numbers on the real "Board" scene: the settings switch recolours the numbers of the
// board in place, is stored as "highcontrast" (1 or absent) and is back after a restart.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "engine/widgets/ColorText.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "game/BoardFixture.h"
#include "global/QuorManager.h"
#include "scene/Scenes.h"
#include "static/SaveManager.h"
#include "static/StaticData.h"
#include "static/ThemeManager.h"
#include "support/ProcessState.h"
#include "support/RunTesk.h"
#include "support/TestEngine.h"

namespace {

// A 128 (white on "#F4D86D" reads at 1.4:1) and a 2, in a game to continue.
const std::string kBoard = boardtest::Record({{128, 2, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0);

class HighContrast : public ::testing::Test {
protected:
    void TearDown() override {
        te.reset();
        test::ResetProcessState();
    }

    // A fresh process on the store in dir, which enters the saved board from the start screen.
    void EnterBoard(const std::string& dir) {
        te.reset();
        test::ResetProcessState();
        te = std::make_unique<test::TestEngine>(test::HeadlessConfig(dir));
        eng::Prefs::SetInt(SaveManager::consentKey, 1);
        eng::Prefs::SetString("json_save", R"({"s":0})");
        if (!eng::Prefs::HasKey("json_history"))
            eng::Prefs::SetString("json_history", R"({"v":0,"g":0,"b":{"0":0},"l":{"0":")" + kBoard + R"("}})");
        RegisterScenes(te->engine);
        te->engine.LoadSceneNow("Board");
        te->RunFor(4.5);
        ASSERT_TRUE(te->Click("PlayButton"));
        te->RunFor(1.0);
        ASSERT_EQ(StaticData::state.screen, Screen::Board);
    }

    // The number on the board's tile of that value, and the tile under it.
    struct Tile {
        eng::Color number;
        eng::Color face;
    };
    static Tile TileOf(const std::string& value) {
        std::vector<eng::Text*> texts;
        eng::GameObject* cells = eng::Find("Cells");
        EXPECT_NE(cells, nullptr);
        if (cells) cells->CollectInChildren(texts, false);
        for (eng::Text* t : texts)
            if (t->text() == value && t->gameObject().activeInHierarchy())
                return {t->color(), t->gameObject().parent()->Require<eng::Image>().color()};
        ADD_FAILURE() << "no tile " << value << " on the board";
        return {};
    }
    void Toggle() {
        ASSERT_TRUE(te->Click("ContrastToggle"));
        te->Frames(1);
    }

    std::unique_ptr<test::TestEngine> te;
};

TEST_F(HighContrast, TheSwitchRecoloursTheBoardAtOnceIsStoredAndSurvivesARestart) {
    testsupport::TempDir dir;
    EnterBoard(dir.path.string());
    const Tile before = TileOf("128");
    EXPECT_EQ(before.number, (eng::Color{1, 1, 1, 1})) << "off: the theme's own white";

    ASSERT_TRUE(te->Click("BoardSettings"));
    te->RunFor(0.6);
    Toggle();
    EXPECT_EQ(eng::Prefs::GetInt("highcontrast", -1), 1);
    const Tile on = TileOf("128");
    EXPECT_GE(ThemeManager::ContrastRatio(on.number, on.face), ThemeManager::minimumContrast);
    EXPECT_EQ(on.face, before.face) << "only the numbers change";
    EXPECT_EQ(TileOf("2").number, eng::ParseColorText("#614B4B")) << "a number that reads well keeps its colour";

    EnterBoard(dir.path.string());
    EXPECT_TRUE(StaticData::state.highContrast);
    EXPECT_EQ(TileOf("128").number, on.number);

    ASSERT_TRUE(te->Click("BoardSettings"));
    te->RunFor(0.6);
    Toggle();
    EXPECT_FALSE(eng::Prefs::HasKey("highcontrast"));
    EXPECT_EQ(TileOf("128").number, before.number);
}

} // namespace
