/*
 * Runs coroutine routines on a component of a test engine and steps it by whole frames to pin down
 * when they resume and what ends them. A routine runs at once up to its first co_await, and later
 * progress comes only from Frames(). The routines write through references into locals of the
 * test, so a test reads those logs and counters between steps.
 */
#include "engine/core/Routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "support/TestEngine.h"

namespace {

struct Host : eng::Component {};

// Writes a step into the log around each kind of wait, with the frame it resumed on.
eng::Routine Steps(std::vector<std::string>& log) {
    auto frame = [] { return std::to_string(eng::Engine::Current().frameCount()); };
    log.push_back("begin@" + frame());
    co_await eng::NextFrame();
    log.push_back("next@" + frame());
    co_await eng::EndOfFrame();
    log.push_back("end@" + frame());
    co_await eng::Seconds(0.1f);
    log.push_back("seconds@" + frame());
}

struct Fixture {
    test::TestEngine t;
    Host* host = nullptr;
    Fixture() {
        // Tests dereference host right after construction, so the callback has to have run by the
        // time Load returns.
        t.Load([this] { host = &eng::CreateObject("Host")->Add<Host>(); });
    }
};

TEST(Routine, RunsSynchronouslyToItsFirstWaitThenResumesAtEachKindOfWait) {
    Fixture f;
    std::vector<std::string> log;
    // Taken before the start because Frames(1) moves the counter on by one, and both the
    // next-frame and the end-of-frame entries must carry that number.
    const auto next = std::to_string(f.t.engine.frameCount() + 1);
    f.host->StartRoutine(Steps(log));
    ASSERT_EQ(log.size(), 1u) << "runs inside StartRoutine";
    f.t.Frames(1); // next frame, then the end of that same frame
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "next@" + next);
    EXPECT_EQ(log[2], "end@" + next);
    f.t.Frames(2);
    EXPECT_EQ(log.size(), 3u) << "0.1 s is three frames at 30 fps";
    f.t.Frames(1);
    EXPECT_EQ(log.size(), 4u);
}

TEST(Routine, UntilIsCheckedOncePerFrame) {
    Fixture f;
    bool flag = false;
    int checks = 0;
    bool done = false;
    // A lambda coroutine reads its captures from the closure object, so the closure is kept in a
    // named variable that outlives the routine's last resume.
    auto r = [&]() -> eng::Routine {
        co_await eng::Until([&] {
            ++checks;
            return flag;
        });
        done = true;
    };
    f.host->StartRoutine(r());
    f.t.Frames(3);
    // Three frames give exactly three checks, so StartRoutine itself does not evaluate the
    // condition. The fourth check sees the flag and the body goes on in that same frame.
    EXPECT_EQ(checks, 3);
    flag = true;
    f.t.Frames(1);
    EXPECT_TRUE(done);
}

eng::Routine Forever(int& ticks) {
    while (true) {
        // Counts before waiting, so the synchronous part of StartRoutine already gives one tick.
        ++ticks;
        co_await eng::NextFrame();
    }
}

TEST(Routine, StopsWhenOwnerIsDeactivatedDestroyedOrStoppedByHandle) {
    Fixture f;
    int a = 0, b = 0, c = 0;
    auto* other = &eng::CreateObject("Other")->Add<Host>();
    auto* third = &eng::CreateObject("Third")->Add<Host>();
    f.host->StartRoutine(Forever(a));
    other->StartRoutine(Forever(b));
    const auto h = third->StartRoutine(Forever(c));
    f.t.Frames(2);
    f.host->gameObject().SetActive(false);
    eng::Destroy(&other->gameObject());
    third->StopRoutine(h);
    // Copied with no frame run since the three stops, so even one last resume on the following
    // frame would fail the comparison.
    const int a0 = a, b0 = b, c0 = c;
    f.t.Frames(3);
    EXPECT_EQ(a, a0);
    EXPECT_EQ(b, b0);
    EXPECT_EQ(c, c0);
    f.host->gameObject().SetActive(true);
    f.t.Frames(2);
    EXPECT_EQ(a, a0) << "a stopped routine does not come back on reactivation";
}

TEST(Routine, StartingOnAnInactiveObjectDoesNothing) {
    Fixture f;
    int ticks = 0;
    f.host->gameObject().SetActive(false);
    EXPECT_FALSE(f.host->StartRoutine(Forever(ticks)));
    // Zero ticks shows that the body is not entered at all, not even up to its first wait.
    EXPECT_EQ(ticks, 0);
}

TEST(Routine, RoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
    Fixture f;
    int after = 0;
    auto r = [&]() -> eng::Routine {
        co_await eng::NextFrame();
        f.host->gameObject().SetActive(false);
        co_await eng::NextFrame();
        ++after;
    };
    f.host->StartRoutine(r());
    f.t.Frames(4);
    EXPECT_EQ(after, 0);
}

TEST(Routine, SceneUnloadStopsRoutines) {
    test::TestEngine t;
    Host* host = nullptr;
    t.engine.RegisterScene("Board", [&] { host = &eng::CreateObject("Host")->Add<Host>(); });
    t.engine.LoadSceneNow("Board");
    int ticks = 0;
    host->StartRoutine(Forever(ticks));
    t.engine.LoadScene("Board");
    t.Frames(1);
    // The count is taken after the frame that follows the load request, so a tick within that
    // frame is tolerated and only later ones fail.
    const int at = ticks;
    t.Frames(3);
    EXPECT_EQ(ticks, at);
}

} // namespace
