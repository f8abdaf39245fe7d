// The replay: an honest game passes, every way of claiming a game that was not played fails with
// its reason, and a ranked game must have taken every tile from its ticket's seed.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "rules/GameReplay.h"
#include "rules/PlayedGame.h"

namespace {

// Builds a record of a game resumed from a saved board with no move played since. Score and
// largest tile are made to agree with the start, which leaves one question for Verify: whether
// these tiles can have made startScore.
GameRecord Resumed(std::vector<PlacedTile> first, std::int32_t startScore) {
    GameRecord g;
    g.type = 0;
    g.hasMoves = true;
    g.first = std::move(first);
    g.startScore = startScore;
    g.score = startScore;
    g.largestTile = 0;
    // Reads g.first, because the parameter has been moved from by now.
    for (const PlacedTile& t : g.first)
        g.largestTile = std::max(g.largestTile, t.value);
    return g;
}

} // namespace

TEST(GameReplay, AnHonestGameOfEveryTypeVerifiesAndRanksOnItsOwnSeedOnly) {
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        const GameRecord g = rulestest::PlayedGame(1000 + static_cast<std::uint64_t>(type), type, 400);
        // A game that ended after a few moves would prove little, so a short one fails the test
        // outright.
        ASSERT_GT(g.moves, 50);
        const GameReplay::Result r = GameReplay::Verify(g);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_FALSE(r.fromSavedBoard);
        const GameReplay::Result ranked = GameReplay::VerifyRanked(g, 1000 + static_cast<std::uint64_t>(type));
        EXPECT_TRUE(ranked.ok) << ranked.error;
        EXPECT_EQ(ranked.grid.score, g.score);
        // The seeds in use are 1000 to 1003, one for each type, so 999 belongs to none of these
        // games.
        EXPECT_FALSE(GameReplay::VerifyRanked(g, 999).ok) << "another seed gives other tiles";
    }
}

TEST(GameReplay, RefusesAGameThatWasNotPlayed) {
    const GameRecord honest = rulestest::PlayedGame(77, 0, 200);
    // The untouched record has to pass first, so that each refusal below can only come from its
    // edit.
    ASSERT_TRUE(GameReplay::Verify(honest).ok);
    struct Cheat {
        const char* what;
        std::function<void(GameRecord&)> edit;
        std::string reason;
    };
    const Cheat cheats[] = {
        {"claims more points", [](GameRecord& g) { g.score += 4; }, "score"},
        {"claims a bigger tile", [](GameRecord& g) { g.largestTile *= 2; }, "largest tile"},
        {"claims a move more", [](GameRecord& g) { ++g.moves; }, "claims"},
        {"claims a loss", [](GameRecord& g) { g.ended = GameRecord::End::Lost; }, "still has a move"},
        {"a new tile on a taken square",
         [](GameRecord& g) {
             // The first two characters of the log are the first move. It is rewritten to put its
             // new 2 on the square where a first tile lay.
             g.log.replace(0, 2, GameRecord::EncodeStep({0, g.first[0].square, 2}));
         },
         ""},
        {"first tiles of 2048 and 2048", [](GameRecord& g) { g.first[0].value = g.first[1].value = 2048; },
         "cannot have made"},
        {"a first tile of 3", [](GameRecord& g) { g.first[0].value = 3; }, "does not fit"},
        {"two first tiles on one square", [](GameRecord& g) { g.first[1].square = g.first[0].square; }, "does not fit"},
        {"no first tiles", [](GameRecord& g) { g.first.clear(); }, "no first tiles"},
        {"two billion points to start with",
         [](GameRecord& g) {
             // The score rises by the same amount, so the total still adds up and the start itself
             // has to be refused. The sum stays below 2147483647, the top of a 32-bit score.
             g.startScore = 2000000000;
             g.score += 2000000000;
         },
         "cannot have made"},
    };
    for (const Cheat& c : cheats) {
        // A fresh copy for each case, so the edits do not pile up.
        GameRecord g = honest;
        c.edit(g);
        const GameReplay::Result r = GameReplay::Verify(g);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.what << ": " << r.error;
    }
}

// A record that began from a saved board is checked as such: its score must be one its tiles can
// have brought (every point scored is in a tile still on the board).
TEST(GameReplay, ASavedBoardMustHoldTheScoreItsTilesCanHaveMade) {
    std::vector<PlacedTile> sixteen;
    for (int k = 0; k < 16; ++k)
        sixteen.push_back({k, 1024});
    struct Case {
        std::vector<PlacedTile> first;
        std::int32_t startScore;
        bool ok;
    };
    // Built of 2s alone, a tile 2^n has brought (n-1) x 2^n points; built of 4s alone, (n-2) x
    // 2^n. So 2048, which is 2^11, stands for 9 x 2048 to 10 x 2048 points, and two of them for
    // 36864 to 40960. For 1024 the lower bound is 8 x 1024, which makes 131072 for sixteen tiles;
    // one point less is refused.
    const Case cases[] = {
        {{{0, 2048}, {1, 2048}}, 0, false},
        {{{0, 2048}, {1, 2048}}, 2 * 9 * 2048, true},  // every 4 came as a 4
        {{{0, 2048}, {1, 2048}}, 2 * 10 * 2048, true}, // every tile built of 2s
        {{{0, 2048}, {1, 2048}}, 2 * 10 * 2048 + 4, false},
        {{{0, 4}, {5, 4}}, 8, true},
        {sixteen, 16 * 8 * 1024 - 1, false},
        {sixteen, 16 * 8 * 1024, true},
    };
    for (const Case& c : cases) {
        const GameRecord g = Resumed(c.first, c.startScore);
        const GameReplay::Result r = GameReplay::Verify(g);
        EXPECT_EQ(r.ok, c.ok) << c.first.size() << " tiles from " << c.startScore << ": " << r.error;
        // The flag is set on refused records as well as on those that pass.
        EXPECT_TRUE(r.fromSavedBoard);
    }
}

TEST(GameReplay, ARankedGameTakesEveryTileFromItsSeed) {
    const GameRecord honest = rulestest::PlayedGame(4242, 0, 120);
    ASSERT_TRUE(GameReplay::VerifyRanked(honest, 4242).ok);
    struct Cheat {
        const char* what;
        std::function<void(GameRecord&)> edit;
        std::string reason;
    };
    // Swapping the first tiles leaves the same board, so it is caught only because the tiles are
    // compared in the order the seed gives them.
    const Cheat cheats[] = {
        {"first tiles swapped", [](GameRecord& g) { std::swap(g.first[0], g.first[1]); }, "first tiles"},
        {"a 4 for a first 2", [](GameRecord& g) { g.first[0].value = g.first[0].value == 2 ? 4 : 2; }, "first tiles"},
        {"points to start with",
         [](GameRecord& g) {
             g.startScore = 4;
             g.score += 4;
         },
         "first tiles"},
        {"a new tile of the player's choosing",
         [](GameRecord& g) {
             std::string error;
             // Steps count from 0 here and take two characters, so step 3 is characters 6 and 7 of
             // the log. The error counts from 1 and calls it move 4. Only the tile's value
             // changes; the move and the square stay as played.
             GameRecord::Step s = *GameRecord::StepAt(g.log, 3, error);
             s.value = s.value == 2 ? 4 : 2;
             g.log.replace(6, 2, GameRecord::EncodeStep(s));
         },
         "move 4"},
    };
    for (const Cheat& c : cheats) {
        GameRecord g = honest;
        c.edit(g);
        const GameReplay::Result r = GameReplay::VerifyRanked(g, 4242);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.what << ": " << r.error;
    }
}

TEST(GameReplay, PlaysTheLogMoveByMoveAndStopsAtTheFirstBadOne) {
    GameRecord g = rulestest::PlayedGame(9, 2, 60);
    // The second argument caps the moves played; without it, as below, Play goes through the whole
    // log.
    const GameReplay::Result partial = GameReplay::Play(g, 10);
    ASSERT_TRUE(partial.ok);
    EXPECT_EQ(partial.moves, 10);
    // Offset 20 is where the eleventh step begins, after ten steps of two characters, and the
    // error names it as move 11.
    g.log.replace(20, 2, "*A");
    const GameReplay::Result r = GameReplay::Play(g);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("move 11 of the log is not a move"), std::string::npos) << r.error;
    // One step more than the limit allows, at two characters a step.
    g.log = std::string(2 * (static_cast<size_t>(GameRecord::maxMoves) + 1), 'A');
    EXPECT_NE(GameReplay::Play(g).error.find("more than"), std::string::npos);
}
