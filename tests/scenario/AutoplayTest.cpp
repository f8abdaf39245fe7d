// The autoplayer: the hint's search playing whole games through the real board scene.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/Prefs.h"
#include "scene/Autoplayer.h"
#include "scene/Scenes.h"
#include "static/GameRecords.h"
#include "static/StaticData.h"
#include "support/ProcessState.h"
#include "support/RunTesk.h"
#include "support/TestEngine.h"

using testsupport::RunTesk;

namespace {

struct Line {
    int game = 0, score = -1, largest = -1, moves = -1;
    double ms = -1;
};
Line ParseGame(const std::string& s) {
    Line l;
    EXPECT_EQ(std::sscanf(s.c_str(), "game %d score %d largest %d moves %d ms_per_move %lf", &l.game, &l.score,
                          &l.largest, &l.moves, &l.ms),
              5)
        << s;
    return l;
}

// Runs the autoplayer; `recorded` takes the games the store recorded, before it goes with the engine.
std::vector<std::string> Play(const Autoplayer::Options& o, int& code, std::vector<GameRecord>* recorded = nullptr) {
    test::ResetProcessState();
    test::TestEngine te(test::HeadlessConfig("-", 180, 320)); // small: nobody looks at these frames
    eng::Prefs::SetInt("gdprconsent", 1);
    RegisterScenes(te.engine);
    std::vector<std::string> lines;
    Autoplayer player(te.engine, o, [&lines](const std::string& l) { lines.push_back(l); });
    code = player.Run();
    if (recorded) *recorded = GameRecords::All();
    return lines;
}

} // namespace

TEST(Autoplay, PlaysEachGameThroughTheBoardScreenToTheEndAndSavesAsUsual) {
    // A careless player in the search's place (the first move that does anything, in the order
    // left, down, right, up) loses soon, so the games end in a loss.
    Autoplayer::Options o;
    o.games = 2;
    o.type = 0;
    o.choose = [](const BoardModel& b) {
        for (int move : {0, 2, 1, 3})
            if (b.CanMove(move)) return move;
        return -1;
    };
    int code = -1;
    std::vector<GameRecord> games;
    const std::vector<std::string> lines = Play(o, code, &games);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(lines.size(), 3u);
    int best = 0;
    for (int k = 0; k < 2; ++k) {
        const Line l = ParseGame(lines[static_cast<size_t>(k)]);
        EXPECT_EQ(l.game, k + 1);
        EXPECT_GT(l.moves, 20);
        EXPECT_GE(l.largest, 16);
        EXPECT_GT(l.score, 0);
        best = std::max(best, l.score);
    }
    EXPECT_EQ(lines[2].rfind("summary games 2 mean_score ", 0), 0u) << lines[2];
    // Saved as a player's games are: the best score of the type, and no game left to continue.
    EXPECT_EQ(StaticData::state.bestScore[0], best);
    EXPECT_TRUE(StaticData::state.savedBoards[0].empty());
    // Recorded, and marked as the built-in player's, so no ranking takes them for a player's.
    ASSERT_EQ(games.size(), 2u);
    for (const GameRecord& g : games)
        EXPECT_TRUE(g.autoplay) << g.ToJson();
    test::ResetProcessState();
}

TEST(Autoplay, CutShortGamesOfEveryTypeLeaveTheirBoardSaved) {
    for (int type = 1; type < 4; ++type) {
        SCOPED_TRACE(type);
        Autoplayer::Options o;
        o.games = 1;
        o.type = type;
        o.movesPerGame = 12;
        int code = -1;
        const std::vector<std::string> lines = Play(o, code);
        EXPECT_EQ(code, 0);
        ASSERT_EQ(lines.size(), 2u);
        const Line l = ParseGame(lines[0]);
        EXPECT_EQ(l.moves, 12);
        EXPECT_EQ(StaticData::state.boardType, type);
        EXPECT_FALSE(StaticData::state.savedBoards[static_cast<size_t>(type)].empty());
        EXPECT_EQ(lines[1], "summary games 1 mean_score " + std::to_string(l.score) + " largest " +
                                std::to_string(l.largest) + ":1");
        test::ResetProcessState();
    }
}

TEST(Autoplay, TheCommandLineRefusesWhatItCannotPlay) {
    struct Case {
        std::vector<std::string> args;
        const char* expect;
    };
    const Case cases[] = {
        {{"--headless", "--autoplay", "0"}, "--autoplay wants a number of games"},
        {{"--headless", "--autoplay", "x"}, "--autoplay wants a number of games"},
        {{"--headless", "--autoplay", "2", "--type", "4"}, "--type wants a board type from 0 to 3"},
        {{"--headless", "--type", "1"}, "--type goes with --autoplay N"},
        {{"--headless", "--rules"}, "--rules goes with --autoplay N"},
        {{"--headless", "--autoplay", "1", "--script", "s.txt"}, "--autoplay and --script cannot run together"},
    };
    for (const Case& c : cases) {
        const auto r = RunTesk(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.expect;
        EXPECT_NE(r.output.find(c.expect), std::string::npos) << r.output;
    }
}
