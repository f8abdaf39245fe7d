// The board model and move rules, on boards built from plain records (no scene needed).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/CellToMoveManager.h"
#include "game/GameManager.h"
#include "rules/NewTiles.h"
#include "static/BoardRecord.h"
#include "static/StaticData.h"
#include "support/Square.h"

namespace {

// A board of plain records with a square pitch of 1, so originPos reads in squares.
struct ModelBoard {
    GameManager g;
    std::vector<std::unique_ptr<CellToMoveManager>> records;

    explicit ModelBoard(int side) {
        g.length = side;
        g.numberOfCells = side * side;
        const auto n = static_cast<size_t>(side);
        g.model = BoardModel(side);
        g.CellToMoveMg.assign(n, std::vector<CellToMoveManager*>(n, nullptr));
        for (int i = 0; i < side; ++i) {
            for (int j = 0; j < side; ++j) {
                auto r = std::make_unique<CellToMoveManager>();
                r->order = j * side + i;
                r->position = {static_cast<float>(i), static_cast<float>(j)};
                r->number = 2;
                test::Square(g.CellToMoveMg, i, j) = r.get();
                records.push_back(std::move(r));
            }
        }
    }
    void Set(int i, int j, int v) {
        g.model.Set(i, j, v);
        if (v > 0) test::Square(g.CellToMoveMg, i, j)->number = v;
    }
    [[nodiscard]] int Value(int i, int j) const {
        return g.ThereIsCell(i, j) ? test::Square(g.CellToMoveMg, i, j)->number : 0;
    }
    CellToMoveManager& At(int i, int j) { return *test::Square(g.CellToMoveMg, i, j); }
};

// Square of line `line`, `k` squares back from the edge the tiles travel toward.
struct Pos {
    int i, j;
};
Pos LinePos(int move, int side, int line, int k) {
    switch (move) {
    case 0: return {k, line};
    case 1: return {side - 1 - k, line};
    case 2: return {line, k};
    default: return {line, side - 1 - k};
    }
}

// "4dm 2m 0 0": values from the edge of travel; d = doubleUp, a = doAnim, m = toMove.
struct Expect {
    int value = 0;
    bool doubleUp = false, doAnim = false, toMove = false;
};
std::vector<Expect> ParseExpect(const std::string& s) {
    std::vector<Expect> out;
    std::istringstream in(s);
    for (std::string tok; in >> tok;) {
        Expect e;
        e.value = std::stoi(tok);
        e.doubleUp = tok.find('d') != std::string::npos;
        e.doAnim = tok.find('a') != std::string::npos;
        e.toMove = tok.find('m') != std::string::npos;
        out.push_back(e);
    }
    return out;
}

const char* const kDirection[] = {"left", "right", "down", "up"};

} // namespace

TEST(MovePass, SlidesAndMergesEveryLineTheSameWayInAllFourDirections) {
    struct Case {
        std::string line;   // values from the edge of travel backwards
        std::string expect; // after the move
        bool changes;
    };
    const Case cases[] = {
        {"2 2 2 0", "4dm 2m 0 0", true},
        {"0 2 2 2", "4dma 2m 0 0", true}, // the two nearest the edge merge, onto a tile that slid
        {"2 2 2 2", "4dm 4dma 0 0", true},
        {"4 4 8 0", "8dm 8m 0 0", true},   // the new 8 does not merge again
        {"2 0 0 2", "4dm 0 0 0", true},    // empties and merges both count in space
        {"2 2 4 4", "4dm 8dma 0 0", true}, // second merge lands on a tile that slid
        {"2 4 2 4", "2 4 2 4", false},
        {"0 0 0 2", "2m 0 0 0", true},
        {"0 0 0 0", "0 0 0 0", false},
        {"8 4 2 2", "8 4 4dm 0", true},
        {"2 0 2 0 2", "4dm 2m 0 0 0", true},
        {"0 2 2 4 4 8", "4dma 8dma 8m 0 0 0", true},
        {"2 2 2 2 2 2 2 2", "4dm 4dma 4dma 4dma 0 0 0 0", true},
        {"4 0 4 4 0 0 4 8", "8dm 8dma 8m 0 0 0 0 0", true},
    };
    for (const Case& c : cases) {
        const std::vector<Expect> line = ParseExpect(c.line);
        const std::vector<Expect> want = ParseExpect(c.expect);
        const int side = static_cast<int>(line.size());
        for (int move = 0; move < 4; ++move) {
            SCOPED_TRACE(c.line + " moved " + kDirection[move]);
            ModelBoard b(side);
            for (int l = 0; l < side; ++l)
                for (int k = 0; k < side; ++k)
                    b.Set(LinePos(move, side, l, k).i, LinePos(move, side, l, k).j, line[static_cast<size_t>(k)].value);

            EXPECT_EQ(b.g.ManageMoveCells(move), c.changes);
            bool anyMerge = false;
            for (int l = 0; l < side; ++l) {
                for (int k = 0; k < side; ++k) {
                    const Pos p = LinePos(move, side, l, k);
                    CellToMoveManager& r = b.At(p.i, p.j);
                    // The pass leaves a merged square at its old value; the move cycle doubles it.
                    const int shown = b.Value(p.i, p.j) * (r.doubleUp ? 2 : 1);
                    const Expect& w = want[static_cast<size_t>(k)];
                    EXPECT_EQ(shown, w.value) << "line " << l << " square " << k;
                    EXPECT_EQ(r.doubleUp, w.doubleUp) << "line " << l << " square " << k;
                    EXPECT_EQ(r.doAnim, w.doAnim) << "line " << l << " square " << k;
                    EXPECT_EQ(r.toMove, w.toMove) << "line " << l << " square " << k;
                    EXPECT_EQ(r.inherit, r.toMove);
                    anyMerge = anyMerge || w.doubleUp;
                }
            }
            EXPECT_EQ(b.g.merge, anyMerge);
        }
    }
}

TEST(MovePass, AnArrivingTileRemembersWhereItCameFrom) {
    ModelBoard b(4);
    b.Set(0, 0, 2);
    b.Set(3, 0, 2); // merges into (0, 0) from three squares to the right
    b.Set(2, 1, 8); // slides to (0, 1)
    ASSERT_TRUE(b.g.ManageMoveCells(0));
    EXPECT_EQ(b.At(0, 0).originPos, (eng::Vec2{3, 0}));
    EXPECT_EQ(b.At(0, 1).originPos, (eng::Vec2{2, 0}));
    // The merged tile's value doubles later, in the move cycle.
    EXPECT_EQ(b.At(0, 0).number, 2);
    b.At(0, 0).ResetData();
    EXPECT_FALSE(b.At(0, 0).toMove || b.At(0, 0).inherit || b.At(0, 0).doubleUp || b.At(0, 0).doAnim);
    EXPECT_EQ(b.At(0, 0).originPos, (eng::Vec2{0, 0}));
}

TEST(MovePass, OnlyANewBiggestTileOf256OrMoreIsAMilestone) {
    struct Step {
        std::vector<int> row; // bottom row, moved left
        int biggestBefore;
        int biggestAfter;
        bool special;
    };
    const Step steps[] = {
        {{128, 128, 0, 0}, 128, 256, true},  {{128, 128, 0, 0}, 256, 256, false}, // a second 256
        {{256, 256, 0, 0}, 512, 512, false},                                      // a board loaded with a 512 already
        {{512, 512, 0, 0}, 512, 1024, true}, {{128, 128, 128, 128}, 128, 256, true}, // two 256s in one pass
        {{64, 64, 0, 0}, 0, 128, false},
    };
    for (const Step& s : steps) {
        ModelBoard b(4);
        for (size_t i = 0; i < s.row.size(); ++i)
            b.Set(static_cast<int>(i), 0, s.row[i]);
        b.g.model.biggest = s.biggestBefore;
        ASSERT_TRUE(b.g.ManageMoveCells(0));
        EXPECT_EQ(b.g.model.biggest, s.biggestAfter) << s.row[0];
        EXPECT_EQ(b.g.special_merge, s.special) << s.row[0] << " with biggest " << s.biggestBefore;
    }
}

TEST(MoveCells, DoesNothingWhenNothingMovesOrTheCodeIsUnknown) {
    ModelBoard b(4);
    const int row[] = {2, 4, 2, 4};
    for (int i = 0; i < 4; ++i)
        b.Set(i, 0, row[i]);
    b.g.MoveCells(0);
    b.g.MoveCells(1);
    EXPECT_FALSE(b.g.isMoving);
    // A row that could move up is left alone by codes outside 0..3.
    for (int code : {-1, 4, 99}) {
        b.g.MoveCells(code);
        EXPECT_FALSE(b.g.isMoving);
        EXPECT_FALSE(b.g.ManageMoveCells(code));
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.Value(i, 0), row[i]);
    EXPECT_FALSE(b.At(0, 0).toMove);
}

TEST(NewGame, LeavesTheSavedGameAloneWhileNoBoardIsBuilt) {
    GameManager g; // the start screen is up over a board that was never built
    StaticData::state.savedBoards[0] = "2-0-0-0-0-0-0-0-0-0-0-0-0-0-0-4-8";
    g.NewGame();
    EXPECT_EQ(StaticData::state.savedBoards[0], "2-0-0-0-0-0-0-0-0-0-0-0-0-0-0-4-8");
    StaticData::state.savedBoards[0].clear();
}

TEST(LossTest, AFullBoardIsLostOnlyWithoutEqualNeighbours) {
    for (int side : {4, 5, 6, 8}) {
        SCOPED_TRACE("side " + std::to_string(side));
        // Exponents differ by 1 along a row and by 2 along a column: no equal neighbours.
        auto fill = [side](ModelBoard& b) {
            for (int i = 0; i < side; ++i)
                for (int j = 0; j < side; ++j)
                    b.Set(i, j, 1 << (1 + (i + 2 * j) % 4));
        };
        {
            ModelBoard b(side);
            fill(b);
            b.g.CheckIfLost();
            EXPECT_TRUE(b.g.gamelost);
            EXPECT_EQ(b.Value(0, 0), 2); // the test works on copies
            EXPECT_FALSE(b.At(1, 0).toMove);
        }
        {
            ModelBoard b(side);
            fill(b);
            b.Set(side - 1, side - 2, b.Value(side - 2, side - 2)); // a pair in a row, far corner
            b.g.CheckIfLost();
            EXPECT_FALSE(b.g.gamelost);
        }
        {
            ModelBoard b(side);
            fill(b);
            b.Set(side - 1, side - 1, b.Value(side - 1, side - 2)); // a pair in a column
            b.g.CheckIfLost();
            EXPECT_FALSE(b.g.gamelost);
        }
        {
            ModelBoard b(side);
            fill(b);
            b.Set(side / 2, side / 2, 0);
            b.g.CheckIfLost();
            EXPECT_FALSE(b.g.gamelost);
        }
    }
}

TEST(NewTile, FourBecomesRarerAsTheScorePassesEachThreshold) {
    const std::array<std::int32_t, 4> classic{5, 10, 20, 30};
    const std::array<std::int32_t, 4> huge{50, 100, 200, 300};
    struct Case {
        const std::array<std::int32_t, 4>* levels;
        std::int32_t score;
        int count;
    };
    const Case cases[] = {
        {&classic, 0, 5},           {&classic, 5000, 5},   {&classic, 5001, 7},   {&classic, 10000, 7},
        {&classic, 10001, 10},      {&classic, 20001, 15}, {&classic, 30000, 15}, {&classic, 30001, 20},
        {&classic, 2147483647, 20}, {&huge, 50000, 5},     {&huge, 50001, 7},     {&huge, 300001, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoardModel::NewTileCount(c.score, *c.levels), c.count) << c.score;
    // The only 4 sits at index 4: a draw below 5 always can reach it, once in count.
    ASSERT_EQ(NewTiles::values.size(), 20u);
    for (size_t k = 0; k < 20; ++k)
        EXPECT_EQ(NewTiles::values[k], k == 4 ? 4 : 2);
}

TEST(Numbers, ScoresSaturate) {
    EXPECT_EQ(BoardModel::SaturatingAdd(2147483000, 2048), 2147483647);
    EXPECT_EQ(BoardModel::SaturatingAdd(16, 16), 32);
}

TEST(Score, FontSizeShrinksWithTheNumberOfDigits) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 38},         {99999, 38},     {100000, 34},
                                                           {999999, 34},    {1000000, 30},   {10000000, 27},
                                                           {100000000, 24}, {999999999, 24}, {1000000000, 22}};
    for (auto [s, size] : cases)
        EXPECT_EQ(GameManager::DefineFontSize(s), size) << s;
}

// ---------------------------------------------------------------------------------------------
// The board controller in the real scene.

#include <sqlite3.h>

#include "engine/core/Engine.h"
#include "engine/platform/Prefs.h"
#include "engine/widgets/ColorText.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "game/BoardFixture.h"
#include "game/GridManager.h"
#include "static/ThemeManager.h"
#include "support/RunTesk.h"

using boardtest::BoardFixture;
using boardtest::Record;

class BoardController : public BoardFixture {};

TEST_F(BoardController, AFreshGameStartsWithTwoSmallTilesAndIsRecordedAsSuch) {
    Open();
    EXPECT_EQ(Occupied(), 2);
    EXPECT_TRUE(StaticData::state.skipBestScoreAnimation); // no best score yet on this type
    EXPECT_FALSE(StaticData::state.restoreSavedBoard);
    const std::string record = gm->RegisterGrid();
    EXPECT_EQ(std::count(record.begin(), record.end(), '-'), 16);
    int nonZero = 0;
    std::string field;
    for (char ch : record + "-") {
        if (ch != '-') {
            field += ch;
            continue;
        }
        if (field != "0") {
            ++nonZero;
            if (nonZero <= 2) {
                EXPECT_TRUE(field == "2" || field == "4") << record;
            }
        }
        field.clear();
    }
    EXPECT_EQ(nonZero, 2) << record; // two tiles, and the score field "0" is not counted
    EXPECT_EQ(record.substr(record.size() - 2), "-0");
}

TEST_F(BoardController, ABoardRecordReadsBackTheSameOnEveryBoardSize) {
    Open();
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        StaticData::state.boardType = type;
        const int side = BoardType::FromIndexOr4x4(type).Side();
        std::vector<std::vector<int>> rows(static_cast<size_t>(side), std::vector<int>(static_cast<size_t>(side), 0));
        test::Square(rows, 0, 0) = 2;
        test::Square(rows, 1, 0) = 4;
        test::Square(rows, side - 1, side - 1) = 1024;
        test::Square(rows, side / 2, 1) = 1073741824; // the biggest tile a record may hold
        const std::string record = Record(rows, 4321);
        Reload(record);
        EXPECT_EQ(gm->length, side);
        EXPECT_EQ(Value(0, 0), 2);
        EXPECT_EQ(Value(0, 1), 4);
        EXPECT_EQ(Value(side - 1, side - 1), 1024);
        EXPECT_EQ(Value(1, side / 2), 1073741824);
        EXPECT_EQ(Occupied(), 4);
        EXPECT_EQ(gm->Score(), 4321);
        EXPECT_EQ(gm->model.biggest, 1073741824);
        EXPECT_EQ(StaticData::state.takeBackBoard, record);
        EXPECT_EQ(gm->RegisterGrid(), record);
        EXPECT_EQ(gm->scoreText->text(), "4321");
    }
    StaticData::state.boardType = 0;
    Reload(Record({{2, 0, 0, 0}, {4, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 4));
    EXPECT_EQ(gm->RegisterGrid(), "2-0-0-0-4-0-0-0-0-0-0-0-0-0-0-0-4");
}

// A record that is not exactly what the writer makes starts a new game, and its text is kept
// before the new game's first move can replace it.
TEST_F(BoardController, ADamagedRecordStartsANewGameAndIsKeptFirst) {
    Open();
    const std::string zeros = "0-0-0-0-0-0-0-0-0-0-0-0-0-0-";
    const std::string damaged[] = {
        "abc-0-" + zeros + "12", // not a number
        "-0-" + zeros + "12",    // an empty field
        "x-2-" + zeros + "0",    // a letter among tiles
        "2.5-2-" + zeros + "0",  // not a whole number
        "99999999999-2-" + zeros + "0",
        "-4-2-" + zeros + "0",         // a sign
        "3-2-" + zeros + "0",          // not a power of two
        "1-2-" + zeros + "0",          // below 2
        "2147483648-" + zeros + "0-0", // past 2^30
        "8-0-" + zeros + "-100",       // a negative score
        "8-0-" + zeros + "x",          // an unreadable score
        "8-0-" + zeros,                // no score
        "8-0-" + zeros + "5-6",        // a field too many
        "0-0-" + zeros + "16",         // no tile: moves would do nothing
        "2-4-8",                       // too few fields
        "2-2-2-2-2-2-2-2-2-2-2-2-2-2-2-2",
    };
    for (const std::string& record : damaged) {
        SCOPED_TRACE(record);
        eng::Prefs::DeleteKey("json_history_l0_damaged");
        Reload(record);
        EXPECT_EQ(Occupied(), 2);
        EXPECT_EQ(gm->Score(), 0);
        EXPECT_EQ(gm->model.biggest, 0);
        EXPECT_EQ(eng::Prefs::GetString("json_history_l0_damaged"), record);
        // The first move replaces the board in memory; the kept copy stays.
        for (int move = 0; move < 4 && !gm->isMoving; ++move)
            gm->MoveCells(move);
        Settle();
        EXPECT_NE(StaticData::state.savedBoards[0], record);
        EXPECT_EQ(eng::Prefs::GetString("json_history_l0_damaged"), record);
    }
    // A saved board is not restored when a new game was asked for.
    StaticData::state.savedBoards[0] = Record({{8, 8, 8, 8}, {8, 8, 8, 8}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 64);
    StaticData::state.restoreSavedBoard = false;
    te->engine.LoadSceneNow("Board");
    te->Frames(1);
    Refind();
    EXPECT_EQ(Occupied(), 2);
}

TEST_F(BoardController, TheMoveCyclePlaysItsPhasesInOrder) {
    Open(true);
    // Bottom row: a 2 glides onto a waiting 2. Next row: a 4 slides and the next 4 merges onto it.
    Reload(Record({{2, 2, 0, 0}, {0, 4, 4, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0));
    CellStaticManager* copy = gm->CellStaticMg[0][0];
    Recording()->Clear();

    gm->MoveCells(0);
    // Phase 1 ran inside the call: the waiting tile is stood in for by its static copy.
    ASSERT_TRUE(gm->isMoving);
    EXPECT_TRUE(copy->gameObject().activeSelf());
    EXPECT_EQ(copy->text->text(), "2");
    ASSERT_FALSE(Recording()->plays().empty());
    EXPECT_EQ(Recording()->plays().back().clip, "merge");
    EXPECT_FLOAT_EQ(Recording()->plays().back().volume, 0.6f);
    EXPECT_EQ(gm->Score(), 0);

    // Phase 2: the merge onto the moving tile scores now; the copy shows its doubled value.
    for (int k = 0; k < 30 && gm->Score() == 0; ++k)
        te->Frames(1);
    EXPECT_EQ(gm->Score(), 8);
    EXPECT_EQ(Value(0, 1), 8);
    EXPECT_EQ(copy->text->text(), "4");
    EXPECT_EQ(test::Square(gm->CellToMoveMg, 0, 0)->number, 2);
    EXPECT_EQ(Occupied(), 2); // the new tile is still to come

    // The new tile arrives before the waiting tile's points and the loss test.
    for (int k = 0; k < 30 && Occupied() == 2; ++k)
        te->Frames(1);
    EXPECT_EQ(Occupied(), 3);
    EXPECT_EQ(gm->Score(), 8);
    EXPECT_TRUE(gm->isMoving);

    // Phases 3 and 4.
    for (int k = 0; k < 30 && gm->Score() == 8; ++k)
        te->Frames(1);
    EXPECT_EQ(gm->Score(), 12);
    EXPECT_EQ(Value(0, 0), 4);
    EXPECT_FALSE(copy->gameObject().activeSelf());
    EXPECT_FALSE(gm->isMoving);
    EXPECT_FALSE(test::Square(gm->CellToMoveMg, 0, 1)->doAnim || test::Square(gm->CellToMoveMg, 0, 0)->doubleUp);
    EXPECT_EQ(StaticData::state.savedBoards[0], gm->RegisterGrid());
    EXPECT_EQ(StaticData::state.takeBackBoard, StaticData::state.savedBoards[0]);
    EXPECT_EQ(StaticData::state.currentScore, 12);
    EXPECT_EQ(gm->scoreText->text(), "12");
    EXPECT_EQ(gm->bestScoreText->text(), "12");
    EXPECT_TRUE(gm->newBestScore);
}

// Every tile on the board stays in view through the glide: "_ 2 4 4" swiped left has both 4s on
// their way into the same square, and the one the other merges into must not vanish.
TEST_F(BoardController, NoTileVanishesWhileTheMoveGlides) {
    Open();
    struct Shown {
        std::string value;
        eng::Vec2 at;
    };
    // Every tile view and static copy in view, with the value it shows and where it stands.
    const auto inView = [&] {
        std::vector<Shown> out;
        for (int i = 0; i < gm->length; ++i) {
            for (int j = 0; j < gm->length; ++j) {
                for (eng::GameObject* o : {test::Square(gm->CellToMove, i, j), test::Square(gm->CellStatic, i, j)}) {
                    auto* text = o->GetInChildren<eng::Text>();
                    if (o->activeInHierarchy() && o->rect().localScale().x > 0 && text)
                        out.push_back({text->text(), o->rect().CanvasCenter()});
                }
            }
        }
        return out;
    };
    const auto centre = [&](int i) { return test::Square(gm->Cell, i, 0)->rect().CanvasCenter(); };
    for (const std::vector<int>& row : {std::vector<int>{0, 2, 4, 4}, {4, 4, 0, 0}, {0, 4, 0, 4}, {2, 2, 2, 2}}) {
        Reload(Record({row, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0));
        SCOPED_TRACE(StaticData::state.savedBoards[0]);
        std::vector<std::string> before;
        for (int v : row)
            if (v) before.push_back(std::to_string(v));
        gm->MoveCells(0);
        ASSERT_TRUE(gm->isMoving);
        // The first frame shows every tile where it was.
        std::vector<Shown> first = inView();
        ASSERT_EQ(first.size(), before.size());
        for (int i = 0; i < 4; ++i) {
            if (!row[static_cast<size_t>(i)]) continue;
            const auto here = std::count_if(first.begin(), first.end(), [&](const Shown& s) {
                return std::abs(s.at.x - centre(i).x) < 0.5f && std::abs(s.at.y - centre(i).y) < 0.5f &&
                       s.value == std::to_string(row[static_cast<size_t>(i)]);
            });
            EXPECT_EQ(here, 1) << "square " << i;
        }
        // Until the glide ends and the merges are played, all of them stay.
        const double start = te->engine.time();
        for (int frame = 0; frame < 30; ++frame) {
            te->Frames(1);
            if (te->engine.time() - start >= static_cast<double>(GameManager::moveDuration) - 1e-6) break;
            std::vector<std::string> values;
            for (const Shown& s : inView())
                values.push_back(s.value);
            std::sort(values.begin(), values.end());
            std::vector<std::string> expected = before;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(values, expected) << "frame " << frame;
        }
        Settle();
        // At rest, no static copy is left in view or out of place.
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(test::Square(gm->CellStatic, i, 0)->activeSelf()) << i;
            EXPECT_EQ(test::Square(gm->CellStatic, i, 0)->rect().anchoredPosition().x, 0.f) << i;
        }
    }
}

// No number is ever seen cut while tiles glide: where one tile passes partly under another (a tile
// gliding into the one it merges with), the one beneath shows no number. Read at 200 frames a
// second, so the glide's short overlaps are seen.
TEST_F(BoardController, NoNumberIsSeenCutWhileTheMoveGlides) {
    Open();
    eng::Application::SetTargetFrameRate(200);
    // Tile views and static copies in drawing order, each with its number's part.
    const auto drawn = [&] {
        std::vector<eng::GameObject*> out;
        for (eng::GameObject* square : test::Square(gm->Cell, 0, 0)->parent()->children())
            for (eng::GameObject* o : square->children())
                if (o->activeInHierarchy() && o->GetInChildren<eng::Text>()) out.push_back(o);
        return out;
    };
    int overlaps = 0;
    for (const std::vector<int>& row : {std::vector<int>{2, 0, 0, 2}, {0, 2, 4, 4}, {8, 8, 8, 8}, {0, 4, 0, 4}}) {
        Reload(Record({row, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0));
        SCOPED_TRACE(StaticData::state.savedBoards[0]);
        gm->MoveCells(0);
        for (int frame = 0; frame < 40 && gm->isMoving; ++frame) {
            const std::vector<eng::GameObject*> tiles = drawn();
            for (size_t a = 0; a < tiles.size(); ++a) {
                for (size_t b = a + 1; b < tiles.size(); ++b) {
                    const eng::Vec2 d = tiles[a]->rect().CanvasCenter() - tiles[b]->rect().CanvasCenter();
                    const eng::Vec2 size = tiles[a]->rect().Size();
                    const bool partly = (std::abs(d.x) > 0.5f || std::abs(d.y) > 0.5f) && std::abs(d.x) < size.x &&
                                        std::abs(d.y) < size.y;
                    if (!partly) continue;
                    ++overlaps;
                    const auto* beneath = tiles[a]->GetInChildren<eng::Text>(); // drawn first
                    ASSERT_NE(beneath, nullptr);
                    EXPECT_FALSE(beneath->enabled())
                        << "frame " << frame << ": " << tiles[a]->name() << " shows a cut number under another tile";
                }
            }
            te->Frames(1);
        }
        Settle();
        // At rest every number shows again.
        for (int i = 0; i < 4; ++i) {
            const auto* number = test::Square(gm->CellToMove, i, 0)->GetInChildren<eng::Text>();
            ASSERT_NE(number, nullptr);
            EXPECT_TRUE(number->enabled()) << i;
        }
    }
    EXPECT_GT(overlaps, 0) << "no frame showed tiles passing over each other";
}

// The move cycle's clock, read at 200 frames a second: the glide takes 0.09 s, the merge onto a
// moving tile scores as it ends, the new tile follows 0.01 s later, and the merge onto a waiting
// tile scores after the phase-2 wait of 0.1 s.
TEST_F(BoardController, TheGlideAndThePhaseWaitsKeepTheirTimes) {
    Open();
    // Bottom row: a 2 onto a waiting 2 (+4 after the wait). Next row: a 4 slides and the other 4
    // merges onto it (+8 at the end of the glide).
    Reload(Record({{2, 2, 0, 0}, {0, 4, 4, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0));
    eng::Application::SetTargetFrameRate(200);
    te->Frames(2); // every step from here on is 5 ms
    const double start = te->engine.time();
    double glideEnd = -1, movingScored = -1, newTile = -1, waitingScored = -1;
    eng::RectTransform& gliding = gm->CellToMove[0][1]->rect();
    gm->MoveCells(0);
    ASSERT_NE(gliding.anchoredPosition().x, 0.f);
    for (int frame = 0; frame < 200 && gm->isMoving; ++frame) {
        te->Frames(1);
        const double t = te->engine.time() - start;
        if (glideEnd < 0 && gliding.anchoredPosition().x == 0.f) glideEnd = t;
        if (movingScored < 0 && gm->Score() >= 8) movingScored = t;
        if (newTile < 0 && Occupied() == 3) newTile = t;
        if (waitingScored < 0 && gm->Score() == 12) waitingScored = t;
    }
    constexpr double frame = 0.005, slack = 1.5 * frame;
    // A wait ends in the first frame at or past its time.
    EXPECT_NEAR(glideEnd, 0.09, slack);
    EXPECT_NEAR(movingScored, 0.09, slack);
    EXPECT_NEAR(newTile - movingScored, 0.01, slack);
    EXPECT_NEAR(waitingScored - movingScored, 0.1, slack);
}

// The odds of a 4 come from the score with the points this move has made so far: a move that
// takes 4990 past 5000 draws the new tile from seven values, not five.
TEST_F(BoardController, TheNewTileOddsFollowTheScoreOfTheMoveBeingPlayed) {
    Open();
    // After the swipe the merged 16 sits on order 0 and fifteen squares are free.
    const auto predict = [&](std::uint32_t seed, int count) {
        eng::Random::Seed(seed);
        (void)eng::Random::Range(0, 15);
        return NewTiles::values[static_cast<size_t>(eng::Random::Range(0, count))];
    };
    int checked = 0;
    for (std::uint32_t seed = 1; seed < 400 && checked < 4; ++seed) {
        if (predict(seed, 5) == predict(seed, 7)) continue;
        // 4990 + 16 is past the threshold; 4974 + 16 is not.
        for (const int before : {4990, 4974}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", score " + std::to_string(before));
            Reload(Record({{0, 8, 0, 8}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, before));
            const int expected = predict(seed, before + 16 > 5000 ? 7 : 5);
            eng::Random::Seed(seed);
            gm->MoveCells(0);
            Settle();
            ASSERT_EQ(gm->Score(), before + 16);
            int value = 0;
            for (int order = 1; order < 16; ++order)
                value = std::max(value, Value(order % 4, order / 4));
            EXPECT_EQ(value, expected);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 4);
}

// The store is written at the moments the board hands over: opening the settings, a new game
// while a best score is still only in memory, and a move that ends after the player left.
TEST_F(BoardController, TheBoardIsStoredWhenTheSettingsOpenANewGameStartsOrAMoveEndsOffTheBoard) {
    Open();
    StaticData::state.screen = Screen::Board;
    const auto stored = [] { return eng::Prefs::GetString("json_history"); };
    const std::string start = Record({{0, 2, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 40);

    // Settings.
    Reload(start);
    gm->MoveCells(0);
    Settle();
    ASSERT_EQ(stored().find(StaticData::state.savedBoards[0]), std::string::npos) << "a move alone stays in memory";
    gm->OpenSettingsScreen();
    EXPECT_NE(stored().find(StaticData::state.savedBoards[0]), std::string::npos) << stored();

    // New game with a best score not stored yet (above the one the settings stored).
    Reload(Record({{0, 2, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 400));
    gm->MoveCells(0);
    Settle();
    ASSERT_TRUE(gm->newBestScore);
    const std::string best = "\"b\":{\"0\":" + std::to_string(gm->Score()) + "}";
    ASSERT_EQ(stored().find(best), std::string::npos) << stored();
    gm->NewGame();
    EXPECT_NE(stored().find(best), std::string::npos) << stored();
    EXPECT_FALSE(gm->newBestScore);

    // Home pressed while the move still plays: its save has the board from before the move, so
    // the end of the move stores the board after it.
    Reload(start);
    StaticData::state.screen = Screen::Board;
    gm->MoveCells(0);
    te->Frames(1);
    gm->OpenStartScreen();
    ASSERT_NE(StaticData::state.screen, Screen::Board);
    Settle();
    EXPECT_EQ(StaticData::state.savedBoards[0], gm->RegisterGrid());
    EXPECT_NE(stored().find(gm->RegisterGrid()), std::string::npos) << stored();
}

TEST_F(BoardController, TheSoundTellsASlideFromAMergeAndAMilestone) {
    Open(true);
    struct Case {
        std::vector<int> bottomRow;
        const char* clip;
        float volume;
    };
    const Case cases[] = {
        {{0, 2, 0, 4}, "move", 0.2f},
        {{0, 2, 0, 2}, "merge", 0.6f},
        {{0, 128, 0, 128}, "merge2", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        Reload(Record({c.bottomRow, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0));
        Recording()->Clear();
        gm->MoveCells(0);
        Settle();
        const auto plays = Recording()->plays();
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays[0].clip, c.clip);
        EXPECT_FLOAT_EQ(plays[0].volume, c.volume);
    }
}

TEST_F(BoardController, TheNewTileTakesASquareThenAValueFromTheGenerator) {
    Open();
    for (std::uint32_t seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        Reload(Record({{0, 0, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0));
        // After the move the tile sits on order 0; the fifteen other squares are free.
        eng::Random::Seed(seed);
        const int square = 1 + eng::Random::Range(0, 15);
        const int value = NewTiles::values[static_cast<size_t>(eng::Random::Range(0, 5))];
        eng::Random::Seed(seed);
        gm->MoveCells(0);
        Settle();
        EXPECT_EQ(Occupied(), 2);
        EXPECT_EQ(Value(square % 4, square / 4), value);
        EXPECT_EQ(test::Square(gm->CellToMove, square % 4, square / 4)->rect().localScale().x, 1.f); // grown in
    }
}

TEST_F(BoardController, ALosingMoveWithAMilestoneEndsTheGameWithoutTheFlash) {
    Open(true);
    const std::string before = Record({{4, 2, 4, 2}, {2, 4, 8, 16}, {64, 32, 2, 4}, {128, 128, 8, 16}}, 1000);
    Reload(before);
    Recording()->Clear();
    gm->MoveCells(1); // the 128s make a 256; the new tile fills the last square: no move is left
    bool flashed = false;
    for (int k = 0; k < 60 && gm->isMoving; ++k) {
        te->Frames(1);
        flashed = flashed || gm->flashImg->enabled();
    }
    te->Frames(12);
    flashed = flashed || gm->flashImg->enabled();
    EXPECT_TRUE(gm->gamelost);
    EXPECT_FALSE(flashed);
    EXPECT_FALSE(gm->special_merge);
    EXPECT_EQ(gm->Score(), 1256);
    EXPECT_EQ(StaticData::state.bestScore[0], 1256);
    EXPECT_EQ(StaticData::state.savedBoards[0], "");
    EXPECT_EQ(StaticData::state.takeBackBoard, before); // the take-back board
    const auto plays = Recording()->plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].clip, "merge2");
    EXPECT_EQ(plays[1].clip, "lost");
    // The loss reached the store.
    EXPECT_NE(eng::Prefs::GetString("json_history").find("1256"), std::string::npos)
        << eng::Prefs::GetString("json_history");
    EXPECT_EQ(eng::Prefs::GetInt("losses"), 1);

    // A new game after the loss.
    const int biggest = gm->model.biggest;
    gm->NewGame();
    EXPECT_FALSE(gm->gamelost);
    EXPECT_FALSE(gm->newBestScore);
    EXPECT_EQ(gm->model.biggest, biggest);
    EXPECT_EQ(gm->Score(), 0);
    EXPECT_EQ(Occupied(), 2);
    EXPECT_EQ(StaticData::state.savedBoards[0], gm->RegisterGrid());
    EXPECT_EQ(gm->scoreText->text(), "0");
}

TEST_F(BoardController, TheNewTileIsOnTheBoardBeforeTheLossTestEvenOnSlowFrames) {
    Open(true);
    // The move leaves one empty square; the new tile fills it and no move is left.
    const std::string before = Record({{4, 2, 4, 2}, {2, 4, 8, 16}, {64, 32, 2, 4}, {128, 128, 8, 16}}, 1000);
    // A frame of 0.1 s or more ends the new tile's short wait and the wait before the loss test
    // in the same frame.
    for (int fps : {30, 10, 4}) {
        SCOPED_TRACE("frames per second " + std::to_string(fps));
        Reload(before);
        eng::Application::SetTargetFrameRate(fps);
        te->Frames(1); // the next frame lasts 1 / fps
        gm->MoveCells(1);
        bool flashed = false;
        for (int k = 0; k < 60 && gm->isMoving; ++k) {
            te->Frames(1);
            flashed = flashed || gm->flashImg->enabled();
        }
        EXPECT_EQ(Occupied(), 16);
        EXPECT_TRUE(gm->gamelost);
        EXPECT_FALSE(flashed);
        EXPECT_EQ(StaticData::state.savedBoards[0], "");
    }
}

TEST_F(BoardController, AMilestoneFlashesTheBoardThreeTimesAndEndsDark) {
    Open();
    Reload(Record({{128, 128, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0));
    gm->MoveCells(0);
    std::vector<bool> seen;
    for (int k = 0; k < 30; ++k) {
        te->Frames(1);
        if (seen.empty() || seen.back() != gm->flashImg->enabled()) seen.push_back(gm->flashImg->enabled());
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, false}));
    EXPECT_EQ(gm->model.biggest, 256);
}

TEST_F(BoardController, NewGameDuringAMoveStopsTheOldMoveFirst) {
    Open();
    Reload(Record({{2, 2, 4, 4}, {8, 8, 0, 0}, {2, 0, 0, 2}, {0, 0, 0, 0}}, 100));
    gm->MoveCells(0);
    ASSERT_TRUE(gm->isMoving);
    te->Frames(3); // into phase 2: doublings done, the new tile pending
    gm->NewGame();
    EXPECT_FALSE(gm->isMoving);
    te->Frames(20);
    EXPECT_EQ(Occupied(), 2);
    EXPECT_EQ(gm->Score(), 0);
    EXPECT_EQ(StaticData::state.savedBoards[0], gm->RegisterGrid());
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_FALSE(test::Square(gm->CellStatic, i, j)->activeSelf());
            EXPECT_FALSE(test::Square(gm->CellToMoveMg, i, j)->toMove ||
                         test::Square(gm->CellToMoveMg, i, j)->doubleUp);
            if (gm->ThereIsCell(i, j)) {
                EXPECT_EQ(test::Square(gm->CellToMove, i, j)->rect().localScale().x, 1.f);
            }
        }
    }
    // The board plays on.
    for (int move = 0; move < 4 && !gm->isMoving; ++move)
        gm->MoveCells(move);
    EXPECT_TRUE(gm->isMoving);
    Settle();
    EXPECT_EQ(Occupied(), 3 - (gm->Score() > 0 ? 1 : 0));
}

TEST_F(BoardController, PausingOnTheBoardStoresTheUnfinishedGame) {
    Open();
    Reload(Record({{0, 2, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 40));
    gm->MoveCells(0);
    Settle();
    const std::string board = StaticData::state.savedBoards[0];
    EXPECT_EQ(eng::Prefs::GetString("json_history").find(board), std::string::npos); // moves stay in memory
    gm->OnApplicationPause(true);
    EXPECT_NE(eng::Prefs::GetString("json_history").find(board), std::string::npos)
        << eng::Prefs::GetString("json_history");
    // Away from the board nothing is written.
    StaticData::state.screen = Screen::Start;
    gm->model.score = 4000;
    StaticData::state.savedBoards[0] = gm->RegisterGrid();
    gm->OnApplicationPause(true);
    EXPECT_EQ(eng::Prefs::GetString("json_history").find(StaticData::state.savedBoards[0]), std::string::npos);
}

TEST_F(BoardController, APauseCommitsTheBoardAndItsGameToTheFileBeforeItReturns) {
    testsupport::TempDir dir;
    Open(false, test::HeadlessConfig(dir.File("data")));
    ASSERT_TRUE(eng::Prefs::IsPersistent());
    Reload(Record({{0, 2, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 40));
    gm->MoveCells(0);
    Settle();
    gm->OnApplicationPause(true);
    // Read as a later run (or a page's copy of the file) would: both values are in, and no
    // transaction of the game's holds the file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dir.File("data/prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    auto stored = [db](const char* key) {
        sqlite3_stmt* s = nullptr;
        std::string text;
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(s) == SQLITE_ROW) text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return text;
    };
    EXPECT_NE(stored("json_history").find(StaticData::state.savedBoards[0]), std::string::npos)
        << stored("json_history");
    EXPECT_NE(stored("json_games_open").find("\"0\""), std::string::npos) << stored("json_games_open");
    EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    te.reset();
    eng::Prefs::Close();
}

TEST_F(BoardController, TheBackKeyOnTheBoardSavesTheGame) {
    Open();
    Reload(Record({{0, 2, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 40));
    gm->MoveCells(0);
    Settle();
    te->engine.InjectKey(eng::Key::Escape);
    te->Frames(2);
    EXPECT_NE(eng::Prefs::GetString("json_history").find(StaticData::state.savedBoards[0]), std::string::npos);
}

TEST_F(BoardController, TheScreenScaleFollowsTheCanvasHeightUntilTheWidthIsFull) {
    struct Case {
        int width, height;
        float scale;
    };
    // The board screen is laid out on a canvas half the root canvas: 540 wide. A tall window stops
    // at the width less its margins (the tray and its shadow, 522 units, in 96% of 540); a wide
    // one shows the 512-unit tray at 88% of the height (1280x720: 303.75 units high).
    const Case cases[] = {{540, 1000, 0.93703f},
                          {540, 960, 0.8995503f},
                          {400, 1000, 0.96f * 540.f / 522.f},
                          {1280, 720, 0.88f * 303.75f / 512.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Open(false, test::HeadlessConfig("-", c.width, c.height));
        EXPECT_NEAR(gm->BoardContainer->rect().localScale().x, c.scale, 1e-4f);
        EXPECT_NEAR(gm->UIContainer->rect().localScale().y, c.scale, 1e-4f);
        te.reset();
    }
}

TEST_F(BoardController, TheBackgroundToggleAlternatesDarkGreyAndWhite) {
    Open();
    gm->TestBG();
    EXPECT_EQ(te->engine.clearColor(), (eng::Color{63 / 255.f, 63 / 255.f, 63 / 255.f, 1}));
    gm->TestBG();
    EXPECT_EQ(te->engine.clearColor(), (eng::Color{1, 1, 1, 1}));
    gm->TestBG();
    EXPECT_EQ(te->engine.clearColor(), (eng::Color{63 / 255.f, 63 / 255.f, 63 / 255.f, 1}));
}

TEST_F(BoardController, ANewThemeRepaintsEveryTile) {
    Open();
    Reload(Record({{2, 4, 8, 1024}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0));
    StaticData::state.theme = 1;
    gm->ApplyNewTheme();
    const int values[] = {2, 4, 8, 1024};
    for (int i = 0; i < 4; ++i) {
        const eng::Image* img = test::Square(gm->CellToMoveMg, i, 0)->img;
        EXPECT_EQ(img->color(),
                  StaticData::state.cellColors[static_cast<size_t>(CellToMoveManager::ColorIndexFor(values[i]))]);
    }
    EXPECT_EQ(StaticData::state.cellColors[0], eng::ParseColorText(ThemeManager::blueTheme[0]).value());
}

// Two tiles of the largest value do not merge: their sum is no tile, and a board holding it would
// be refused at the next start. They slide like any unequal pair, and the saved board reads back.
TEST_F(BoardController, TheLargestTilesSlideApartAndTheSavedBoardStaysReadable) {
    Open();
    constexpr int top = 1 << 30;
    Reload(Record({{top, top, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 2}}, 2000000000));
    gm->MoveCells(1);
    ASSERT_TRUE(gm->isMoving);
    Settle();
    EXPECT_EQ(Value(2, 0), top);
    EXPECT_EQ(Value(3, 0), top);
    EXPECT_EQ(gm->Score(), 2000000000);
    EXPECT_TRUE(BoardRecord::Read(StaticData::state.savedBoards[0], 4)) << StaticData::state.savedBoards[0];
}
