// The hint on the real board screen: the key and the control, the arrow and when it goes, and
// answers that come back for a board that has changed.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "game/BoardFixture.h"
#include "game/HintManager.h"

namespace boardtest {

namespace {

// Column 0 empty, the rest locked: sliding left is the only move.
const std::string kOnlyLeft = Record({{0, 2, 4, 2}, {0, 4, 2, 4}, {0, 2, 4, 2}, {0, 4, 2, 4}}, 0);

} // namespace

class Hint : public BoardFixture {
protected:
    void OpenOn(const std::string& record) {
        Open();
        Reload(record);
        hints = eng::Find("Hint")->Get<HintManager>();
    }
    [[nodiscard]] static bool ArrowShown() { return eng::Find("HintArrow") != nullptr; }
    [[nodiscard]] std::string ArrowLine() const {
        const std::string dump = te->engine.DumpScene();
        const size_t at = dump.find("HintArrow");
        return at == std::string::npos ? std::string{} : dump.substr(at, dump.find('\n', at) - at);
    }
    HintManager* hints = nullptr;
};

TEST_F(Hint, TheKeyAndTheControlShowTheArrowUntilTheNextMoveOrNewGame) {
    OpenOn(kOnlyLeft);
    EXPECT_FALSE(ArrowShown());
    te->engine.InjectKey(eng::Key::H);
    te->Frames(1);
    ASSERT_TRUE(ArrowShown());
    EXPECT_EQ(hints->shownMove(), 0);
    EXPECT_EQ(ArrowLine().rfind("HintArrow dir=left rect=", 0), 0u) << ArrowLine();

    gm->MoveCells(0);
    te->Frames(1);
    EXPECT_FALSE(ArrowShown()) << "the arrow outlives the move";
    Settle();

    ASSERT_TRUE(te->Click("HintButton"));
    te->Frames(1);
    ASSERT_TRUE(ArrowShown());
    EXPECT_TRUE(gm->ToModel().CanMove(hints->shownMove()));
    ASSERT_TRUE(te->Click("BoardNewGame"));
    EXPECT_FALSE(ArrowShown()) << "the arrow outlives New Game";
}

TEST_F(Hint, AnAnswerForABoardThatHasChangedIsDropped) {
    // Both ways an answer comes back: waited for at the frame (the headless clock) and picked up
    // whenever the worker is done (a real clock).
    // The board changes by a move, or by a new game that leaves it at rest at once.
    for (bool waits : {true, false}) {
        for (bool byMove : {true, false}) {
            SCOPED_TRACE(std::string(waits ? "answer at the frame" : "answer when ready") +
                         (byMove ? ", a move" : ", a new game"));
            OpenOn(kOnlyLeft);
            hints->answerEveryFrame = waits;
            hints->ShowHint();
            if (byMove)
                gm->MoveCells(0);
            else
                gm->NewGame();
            hints->WaitForWorker();
            Settle();
            EXPECT_FALSE(ArrowShown());
            EXPECT_EQ(hints->shownMove(), -1);
            EXPECT_FALSE(hints->searching());
        }
    }
}

TEST_F(Hint, TheAnswerWakesALoopAtRest) {
    // A real clock: the answer comes whenever the worker is done, while the loop may be resting.
    OpenOn(kOnlyLeft);
    hints->answerEveryFrame = false;
    for (int k = 0; k < 60 && te->engine.IdleSeconds() <= 1.0; ++k)
        te->Frames(1);
    ASSERT_GT(te->engine.IdleSeconds(), 1.0) << "the board comes to rest";
    hints->ShowHint();
    hints->WaitForWorker();
    EXPECT_EQ(te->engine.IdleSeconds(), 0.0) << "the answer waits for a frame that would never come";
    te->Frames(1);
    ASSERT_TRUE(ArrowShown());
    EXPECT_EQ(hints->shownMove(), 0);
}

TEST_F(Hint, AHintAskedForDuringAMoveIsForTheBoardTheMoveLeaves) {
    OpenOn(kOnlyLeft);
    gm->MoveCells(0);
    ASSERT_TRUE(gm->isMoving);
    hints->ShowHint();
    Settle();
    ASSERT_TRUE(ArrowShown());
    EXPECT_TRUE(gm->ToModel().CanMove(hints->shownMove()));
}

TEST_F(Hint, ALostBoardShowsNoArrow) {
    OpenOn(Record({{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 4}, {4, 2, 4, 2}}, 0));
    hints->ShowHint();
    te->Frames(2);
    EXPECT_FALSE(ArrowShown());
    EXPECT_FALSE(hints->searching());
}

} // namespace boardtest
