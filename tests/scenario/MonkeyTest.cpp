// A careless player on the real "Board" scene for minutes of game time: random clicks on whatever
// control is on screen, swipes, keys, taps anywhere and idle spells, on a store kept on disk. After
// every frame the game's invariants are checked; a quit starts a fresh process state on the same
// store, which must continue where the player left. At the end the player must always find a way
// back to a control that answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EngineImpl.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "game/BoardFixture.h"
#include "game/CellToMoveManager.h"
#include "game/GameManager.h"
#include "scenario/ScreensFixture.h"
#include "static/StaticData.h"
#include "support/RunTesk.h"
#include "ui/MenuManager.h"

namespace {

// Longest spells the game may spend under an opaque cover or with a pop-up animation flagged.
constexpr double kCoverLimit = 1.0;
constexpr double kAnimatingLimit = 2.0;
constexpr int kWidth = 216;
constexpr int kHeight = 384;

struct Run {
    std::uint32_t seed;
    int frames;
    // Start from a store holding a 4x4 board a careless swipe or two from its end, and a sixth
    // loss, so that the game-over screen, take-backs, sharing and the rate-us pop-up come up soon;
    // otherwise from an empty store (the welcome pop-up of a first start).
    bool nearTheEnd;
};

void PrintTo(const Run& r, std::ostream* os) {
    *os << "seed " << r.seed << ", " << r.frames << " frames" << (r.nearTheEnd ? ", near the end" : "");
}

void PrepareNearTheEnd(const std::string& dataDir) {
    eng::Prefs::Open(dataDir);
    eng::Prefs::SetString("json_save", "{}");
    eng::Prefs::SetString("json_history",
                          R"({"v":0,"g":0,"b":{"0":1000},"l":{"0":")" +
                              boardtest::Record({{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 64}, {128, 128, 16, 32}}, 1000) +
                              R"("}})");
    eng::Prefs::SetInt("losses", 6);
    eng::Prefs::Close();
}

class Monkey {
public:
    Monkey(std::uint32_t seed, std::string dataDir) : rng_(seed), dataDir_(std::move(dataDir)) { Start(); }

    // Plays until `frames` frames have run or an invariant broke.
    void Play(int frames) {
        while (ok_ && frames_ < frames) {
            // On the board the player mostly swipes; elsewhere mostly pokes at the controls.
            static constexpr std::array<int, 4> onBoard{10, 55, 88, 94};
            static constexpr std::array<int, 4> elsewhere{50, 60, 70, 88};
            const auto& odds = Menu().BoardInFront() ? onBoard : elsewhere;
            const int pick = Uniform(0, 99);
            if (pick < odds[0])
                ClickSomeButton();
            else if (pick < odds[1])
                Swipe();
            else if (pick < odds[2])
                PressKey();
            else if (pick < odds[3])
                Tap();
            else
                Wait(Uniform(0, 30));
            if (quit_) Restart();
        }
    }

    // Closes whatever is open with the back key and the close controls until some control takes
    // a press; fails when none ever does.
    void FindAControlThatAnswers() {
        static const std::array<const char*, 7> closers{"QuitCancel",     "WelcomeClose",     "TutoClose", "RateButton",
                                                        "MilestoneClose", "SettingsContinue", "LostHome"};
        for (int attempt = 0; ok_ && attempt < 12; ++attempt) {
            Wait(45); // past animations and a later start's logo
            if (!ok_) return;
            if (SomeControlAnswers()) return;
            if (attempt % 2 == 0) {
                Key(eng::Key::Escape);
            } else {
                for (const char* name : closers)
                    if (auto* b = ActiveButton(name)) {
                        ClickAt(b->gameObject());
                        break;
                    }
            }
            if (quit_) Restart();
        }
        if (ok_) Fail("no control answers a press, whatever the player closes");
    }

    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] int restarts() const { return restarts_; }
    [[nodiscard]] int moves() const { return moves_; }
    // The screens and pop-ups the player came across.
    [[nodiscard]] const std::string& seen() const { return seen_; }

private:
    // ---- process ----

    void Start() {
        screens::Options o = screens::OnStore(dataDir_);
        // A small phone keeps the software drawing cheap; the canvas and the controls are the same.
        o.width = kWidth;
        o.height = kHeight;
        game_ = std::make_unique<screens::Game>(o);
        coverSince_ = animatingSince_ = -1;
        quit_ = false;
        wasMoving_ = false;
    }

    // The player quit through the quit pop-up: the next process on the same store must offer the
    // board the last one had and, once entered, show it as it was.
    void Restart() {
        const std::array<std::string, 4> saved = StaticData::state.savedBoards;
        const std::array<std::int32_t, 4> best = StaticData::state.bestScore;
        game_.reset();
        Start();
        ++restarts_;
        Note("restart");
        if (StaticData::state.savedBoards != saved || StaticData::state.bestScore != best) {
            std::string was;
            std::string now;
            for (size_t k = 0; k < 4; ++k) {
                was += " [" + saved[k] + " best " + std::to_string(best[k]) + "]";
                now += " [" + StaticData::state.savedBoards[k] + " best " +
                       std::to_string(StaticData::state.bestScore[k]) + "]";
            }
            Fail("the next start read other records than the last run left:" + was + ", read" + now);
            return;
        }
        // The board type chosen on the start screen is kept only with a saved game; the next start
        // opens on the type it read, whose board must come back as it was.
        const std::string board = saved[static_cast<size_t>(StaticData::state.boardType)];
        Wait(135); // the logo
        if (!ok_ || board.empty()) return;
        eng::Button* play = ActiveButton("PlayButton");
        if (!play) {
            Fail("the start screen of the next run has no play control");
            return;
        }
        ClickAt(play->gameObject());
        Wait(20);
        GameManager* gm = Controller();
        if (ok_ && gm && gm->RegisterGrid() != board)
            Fail("continuing after a restart shows \"" + gm->RegisterGrid() + "\" where \"" + board + "\" was left");
    }

    // ---- actions ----

    void ClickSomeButton() {
        std::vector<eng::Button*> buttons;
        for (eng::GameObject* root : game_->t->engine.impl().roots)
            root->CollectInChildren(buttons, false);
        std::erase_if(buttons, [](eng::Button* b) { return !b->interactable() || !b->isActiveAndEnabled(); });
        if (buttons.empty()) return Wait(1);
        eng::Button* b = buttons[static_cast<size_t>(Uniform(0, static_cast<int>(buttons.size()) - 1))];
        Note("click " + b->gameObject().name());
        ClickAt(b->gameObject());
    }

    void ClickAt(eng::GameObject& o) {
        const eng::Vec2 p = game_->t->engine.CanvasToWindow(o.rect().CanvasCenter());
        Press(p, p, Uniform(0, 3));
    }

    void Swipe() {
        // From anywhere (the touch area fills the screen; a control on the way takes the press).
        const eng::Vec2 from = RandomPoint();
        const float length = static_cast<float>(Uniform(65, 200));
        static constexpr std::array<eng::Vec2, 4> ways{eng::Vec2{-1, 0}, eng::Vec2{1, 0}, eng::Vec2{0, 1},
                                                       eng::Vec2{0, -1}};
        const eng::Vec2 way = ways[static_cast<size_t>(Uniform(0, 3))];
        // A careless swipe is never quite straight.
        const eng::Vec2 slant{way.y * static_cast<float>(Uniform(-20, 20)),
                              way.x * static_cast<float>(Uniform(-20, 20))};
        const eng::Vec2 delta = way * length + slant;
        Note("swipe " + std::to_string(static_cast<int>(delta.x)) + "," + std::to_string(static_cast<int>(delta.y)));
        const int steps = Uniform(2, 6);
        game_->t->engine.InjectPointerDown(from);
        if (!Frame()) return;
        for (int i = 1; i <= steps; ++i) {
            game_->t->engine.InjectPointerMove(from + delta * (static_cast<float>(i) / static_cast<float>(steps)));
            if (!Frame()) return;
        }
        game_->t->engine.InjectPointerUp(from + delta);
        Frame();
    }

    void PressKey() {
        static constexpr std::array<eng::Key, 9> keys{eng::Key::Escape, eng::Key::Left, eng::Key::Right,
                                                      eng::Key::Up,     eng::Key::Down, eng::Key::W,
                                                      eng::Key::A,      eng::Key::S,    eng::Key::D};
        const eng::Key k = keys[static_cast<size_t>(Uniform(0, static_cast<int>(keys.size()) - 1))];
        Note("key " + std::to_string(static_cast<int>(k)));
        Key(k);
    }

    void Key(eng::Key k) {
        game_->t->engine.InjectKey(k);
        Frame();
    }

    void Tap() {
        const eng::Vec2 p = RandomPoint();
        Note("tap " + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
        Press(p, p, Uniform(0, 2));
    }

    void Press(eng::Vec2 down, eng::Vec2 up, int held) {
        game_->t->engine.InjectPointerDown(down);
        if (!Frame()) return;
        for (int i = 0; i < held; ++i)
            if (!Frame()) return;
        game_->t->engine.InjectPointerUp(up);
        Frame();
    }

    void Wait(int frames) {
        for (int i = 0; i < frames; ++i)
            if (!Frame()) return;
    }

    // Whether some active control takes a press at its centre. The finger then slides off before it
    // lifts, so nothing is clicked.
    [[nodiscard]] bool SomeControlAnswers() {
        std::vector<eng::Button*> buttons;
        for (eng::GameObject* root : game_->t->engine.impl().roots)
            root->CollectInChildren(buttons, false);
        eng::Engine& engine = game_->t->engine;
        for (eng::Button* b : buttons) {
            if (!b->interactable() || !b->isActiveAndEnabled()) continue;
            eng::GameObject& o = b->gameObject();
            engine.InjectPointerDown(engine.CanvasToWindow(o.rect().CanvasCenter()));
            if (!Frame()) return false;
            // The press may have been the last thing the button's screen waited for: look it up again.
            std::vector<eng::Button*> now;
            for (eng::GameObject* root : engine.impl().roots)
                root->CollectInChildren(now, false);
            const bool pressed = std::find(now.begin(), now.end(), b) != now.end() && b->pressed();
            engine.InjectPointerUp({-50.f, -50.f});
            if (!Frame()) return false;
            if (pressed) return true;
        }
        return false;
    }

    // ---- frames and invariants ----

    bool Frame() {
        if (!ok_ || quit_) return false;
        const bool running = game_->t->engine.Frame();
        ++frames_;
        Check();
        if (!running) {
            quit_ = true;
            Note("quit");
        }
        return running && ok_;
    }

    [[nodiscard]] static MenuManager& Menu() { return *eng::Find("MenuManager")->Get<MenuManager>(); }

    [[nodiscard]] static GameManager* Controller() {
        eng::GameObject* o = eng::FindWithTag("GameController");
        return o ? o->Get<GameManager>() : nullptr;
    }

    void Check() {
        if (!ok_) return;
        const double now = game_->t->engine.time();
        if (StaticData::state.boardType < 0 || StaticData::state.boardType > 3)
            return Fail("board type " + std::to_string(StaticData::state.boardType));
        if (StaticData::state.currentScore < 0)
            return Fail("current score " + std::to_string(StaticData::state.currentScore));

        GameManager* gm = Controller();
        if (!gm) return Fail("no board controller in the scene");
        if (gm->Score() < 0) return Fail("score " + std::to_string(gm->Score()));
        if (gm->isMoving && !wasMoving_) ++moves_;
        wasMoving_ = gm->isMoving;
        if (!gm->isMoving) CheckBoard(*gm);

        MenuManager& mm = Menu();
        Seen("game-over", mm.LostContainer);
        Seen("rate-us", mm.RateBG);
        Seen("tutorial", mm.TutoBG);
        Seen("welcome", mm.WelcomeBG);
        Seen("quit", mm.QuitBody);
        Seen("milestone", eng::Find("MilestoneScreen"));
        const auto* cover = mm.MenuBG ? mm.MenuBG->Get<eng::Image>() : nullptr;
        const bool covered = mm.MenuBG && mm.MenuBG->activeInHierarchy() && cover && cover->color().a > 0.5f;
        if (!Within(covered, coverSince_, now, kCoverLimit))
            return Fail("the screen has stayed under the cover since " + std::to_string(coverSince_));
        if (!Within(mm.is_animating, animatingSince_, now, kAnimatingLimit))
            return Fail("is_animating has stayed set since " + std::to_string(animatingSince_));
    }

    void Seen(const char* what, const eng::GameObject* o) {
        if (o && o->activeInHierarchy() && seen_.find(what) == std::string::npos) seen_ += std::string(" ") + what;
    }

    // Tracks how long a condition has held; false once it has held longer than limit.
    static bool Within(bool holds, double& since, double now, double limit) {
        if (!holds) {
            since = -1;
            return true;
        }
        if (since < 0) since = now;
        return now - since <= limit;
    }

    // Between moves the board shows exactly its model: a tile on every occupied square and nowhere
    // else, each with its value (a power of two, 2 or more) written on it, and no static copy left.
    void CheckBoard(const GameManager& gm) {
        if (gm.length == 0) return; // not built yet (the start screen over a fresh scene)
        const auto n = static_cast<size_t>(gm.length);
        if (gm.model.side != gm.length || gm.model.cells.size() != n * n)
            return Fail("the model is not the board's size");
        if (gm.CellToMove.size() != n || gm.CellToMoveMg.size() != n || gm.CellStatic.size() != n)
            return Fail("board records of different sizes");
        int shown = 0;
        int occupied = 0;
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = 0; j < n; ++j) {
                const std::int32_t value = gm.model.At(static_cast<int>(i), static_cast<int>(j));
                const bool there = value != 0;
                const bool visible = gm.CellToMove[i][j]->activeSelf();
                occupied += there ? 1 : 0;
                shown += visible ? 1 : 0;
                const std::string at = " at " + std::to_string(i) + "," + std::to_string(j);
                if (there != visible)
                    return Fail(
                        std::string(there ? "an occupied square shows no tile" : "an empty square shows a tile") + at);
                if (gm.CellStatic[i][j]->activeSelf()) return Fail("a static copy is left on the board" + at);
                if (!visible) continue;
                const std::int32_t v = gm.CellToMoveMg[i][j]->number;
                if (v < 2 || (v & (v - 1)) != 0) return Fail("tile value " + std::to_string(v) + at);
                if (v != value)
                    return Fail("a tile shows " + std::to_string(v) + " on a square of " + std::to_string(value) + at);
                const auto* text = gm.CellToMove[i][j]->GetInChildren<eng::Text>();
                if (!text || text->text() != std::to_string(v))
                    return Fail("tile of value " + std::to_string(v) + " reads \"" + (text ? text->text() : "") + "\"" +
                                at);
            }
        }
        if (shown != occupied) return Fail("tiles shown differ from squares occupied");
    }

    // ---- helpers ----

    [[nodiscard]] static eng::Button* ActiveButton(const std::string& name) {
        eng::GameObject* o = eng::Find(name);
        auto* b = o ? o->Get<eng::Button>() : nullptr;
        return b && b->interactable() && b->isActiveAndEnabled() ? b : nullptr;
    }

    [[nodiscard]] eng::Vec2 RandomPoint() {
        const eng::Engine& e = game_->t->engine;
        return {static_cast<float>(Uniform(0, e.WindowWidth() - 1)),
                static_cast<float>(Uniform(0, e.WindowHeight() - 1))};
    }

    [[nodiscard]] int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    void Note(std::string what) {
        recent_.push_back(std::to_string(frames_) + ": " + std::move(what));
        if (recent_.size() > 24) recent_.pop_front();
    }

    void Fail(const std::string& what) {
        ok_ = false;
        std::ostringstream log;
        for (const auto& line : recent_)
            log << "\n  " << line;
        ADD_FAILURE() << what << " (frame " << frames_ << ", screen " << static_cast<int>(StaticData::state.screen)
                      << "); last actions:" << log.str();
    }

    std::mt19937 rng_;
    std::string dataDir_;
    std::unique_ptr<screens::Game> game_;
    int frames_ = 0;
    bool ok_ = true;
    bool quit_ = false;
    int restarts_ = 0;
    int moves_ = 0;
    double coverSince_ = -1;
    double animatingSince_ = -1;
    bool wasMoving_ = false;
    std::string seen_;
    std::deque<std::string> recent_;
};

class MonkeyPlay : public ::testing::TestWithParam<Run> {};

TEST_P(MonkeyPlay, NothingCrashesSticksOrBreaksTheBoardAndAControlAlwaysAnswers) {
    testsupport::TempDir dir;
    if (GetParam().nearTheEnd) PrepareNearTheEnd(dir.path.string());
    Monkey monkey(GetParam().seed, dir.path.string());
    monkey.Play(GetParam().frames);
    monkey.FindAControlThatAnswers();
    EXPECT_TRUE(monkey.ok()) << "seed " << GetParam().seed;
    EXPECT_GT(monkey.moves(), 0) << "the player never got to move a tile";
    RecordProperty("restarts", monkey.restarts());
    RecordProperty("moves", monkey.moves());
    RecordProperty("seen", monkey.seen());
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyPlay,
                         ::testing::Values(Run{1u, 1800, false}, Run{2024u, 1800, true}, Run{77u, 1800, true}),
                         [](const auto& run) { return "Seed" + std::to_string(run.param.seed); });

} // namespace
