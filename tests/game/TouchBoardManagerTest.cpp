// Swipes and direction keys on the real board screen.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/BoardFixture.h"
#include "game/TouchBoardManager.h"

using boardtest::BoardFixture;
using boardtest::Record;

TEST(Swipe, TheLongerAxisPastSixtyPixelsDecidesTheDirection) {
    struct Case {
        float fingerDx, fingerDy; // how the finger moved, screen pixels, y up
        int move;
    };
    const Case cases[] = {
        {61, 10, 1}, {60, 10, -1}, {-61, 0, 0},   {-60, 0, -1}, {0, -61, 2},
        {5, 61, 3},  {70, 70, 3},  {-70, -70, 2}, {0, 0, -1},   {59, 59, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TouchBoardManager::DirectionOf(-c.fingerDx, -c.fingerDy), c.move) << c.fingerDx << ", " << c.fingerDy;
}

class BoardInput : public BoardFixture {
protected:
    eng::Vec2 TouchAreaCentre() const {
        return te->engine.CanvasToWindow(eng::Find("BoardTouchArea")->rect().CanvasCenter());
    }
    // The screen-change cover takes the touches while it fades away from a fresh board.
    void WaitForTheCover() { te->RunFor(0.3); }
    int Merges() const {
        int n = 0;
        for (const auto& p : Recording()->plays())
            n += p.clip == "merge" ? 1 : 0;
        return n;
    }
};

TEST_F(BoardInput, ALongSwipeMovesOnceAndTheNextMoveNeedsANewTouch) {
    Open(true);
    // Every row can merge again after any first move, so a second move would be heard.
    Reload(Record({{2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}}, 0));
    WaitForTheCover();
    Recording()->Clear();
    te->Drag(TouchAreaCentre(), {-320, 0}, 16); // longer than a whole move cycle
    Settle();
    EXPECT_EQ(Merges(), 1);
    EXPECT_EQ(Value(0, 0), 4);
    te->Drag(TouchAreaCentre(), {-320, 0}, 16);
    Settle();
    EXPECT_EQ(Merges(), 2);
    EXPECT_EQ(Value(0, 0), 8);
}

TEST_F(BoardInput, ADragOfSixtyPixelsIsNotASwipe) {
    Open();
    Reload(Record({{2, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0));
    WaitForTheCover();
    te->Drag(TouchAreaCentre(), {60, 0});
    Settle();
    EXPECT_EQ(Occupied(), 1);
    EXPECT_EQ(Value(0, 0), 2);
    te->Drag(TouchAreaCentre(), {61, -10}); // window y points down: this is up and to the right
    Settle();
    EXPECT_EQ(Value(3, 0), 2);
    EXPECT_EQ(Occupied(), 2);
}

TEST_F(BoardInput, ArrowKeysAndWasdMoveTheTilesWhileTheBoardIsInFront) {
    Open();
    struct Case {
        eng::Key key;
        int i, j; // where the tile from (1, 1) ends
    };
    const Case cases[] = {
        {eng::Key::Left, 0, 1}, {eng::Key::A, 0, 1}, {eng::Key::Right, 3, 1}, {eng::Key::D, 3, 1},
        {eng::Key::Down, 1, 0}, {eng::Key::S, 1, 0}, {eng::Key::Up, 1, 3},    {eng::Key::W, 1, 3},
    };
    const std::string oneTile = Record({{0, 0, 0, 0}, {0, 8, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        Reload(oneTile);
        te->engine.InjectKey(c.key);
        te->Frames(1);
        Settle();
        EXPECT_EQ(Value(c.i, c.j), 8);
        EXPECT_EQ(Occupied(), 2);
    }
    // Not while another screen is in front.
    Reload(oneTile);
    StaticData::state.screen = Screen::Start;
    te->engine.InjectKey(eng::Key::Left);
    te->Frames(1);
    Settle();
    EXPECT_EQ(Value(1, 1), 8);
    EXPECT_EQ(Occupied(), 1);
}
