// The frame cycle, input and the pointer event system.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/MessageChannel.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "support/TestEngine.h"

namespace {

// Logs each Update. The log pointer is set by the test after Load and has to be set before the
// first frame, since Update uses it unchecked.
struct Order : eng::Component {
    std::vector<std::string>* log = nullptr;
    void Update() override { log->push_back("update"); }
};

// Follows one routine through two frames beside a component's Update, and checks that the test
// clock advances by fixed steps rather than by real time.
TEST(Frame, StepsRunInOrderAndTheTestClockIsFixed) {
    test::TestEngine t;
    std::vector<std::string> log;
    Order* o = nullptr;
    t.Load([&] { o = &eng::CreateObject("O")->Add<Order>(); });
    o->log = &log;
    // The lambda stays in a named variable because a coroutine reads captures through the lambda
    // object, which must therefore outlive the routine.
    auto r = [&]() -> eng::Routine {
        co_await eng::EndOfFrame();
        log.push_back("end-of-frame");
        co_await eng::NextFrame();
        log.push_back("next-frame");
    };
    o->StartRoutine(r());
    t.Frames(2);
    // The first two entries come from frame one and the last two from frame two, so a routine
    // waiting for the next frame resumes after that frame's Update.
    EXPECT_EQ(log, (std::vector<std::string>{"update", "end-of-frame", "update", "next-frame"}));
    EXPECT_FLOAT_EQ(eng::Time::deltaTime(), 1.f / 30.f);
    // Load adds nothing to the clock: two frames of 1/30 second are all the time that has passed.
    EXPECT_NEAR(t.engine.time(), 2.0 / 30.0, 1e-6);
}

TEST(Frame, AFrameThatChangesNothingIsNotDrawnAgain) {
    test::TestEngine t;
    eng::Image* img = nullptr;
    t.Load([&] { img = &eng::CreateObject("I")->Add<eng::Image>(eng::Sprite::Plain(), eng::Color{1, 0, 0, 1}); });
    t.Frames(2);
    // Counted once the first picture has been drawn, so the checks below depend on differences and
    // not on how many draws the start took.
    const int drawn = t.engine.framesDrawn();
    t.Frames(5);
    EXPECT_EQ(t.engine.framesDrawn(), drawn);
    img->SetColor({0, 1, 0, 1});
    t.Frames(1);
    EXPECT_EQ(t.engine.framesDrawn(), drawn + 1);
}

// Each case makes one thing due and reads how long the loop may rest, then runs frames until
// nothing is due again, so the next case starts from rest.
TEST(Frame, TheLoopRestsOnlyWhenNothingIsDueUntilTheNearestTimedRoutineOrAWake) {
    test::TestEngine t;
    eng::Image* img = nullptr;
    Order* o = nullptr;
    std::vector<std::string> log;
    t.Load([&] {
        o = &eng::CreateObject("O")->Add<Order>();
        img = &eng::CreateObject("I")->Add<eng::Image>(eng::Sprite::Plain(), eng::Color{1, 0, 0, 1});
    });
    o->log = &log;
    t.Frames(2);
    // Nothing at all: no wake is due; only an event or a Wake ends the rest.
    EXPECT_EQ(t.engine.IdleSeconds(), eng::Engine::kNothingDue);

    // Here make causes the one due thing, and idle is the rest expected right after it in seconds,
    // where 0 means the next frame must run at once.
    struct Case {
        const char* what;
        std::function<void()> make;
        double idle;
    };
    bool flag = false;
    // The two cases that use a thread join it before returning, so whatever the worker sent has
    // been delivered before the idle time is read.
    const Case cases[] = {
        {"a timed routine", [&] { o->StartRoutine([]() -> eng::Routine { co_await eng::Seconds(0.5f); }()); }, 0.5},
        {"a routine every frame", [&] { o->StartRoutine([]() -> eng::Routine { co_await eng::NextFrame(); }()); }, 0},
        {"a condition",
         [&] { o->StartRoutine([&]() -> eng::Routine { co_await eng::Until([&] { return flag; }); }()); }, 0},
        {"something to draw",
         [&] {
             img->SetColor({0, 1, 0, 1});
         },
         0},
        {"a key waiting", [&] { t.engine.InjectKey(eng::Key::Enter); }, 0},
        {"a touch waiting",
         [&] {
             t.engine.InjectPointerDown({10, 10});
         },
         0},
        // A worker handing over a result (a hint, the online service's answers).
        {"a wake from another thread", [] { std::thread(eng::Engine::Wake).join(); }, 0},
        {"a plugin's message", [] { std::thread([] { eng::MessageChannel::Send("O", "Ping", ""); }).join(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.Frames(1);
        c.make();
        // Read with no frame between, because a frame would use up the key, touch or wake being
        // measured.
        EXPECT_NEAR(t.engine.IdleSeconds(), c.idle, 1e-4);
        // Whatever it was, it passes, and the loop may sleep again.
        flag = true;
        // Lifts the finger that the touch case put down; the same call is made after the other
        // cases too.
        t.engine.InjectPointerUp({10, 10});
        // Twenty frames of 1/30 second are about 0.67 seconds, enough to outlast the 0.5 second
        // wait of the timed routine.
        t.Frames(20);
        EXPECT_EQ(t.engine.IdleSeconds(), eng::Engine::kNothingDue);
    }
    // With nothing due, the limit alone decides the rest, and the next frame clears it.
    t.engine.LimitIdle(0.25);
    EXPECT_DOUBLE_EQ(t.engine.IdleSeconds(), 0.25) << "a script waiting that long";
    t.Frames(1);
    EXPECT_EQ(t.engine.IdleSeconds(), eng::Engine::kNothingDue) << "for one frame only";
}

TEST(Canvas, Is1080UnitsWideAndCoversTheWholeWindowInEveryShape) {
    struct Case {
        int w, h;
        // The width is fixed at 1080 units, so the height is 1080 * h / w: 1280x720 gives 1080 *
        // 720 / 1280 = 607.5.
        float canvasHeight;
    };
    for (const Case c : {Case{540, 960, 1920.f}, Case{1280, 720, 607.5f}, Case{800, 800, 1080.f}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        test::TestEngine t(test::HeadlessConfig("-", c.w, c.h));
        EXPECT_FLOAT_EQ(t.engine.CanvasSize().x, 1080.f);
        EXPECT_FLOAT_EQ(t.engine.CanvasSize().y, c.canvasHeight);
        // The canvas corners are the window corners: no side bands.
        EXPECT_NEAR(t.engine.CanvasToWindow({0, 0}).x, 0.f, 1e-3);
        // Canvas y runs up and window y runs down, so the canvas origin is the lower left corner,
        // at window y = h.
        EXPECT_NEAR(t.engine.CanvasToWindow({0, 0}).y, static_cast<float>(c.h), 1e-3);
        EXPECT_NEAR(t.engine.CanvasToWindow(t.engine.CanvasSize()).x, static_cast<float>(c.w), 1e-3);
        EXPECT_NEAR(t.engine.CanvasToWindow(t.engine.CanvasSize()).y, 0.f, 1e-3);
        // An arbitrary inner point goes to the canvas and back, which shows that the two
        // conversions undo each other and not only that the corners agree.
        const eng::Vec2 back = t.engine.WindowToCanvas({100, 50});
        EXPECT_NEAR(t.engine.CanvasToWindow(back).x, 100.f, 1e-3);
        EXPECT_NEAR(t.engine.CanvasToWindow(back).y, 50.f, 1e-3);
    }
}

TEST(Canvas, ResizingTakesTheNewShapeAndDrawsIt) {
    test::TestEngine t(test::HeadlessConfig("-", 540, 960));
    // Draws the first picture beforehand, so the extra draw counted below can only come from the
    // resize.
    t.Frames(1);
    t.engine.Resize(1280, 720);
    EXPECT_EQ(t.engine.WindowWidth(), 1280);
    EXPECT_FLOAT_EQ(t.engine.CanvasSize().y, 607.5f);
    const int drawn = t.engine.framesDrawn();
    t.Frames(1);
    EXPECT_EQ(t.engine.framesDrawn(), drawn + 1);
    std::vector<eng::Rgba8> px;
    int w = 0, h = 0;
    // Reading back shows that the drawn surface took the new size too, not just the engine's own
    // numbers.
    ASSERT_TRUE(t.engine.renderer().ReadPixels(px, w, h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
}

TEST(Dump, EveryLineEndsWithTheWindowRectangleAfterEveryScale) {
    // 1080x1920 window: one canvas unit is one pixel, y up in the canvas and down in the window.
    test::TestEngine t(test::HeadlessConfig("-", 1080, 1920));
    t.Load([] {
        auto* parent = eng::CreateObject("Parent");
        parent->rect().SetAnchor({0, 0});
        // With the pivot in the lower left corner the scale stretches the box only to the right
        // and up, leaving that corner at (100, 200).
        parent->rect().SetPivot({0, 0});
        parent->rect().SetAnchoredPosition({100, 200});
        parent->rect().SetSize(50, 40);
        parent->rect().SetLocalScale({2, 3, 1});
        // A child turned a quarter: its 30x10 box stands 10 wide and 30 tall, at the parent's centre.
        auto* child = eng::CreateObject("Turned", parent);
        child->rect().SetSize(30, 10);
        child->rect().SetRotation(90);
        eng::CreateObject("Hidden", parent)->SetActive(false);
    });
    // The rect field gives left, top, width and height in window pixels. Turned reaches canvas y
    // 260 + 45 = 305, so its top is 1920 - 305 = 1615. Its line has no scale field, although its
    // parent's scale enlarges its box.
    const std::string dump = t.engine.DumpScene();
    // Parent: x 100..200, canvas y 200..320, so window y 1600..1720.
    EXPECT_NE(dump.find("Parent scale=2.00,3.00 rect=100,1600,100,120\n"), std::string::npos) << dump;
    // Child at the parent's centre (150, 260): 10x30 in the parent's units, scaled 2x3 on screen.
    EXPECT_NE(dump.find("  Turned rect=140,1615,20,90\n"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("Hidden"), std::string::npos) << dump;
}

// Two buttons share the canvas centre, a 400-unit one below and a 200-unit one above it, each with
// its own click counter. The callbacks hold this, so a Pointer must stay where it was built.
struct Pointer {
    test::TestEngine t;
    int lowClicks = 0, highClicks = 0;
    eng::GameObject* high = nullptr;
    Pointer() {
        t.Load([this] {
            auto* low = eng::CreateObject("Low");
            low->rect().SetSize(400, 400);
            low->Add<eng::Image>(eng::Sprite::Plain(), eng::Color{}, true);
            low->Add<eng::Button>().OnClick([this] { ++lowClicks; });
            // Made after Low, and so drawn over it and asked first by the pointer.
            high = eng::CreateObject("High");
            high->rect().SetSize(200, 200);
            high->Add<eng::Image>(eng::Sprite::Plain(), eng::Color{}, true);
            high->Add<eng::Button>().OnClick([this] { ++highClicks; });
        });
    }
};

TEST(Pointer, ClickGoesToTheTopmostElementUnderThePointer) {
    Pointer p;
    ASSERT_TRUE(p.t.Click("High"));
    EXPECT_EQ(p.highClicks, 1);
    EXPECT_EQ(p.lowClicks, 0);
    // A point on Low only.
    const eng::Vec2 edge = p.t.engine.CanvasToWindow({540 + 150, 960});
    p.t.engine.InjectPointerDown(edge);
    p.t.Frames(1);
    p.t.engine.InjectPointerUp(edge);
    p.t.Frames(1);
    EXPECT_EQ(p.lowClicks, 1);
}

// Either setting on the group takes High out of the pointer's way, so Low gets the click. A button
// that is merely disabled behaves differently and still stops it.
TEST(Pointer, GroupsThatAreNotInteractableOrDoNotBlockAreSkipped) {
    Pointer p;
    auto& g = p.high->Add<eng::CanvasGroup>();
    g.SetInteractable(false);
    p.t.Click("High");
    EXPECT_EQ(p.highClicks, 0);
    EXPECT_EQ(p.lowClicks, 1) << "the touch passes through to what lies behind";
    // Restored first, so that the second click tests the raycast setting alone.
    g.SetInteractable(true);
    g.SetBlocksRaycasts(false);
    p.t.Click("High");
    EXPECT_EQ(p.lowClicks, 2);
}

TEST(Pointer, ReleaseAwayFromThePressedButtonIsNoClick) {
    Pointer p;
    const eng::Vec2 c = p.t.engine.CanvasToWindow({540, 960});
    p.t.engine.InjectPointerDown(c);
    p.t.Frames(1);
    // Window point (1, 1) is in the top left corner, outside both buttons. The sum of the counters
    // then shows that neither of them clicked.
    p.t.engine.InjectPointerUp({1, 1});
    p.t.Frames(1);
    EXPECT_EQ(p.highClicks + p.lowClicks, 0);
}

TEST(Pointer, DisabledButtonDoesNotClick) {
    Pointer p;
    p.high->Require<eng::Button>().SetInteractable(false);
    p.t.Click("High");
    EXPECT_EQ(p.highClicks, 0);
    EXPECT_EQ(p.lowClicks, 0) << "the disabled button still catches the touch";
}

// The phase describes the latest frame only, so it is read after each one. A frame with no pointer
// event gives Stationary, and an ended touch stays readable for one frame before the count drops
// to zero.
TEST(Input, MouseDragIsTouchZeroWithItsPhases) {
    test::TestEngine t;
    t.Load([] {});
    std::vector<eng::TouchPhase> phases;
    t.engine.InjectPointerDown({100, 500});
    t.Frames(1);
    phases.push_back(eng::Input::GetTouch(0).phase);
    t.engine.InjectPointerMove({160, 500});
    t.Frames(1);
    // Kept as a copy, because the following frames give touch zero new values while the delta and
    // position are checked at the end.
    const eng::Touch moved = eng::Input::GetTouch(0);
    phases.push_back(moved.phase);
    t.Frames(1);
    phases.push_back(eng::Input::GetTouch(0).phase);
    t.engine.InjectPointerUp({160, 500});
    t.Frames(1);
    phases.push_back(eng::Input::GetTouch(0).phase);
    t.Frames(1);
    EXPECT_EQ(eng::Input::touchCount(), 0);
    EXPECT_EQ(phases, (std::vector<eng::TouchPhase>{eng::TouchPhase::Began, eng::TouchPhase::Moved,
                                                    eng::TouchPhase::Stationary, eng::TouchPhase::Ended}));
    EXPECT_FLOAT_EQ(moved.deltaPosition.x, 60.f);
    EXPECT_FLOAT_EQ(moved.position.y, 960.f - 500.f) << "touch positions have y up";
}

TEST(Input, KeyIsDownForOneFrame) {
    test::TestEngine t;
    t.Load([] {});
    t.engine.InjectKey(eng::Key::Escape);
    t.Frames(1);
    EXPECT_TRUE(eng::Input::GetKeyDown(eng::Key::Escape));
    // No key release is injected: the next frame alone ends the key's down state.
    t.Frames(1);
    EXPECT_FALSE(eng::Input::GetKeyDown(eng::Key::Escape));
}

struct PauseProbe : eng::Component {
    std::vector<bool> pauses;
    void OnApplicationPause(bool p) override { pauses.push_back(p); }
};

TEST(Frame, QuitDeliversThePauseHookFirst) {
    test::TestEngine t;
    PauseProbe* p = nullptr;
    t.Load([&] { p = &eng::CreateObject("P")->Add<PauseProbe>(); });
    // The hook has run, once and with true, by the time this returns. The following Frame then
    // answers false, which tells a loop to stop.
    t.engine.RequestQuit();
    EXPECT_EQ(p->pauses, std::vector<bool>{true});
    EXPECT_FALSE(t.engine.Frame());
}

} // namespace
