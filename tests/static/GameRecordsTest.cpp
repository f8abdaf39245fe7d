// The store of finished games: which games keep their moves, amending by uid, the CSV export and
// the compact move log.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "engine/platform/Prefs.h"
#include "static/GameRecords.h"

namespace {

class GameRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Prefs::Open(""); }
    void TearDown() override { eng::Prefs::Close(); }

    static GameRecord Game(std::int64_t uid, std::int32_t type, std::int32_t score) {
        GameRecord g;
        g.uid = uid;
        g.type = type;
        g.score = score;
        g.ended = "lost";
        g.hasMoves = true;
        g.first = {{0, 2}, {5, 4}};
        g.log = GameRecord::EncodeStep({1, 3, 2});
        g.moves = 1;
        return g;
    }
};

} // namespace

TEST_F(GameRecordsTest, OnlyTheTenBestOfEachTypeAndTheLastFiftyKeepTheirMoves) {
    // 70 games: scores rise then fall so the best are neither the first nor the last recorded.
    std::set<std::int64_t> expect;
    for (int k = 1; k <= 70; ++k) {
        const std::int32_t type = k % 2;
        const std::int32_t score = k <= 35 ? k * 10 : (71 - k) * 10 - 5;
        GameRecords::Put(Game(k, type, score));
        if (k > 20) expect.insert(k); // the last fifty
    }
    for (std::int32_t type = 0; type < 2; ++type)
        for (const GameRecord& g : GameRecords::Best(GameRecords::All(), type, 10))
            expect.insert(g.id);
    std::set<std::int64_t> kept;
    for (const GameRecord& g : GameRecords::All()) {
        if (g.hasMoves) kept.insert(g.id);
        EXPECT_EQ(g.hasMoves, !g.log.empty());
    }
    EXPECT_EQ(kept, expect);
    EXPECT_EQ(GameRecords::All().size(), 70u);
    // The best of type 1 is game 35 (350 points), recorded long before the last fifty.
    EXPECT_EQ(GameRecords::Best(GameRecords::All(), 1, 1).front().id, 35);
    EXPECT_TRUE(kept.count(35));
}

TEST_F(GameRecordsTest, TheSameGameRecordedAgainReplacesItsRecord) {
    const GameRecord first = GameRecords::Put(Game(7, 0, 100));
    GameRecords::Put(Game(8, 0, 50));
    GameRecord amended = Game(7, 0, 300);
    amended.takeBack = true;
    EXPECT_EQ(GameRecords::Put(amended).id, first.id);
    const auto all = GameRecords::All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].score, 300);
    EXPECT_TRUE(all[0].takeBack);
}

TEST_F(GameRecordsTest, ExportsOneCsvRowAGameUnderOneHeader) {
    GameRecord g = Game(1, 3, 1234);
    g.largestTile = 128;
    g.seconds = 75.25;
    g.date = "2026-05-04T18:30:00Z";
    g.takeBack = true;
    GameRecords::Put(g);
    GameRecord h = Game(2, 0, 8);
    h.ended = "abandoned";
    h.date = "bad,date"; // a hand-edited store must not shift the columns
    GameRecords::Put(h);
    std::stringstream csv(GameRecords::Csv(GameRecords::All()));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "game,board,score,largest_tile,moves,seconds_played,ended_at,take_back,ended,moves_kept");
    std::getline(csv, line);
    EXPECT_EQ(line, "1,8x8,1234,128,1,75.2,2026-05-04T18:30:00Z,yes,lost,yes");
    std::getline(csv, line);
    EXPECT_EQ(line, "2,4x4,8,0,1,0.0,bad date,no,abandoned,yes");
    EXPECT_FALSE(std::getline(csv, line));
}
