// The real scene at rest lets the loop sleep in the event wait: nothing on the start screen or on a
// settled board, music playing, asks for a frame until the next timed routine.

#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "static/StaticData.h"

namespace {

using screens::Game;

TEST(Idle, TheStartScreenAndASettledBoardLetTheLoopSleepWithTheMusicOn) {
    Game g(screens::Later([] { StaticData::state.musicOn = true; }));
    const double frame = 1.0 / 30.0;
    EXPECT_EQ(g.t->engine.IdleSeconds(), 0.0) << "the launch animation runs";
    g.PastTheLogo();
    g.Run(1.0);
    ASSERT_GT(g.Plays("morning"), 0) << "the music plays";
    EXPECT_GT(g.t->engine.IdleSeconds(), 10 * frame) << "on the start screen";

    g.Click("PlayButton");
    g.Run(1.5);
    ASSERT_TRUE(g.mm().BoardInFront());
    EXPECT_GT(g.t->engine.IdleSeconds(), 10 * frame) << "on the board";

    g.Key(eng::Key::Left);
    EXPECT_EQ(g.t->engine.IdleSeconds(), 0.0) << "tiles are moving";
    g.Run(1.0);
    EXPECT_GT(g.t->engine.IdleSeconds(), 10 * frame) << "after the move";
}

} // namespace
