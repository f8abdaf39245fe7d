// The keyboard focus: reading order over what a pointer could press, the pop-up in front taking
// the set, Enter pressing, the ring shown after a key and hidden by the pointer, and the arrows
// left to the game while it claims them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/frame/FocusRing.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "support/TestEngine.h"

namespace {

// Two rows of controls (canvas units, 1080 wide): A B C on top, D E lower down, with E a little
// lower than D but still on its row. A pop-up with one control can cover them all.
struct Screen {
    std::vector<std::string> pressed;
    eng::GameObject* popup = nullptr;

    eng::Button& Control(eng::GameObject* parent, const std::string& name, eng::Vec2 at, eng::Vec2 size = {200, 100}) {
        auto* o = eng::CreateObject(name, parent);
        o->rect().SetAnchor({0, 0});
        o->rect().SetAnchoredPosition(at);
        o->rect().SetSizeDelta(size);
        o->Add<eng::Image>(eng::Sprite::Plain(), eng::Color{0.5f, 0.5f, 0.5f, 1}, true);
        auto& b = o->Add<eng::Button>();
        b.OnClick([this, name] { pressed.push_back(name); });
        return b;
    }
    void Build() {
        auto* root = eng::CreateObject("Root");
        root->rect().Stretch();
        // Made out of reading order on purpose.
        Control(root, "E", {700, 1180});
        Control(root, "C", {800, 1500});
        Control(root, "A", {200, 1500});
        Control(root, "D", {250, 1200}).SetFocusDefault(true);
        Control(root, "B", {500, 1520});
        popup = eng::CreateObject("Popup");
        popup->rect().Stretch();
        popup->Add<eng::Image>(eng::Sprite::Plain(), eng::Color{0, 0, 0, 0.3f}, true);
        Control(popup, "OK", {540, 900}).SetFocusDefault(true);
        popup->SetActive(false);
        eng::CreateObject("FocusRing")->Add<eng::FocusRing>();
    }
};

std::string Focused() {
    eng::GameObject* o = eng::Focus::Current();
    return o ? o->name() : "-";
}

class Focus : public ::testing::Test {
protected:
    void SetUp() override {
        t.Load([this] { s.Build(); });
        t.Frames(1);
    }
    void Key(eng::Key k) {
        t.engine.InjectKey(k);
        t.Frames(1);
    }
    // The focus after each key, from the same start.
    std::string Walk(std::initializer_list<eng::Key> keys) {
        std::string out;
        for (eng::Key k : keys) {
            Key(k);
            out += Focused();
        }
        return out;
    }

    test::TestEngine t;
    Screen s;
};

TEST_F(Focus, MovesInReadingOrderAndByRowsFromTheMainAction) {
    EXPECT_EQ(Focused(), "D") << "the screen's main action, before any key";
    using K = eng::Key;
    Key(K::Right);
    EXPECT_EQ(Focused(), "D") << "the first key only shows the ring where the focus is";
    EXPECT_EQ(Walk({K::Tab, K::Tab, K::Tab, K::Tab, K::Tab}), "EABCD") << "Tab wraps round";
    EXPECT_EQ(Walk({K::BackTab, K::Left, K::Right}), "CBC");
    // Up and Down land on the nearest control of the other row (centres: C 800, E 700, D 250),
    // and wrap from the last row to the first.
    EXPECT_EQ(Walk({K::Up, K::Left, K::Left, K::Down, K::Left, K::Left, K::Down}), "EDCEDCE");
}

TEST_F(Focus, EveryKeyOfAMoveMovesItAlike) {
    // One action table: a move is its arrow, its letter and the pad's d-pad alike.
    using K = eng::Key;
    using P = eng::PadButton;
    const auto walkFromD = [this](const std::function<void(int)>& press) {
        EXPECT_TRUE(t.Click("D"));
        // The pointer hid the ring: the first key shows it at D and moves nothing.
        press(0);
        t.Frames(1);
        EXPECT_EQ(Focused(), "D");
        std::string out;
        for (int step = 0; step < 5; ++step) {
            press(step);
            t.Frames(1);
            out += Focused();
        }
        return out;
    };
    const K arrows[] = {K::Up, K::Left, K::Down, K::Right, K::Right};
    const K letters[] = {K::W, K::A, K::S, K::D, K::D};
    const P pad[] = {P::Up, P::Left, P::Down, P::Right, P::Right};
    const std::string byArrows = walkFromD([&](int i) { t.engine.InjectKey(arrows[i]); });
    EXPECT_EQ(byArrows, "AECDE");
    EXPECT_EQ(walkFromD([&](int i) { t.engine.InjectKey(letters[i]); }), byArrows);
    EXPECT_EQ(walkFromD([&](int i) { t.engine.InjectPad(pad[i]); }), byArrows);
}

TEST_F(Focus, APopupInFrontTakesTheSetAndClosingItGivesTheFocusBack) {
    Key(eng::Key::Tab);
    Key(eng::Key::Tab);
    ASSERT_EQ(Focused(), "E");
    s.popup->SetActive(true);
    t.Frames(1);
    EXPECT_EQ(Focused(), "OK");
    Key(eng::Key::Tab);
    EXPECT_EQ(Focused(), "OK") << "nothing behind the pop-up can be reached";
    Key(eng::Key::Enter);
    EXPECT_EQ(s.pressed, std::vector<std::string>{"OK"});
    s.popup->SetActive(false);
    t.Frames(1);
    EXPECT_EQ(Focused(), "E");
    Key(eng::Key::Space);
    EXPECT_EQ(s.pressed, (std::vector<std::string>{"OK", "E"}));

    // A control that cannot be pressed is skipped.
    eng::Find("A")->Require<eng::Button>().SetInteractable(false);
    EXPECT_EQ(Walk({eng::Key::Tab, eng::Key::Tab}), "BC");
}

// The ring runs at one distance round the control's own corners, and keeps to the control's size
// when the control is drawn smaller.
TEST_F(Focus, TheRingFollowsTheCornersAndTheScaleOfTheControl) {
    eng::GameObject* e = eng::Find("E");
    e->Require<eng::Image>().SetSprite(eng::Sprite::Rounded(40));
    constexpr float gap = eng::FocusRing::gap, line = eng::FocusRing::thickness;
    const struct {
        float scale;
        float corner, width, ringWidth; // what the ring should be, canvas units
    } cases[] = {
        {1.f, 40 + gap, line, 200 + 2 * gap},
        {0.5f, 20 + gap / 2, line / 2, 100 + gap},
    };
    for (const auto& c : cases) {
        e->rect().SetUniformScale(c.scale);
        for (int k = 0; k < 6 && (k == 0 || Focused() != "E"); ++k)
            Key(eng::Key::Tab);
        ASSERT_EQ(Focused(), "E");
        eng::GameObject* ring = eng::Find("FocusRing");
        ASSERT_NE(ring, nullptr);
        const eng::Sprite& sprite = ring->Require<eng::Image>().sprite();
        EXPECT_EQ(sprite.kind, eng::SpriteKind::RoundedRing);
        EXPECT_NEAR(sprite.radius, c.corner, 0.01) << c.scale;
        EXPECT_NEAR(sprite.line, c.width, 0.01) << c.scale;
        EXPECT_NEAR(ring->rect().Size().x, c.ringWidth, 0.5) << c.scale;
    }
}

TEST_F(Focus, TheFirstKeyShowsTheRingAroundTheFocusTheNextMovesItAndThePointerHidesIt) {
    EXPECT_EQ(eng::Find("FocusRing"), nullptr);
    Key(eng::Key::Tab);
    ASSERT_NE(eng::Find("FocusRing"), nullptr);
    EXPECT_EQ(Focused(), "D") << "the first key moved the focus before the ring was seen";
    Key(eng::Key::Tab);
    eng::GameObject* ring = eng::Find("FocusRing");
    ASSERT_NE(ring, nullptr);
    // The ring frames E's box (centred at 700, 1180) with a margin on every side.
    const eng::Vec2 centre = ring->rect().CanvasCenter();
    EXPECT_NEAR(centre.x, 700, 0.5);
    EXPECT_NEAR(centre.y, 1180, 0.5);
    EXPECT_GT(ring->rect().Size().x, 200);
    EXPECT_GT(ring->rect().Size().y, 100);

    ASSERT_TRUE(t.Click("B"));
    EXPECT_EQ(eng::Find("FocusRing"), nullptr);
    EXPECT_EQ(Focused(), "B") << "a press takes the focus to the control pressed";
    EXPECT_EQ(s.pressed, std::vector<std::string>{"B"});
}

TEST_F(Focus, WhileTheGameClaimsTheArrowsTheyClearTheFocusAndTabStillMovesIt) {
    // Like the board: no main action, the arrows are the game's moves.
    eng::Find("D")->Require<eng::Button>().SetFocusDefault(false);
    bool claimed = true;
    eng::Focus::SetArrowsBelongToGame([&claimed] { return claimed; });
    EXPECT_EQ(Focused(), "-");
    for (eng::Key move : {eng::Key::Left, eng::Key::W}) {
        Key(eng::Key::Tab);
        ASSERT_NE(Focused(), "-");
        Key(move);
        EXPECT_EQ(Focused(), "-");
        EXPECT_FALSE(eng::Focus::RingShown());
    }
    Key(eng::Key::Enter);
    EXPECT_TRUE(s.pressed.empty()) << "Enter after a move presses nothing unseen";
    claimed = false;
    EXPECT_EQ(Walk({eng::Key::Right, eng::Key::Right}), "AB");
}

} // namespace
