// The whole game without a pointer, on the real "Board" scene headless: a first start, a game, the
// settings and the game-over screen, once with the keyboard only and once with the gamepad only.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "game/BoardFixture.h"
#include "game/GameManager.h"
#include "global/QuorManager.h"
#include "scene/Scenes.h"
#include "static/SaveManager.h"
#include "static/StaticData.h"
#include "support/ProcessState.h"
#include "support/TestEngine.h"

namespace {

// Full but for the top-left square: a move to the left loses the game.
const std::string kLosingBoard = boardtest::Record({{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 64}, {0, 8, 16, 32}}, 1000);

// What the player presses for each thing, with one kind of input. The d-pad arrives as the arrow
// keys, so the moves and the up/down steps below are the same presses for both.
struct Inputs {
    const char* name;
    eng::Key next;  // the next control in reading order
    eng::Key prev;  // the one before
    eng::Key press; // the focused control
    eng::Key back;
    bool pad;
};

const Inputs kKeys{"Keys", eng::Key::Tab, eng::Key::BackTab, eng::Key::Enter, eng::Key::Escape, false};
const Inputs kPad{"Pad",
                  eng::KeyOfPadButton(eng::PadButton::Right),
                  eng::KeyOfPadButton(eng::PadButton::Left),
                  eng::KeyOfPadButton(eng::PadButton::A),
                  eng::KeyOfPadButton(eng::PadButton::B),
                  true};

class WithoutPointer : public ::testing::TestWithParam<Inputs> {
protected:
    void TearDown() override {
        te.reset();
        test::ResetProcessState();
    }

    // A fresh process on an in-memory store; board: a saved 4x4 game to continue ("" for none).
    void Start(const std::string& board = {}) {
        test::ResetProcessState();
        te = std::make_unique<test::TestEngine>();
        eng::Prefs::SetInt(SaveManager::consentKey, 1);
        if (!board.empty()) {
            eng::Prefs::SetString("json_save", R"({"s":0})");
            eng::Prefs::SetString("json_history", R"({"v":0,"g":0,"b":{"0":5000},"l":{"0":")" + board + R"("}})");
        }
        RegisterScenes(te->engine);
        te->engine.LoadSceneNow("Board");
        te->RunFor(board.empty() ? 1.5 : 4.5); // the welcome pop-up, or a later start's logo
    }

    // One key (or pad button) and the screens' animations that follow it.
    void Press(eng::Key k, double settle = 0.8) {
        te->engine.InjectKey(k);
        te->Frames(1);
        te->RunFor(settle);
    }
    void Pad(eng::PadButton b, double settle = 0.8) { Press(eng::KeyOfPadButton(b), settle); }

    [[nodiscard]] static std::string Focused() {
        eng::GameObject* o = eng::Focus::Current();
        return o ? o->name() : "(none)";
    }
    [[nodiscard]] static bool Shown(const std::string& name) { return eng::Find(name) != nullptr; }
    [[nodiscard]] static GameManager* Board() {
        eng::GameObject* o = eng::FindWithTag("GameController");
        return o ? o->Get<GameManager>() : nullptr;
    }
    // Presses `key` until `name` has the focus (at most a screenful of controls).
    void MoveFocusTo(const std::string& name, eng::Key key) {
        for (int i = 0; i < 16 && Focused() != name; ++i)
            Press(key, 0.05);
        ASSERT_EQ(Focused(), name);
    }

    std::unique_ptr<test::TestEngine> te;
};

TEST_P(WithoutPointer, FirstStartThroughTheTutorialToAGameThatAnswersMoves) {
    const Inputs in = GetParam();
    Start();
    ASSERT_TRUE(Shown("WelcomeBody"));
    EXPECT_EQ(Focused(), "WelcomeHowToPlay");
    EXPECT_FALSE(Shown("FocusRing")) << "no ring before a key is used";

    Press(in.press);
    ASSERT_TRUE(Shown("TutoBody"));
    EXPECT_EQ(Focused(), "TutoNext");
    EXPECT_TRUE(Shown("FocusRing"));
    Press(in.press, 0.2);
    Press(in.press, 0.2);
    EXPECT_EQ(Focused(), "TutoPlay") << "the last page's main action";
    Press(in.press);
    EXPECT_FALSE(Shown("TutoBG"));

    EXPECT_EQ(Focused(), "PlayButton");
    Press(in.next, 0.05);
    EXPECT_NE(Focused(), "PlayButton");
    Press(in.prev, 0.05);
    ASSERT_EQ(Focused(), "PlayButton");
    Press(in.press, 1.0);
    ASSERT_EQ(StaticData::state.screen, Screen::Board);
    GameManager* gm = Board();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(Focused(), "(none)") << "the board opens on its moves, not on a control";

    // The arrows (and the d-pad) move the tiles on the board, never the focus.
    const std::string before = gm->RegisterGrid();
    for (eng::Key k : {eng::Key::Left, eng::Key::Right, eng::Key::Up, eng::Key::Down})
        Press(k, 0.4);
    EXPECT_NE(gm->RegisterGrid(), before);
    EXPECT_EQ(Focused(), "(none)");

    if (!in.pad) {
        // Tab reaches the board's controls; a move takes the focus away again.
        Press(eng::Key::Tab, 0.05);
        EXPECT_EQ(Focused(), "BoardNewGame");
        EXPECT_TRUE(Shown("FocusRing"));
        Press(eng::Key::Left, 0.4);
        EXPECT_EQ(Focused(), "(none)");
        EXPECT_FALSE(Shown("FocusRing"));
        // Enter with nothing focused presses nothing: the game goes on.
        const std::string now = gm->RegisterGrid();
        Press(eng::Key::Enter, 0.4);
        EXPECT_EQ(gm->RegisterGrid(), now);
    }
}

TEST_P(WithoutPointer, SettingsFromTheBoardAreChangedAndLeft) {
    const Inputs in = GetParam();
    Start();
    MoveFocusTo("WelcomeClose", in.next);
    Press(in.press);
    ASSERT_EQ(Focused(), "PlayButton");
    Press(in.press, 1.0);
    ASSERT_EQ(StaticData::state.screen, Screen::Board);

    if (in.pad) {
        Pad(eng::PadButton::Start);
    } else {
        Press(eng::Key::BackTab, 0.05);
        ASSERT_EQ(Focused(), "BoardSettings");
        Press(eng::Key::Space);
    }
    ASSERT_TRUE(Shown("SettingsContainer"));
    EXPECT_EQ(Focused(), "SettingsContinue");

    // From Continue, the next control wraps round to the first: the sound switch.
    MoveFocusTo("ToggleSound", in.next);
    Press(in.press, 0.1);
    EXPECT_FALSE(StaticData::state.soundOn);
    EXPECT_TRUE(eng::Prefs::HasKey("nosound"));

    // Down goes to the row below, to the control nearest under the focus.
    Press(eng::Key::Down, 0.05);
    EXPECT_EQ(Focused(), "Theme0");
    Press(in.next, 0.05);
    EXPECT_EQ(Focused(), "Theme1");
    Press(in.press, 0.1);
    EXPECT_EQ(StaticData::state.theme, 1);
    EXPECT_EQ(eng::Prefs::GetInt("theme", -1), 1);

    for (const char* below :
         {"SettingsLanguage", "SettingsHowToPlay", "SettingsRateUs", "SettingsPrivacy", "SettingsContinue"}) {
        Press(eng::Key::Down, 0.05);
        EXPECT_EQ(Focused(), below);
    }
    Press(in.press);
    EXPECT_FALSE(Shown("SettingsContainer"));
    EXPECT_TRUE(Board() != nullptr && StaticData::state.screen == Screen::Board);
}

TEST_P(WithoutPointer, GameOverTakesTheMoveBackThenGoesHomeAndTheQuitQuestionGivesTheFocusBack) {
    const Inputs in = GetParam();
    Start(kLosingBoard);
    ASSERT_EQ(Focused(), "PlayButton");
    Press(in.press, 1.0);
    ASSERT_EQ(StaticData::state.screen, Screen::Board);

    Press(eng::Key::Left, 1.2);
    ASSERT_TRUE(Shown("LostContainer"));
    EXPECT_EQ(Focused(), "LostTakeBack");
    Press(in.press);
    EXPECT_FALSE(Shown("LostContainer"));

    Press(eng::Key::Left, 1.2);
    ASSERT_TRUE(Shown("LostContainer"));
    // The move hid the ring: the first key shows it where the focus is, the next one moves it.
    Press(in.prev, 0.05);
    EXPECT_TRUE(eng::Focus::RingShown());
    EXPECT_EQ(Focused(), "LostTakeBack");
    Press(in.prev, 0.05);
    EXPECT_EQ(Focused(), "LostHome");
    Press(in.press);
    ASSERT_TRUE(Shown("StartContainer"));
    EXPECT_EQ(Focused(), "PlayButton");

    // The back key asks about quitting; staying is the answer under the focus, and the focus goes
    // back to where it was.
    Press(in.back, 0.2);
    ASSERT_TRUE(Shown("QuitBody"));
    EXPECT_EQ(Focused(), "QuitCancel");
    Press(in.press, 0.2);
    EXPECT_FALSE(Shown("QuitBody"));
    EXPECT_FALSE(te->engine.quitting());
    EXPECT_EQ(Focused(), "PlayButton");
}

TEST_P(WithoutPointer, TheLeaderboardOpensOnItsWayBackAndReturnsTheFocus) {
    const Inputs in = GetParam();
    Start(kLosingBoard);
    MoveFocusTo("StartLeaderboard", in.next);
    Press(in.press);
    ASSERT_TRUE(Shown("LeaderboardContainer"));
    EXPECT_EQ(Focused(), "LeaderboardClose");
    Press(in.next, 0.05);
    EXPECT_EQ(Focused(), "LeaderboardType0") << "the tabs follow the close control";
    Press(in.prev, 0.05);
    Press(in.press);
    EXPECT_FALSE(Shown("LeaderboardContainer"));
    EXPECT_EQ(Focused(), "StartLeaderboard");
}

INSTANTIATE_TEST_SUITE_P(Inputs, WithoutPointer, ::testing::Values(kKeys, kPad),
                         [](const ::testing::TestParamInfo<Inputs>& i) { return std::string(i.param.name); });

} // namespace
