// The board draws its tiles from whatever source it is given: a game played on the real board
// from a seeded source is, tile for tile, the game that seed makes, with a time for every move and
// the help it had on its record.

#include "game/BoardFixture.h"
#include "rules/GameReplay.h"
#include "rules/NewTiles.h"

namespace boardtest {

class TileSource : public BoardFixture {};

TEST_F(TileSource, AGamePlayedFromASeedReplaysAsThatSeedsRankedGame) {
    Open();
    SeededTileSource source(314159);
    gm->SetTileSource(&source);
    gm->NewGame();
    SeededTileSource again(314159);
    const auto first = NewTiles::DrawFirstTiles(again, *BoardType::FromIndex(0));
    EXPECT_EQ(Value(first[0].square % 4, first[0].square / 4), first[0].value);
    EXPECT_EQ(Value(first[1].square % 4, first[1].square / 4), first[1].value);

    int moves = 0;
    for (int k = 0; k < 40 && !gm->gamelost; ++k) {
        for (int move : {2, 0, 1, 3}) {
            if (!gm->CheckThisMove(move)) continue;
            gm->MoveCells(move);
            Settle();
            ++moves;
            break;
        }
    }
    const GameRecord& g = gm->Recorder().Game();
    ASSERT_EQ(g.moves, moves);
    EXPECT_EQ(g.times.size(), static_cast<size_t>(moves));
    for (std::uint32_t ms : g.times)
        EXPECT_GT(ms, 0u) << "a move takes its move cycle's time at least";
    EXPECT_FALSE(g.hint || g.autoplay);
    const GameReplay::Result r = GameReplay::VerifyRanked(g, 314159);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.grid.cells, gm->model.cells);
    EXPECT_FALSE(GameReplay::VerifyRanked(g, 314158).ok);

    ASSERT_TRUE(te->Click("HintButton"));
    for (int k = 0; k < 30 && !gm->Recorder().Game().hint; ++k)
        te->Frames(1);
    EXPECT_TRUE(gm->Recorder().Game().hint) << "a hint shown is on the record";
    gm->SetTileSource(nullptr);
}

} // namespace boardtest
