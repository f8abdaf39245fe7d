// The store of finished games: which games keep their moves, amending by uid, the CSV export and
// the compact move log.

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
        g.ended = GameRecord::End::Lost;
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
    h.ended = GameRecord::End::Abandoned;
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

namespace {

std::string Nested(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

std::string GamesText(const std::vector<std::string>& entries) {
    std::string text = R"({"v":1,"games":[)";
    for (size_t k = 0; k < entries.size(); ++k)
        text += (k > 0 ? "," : "") + entries[k];
    return text + "]}";
}

std::string WithId(GameRecord g, std::int64_t id) {
    g.id = id;
    return g.ToJson();
}

} // namespace

// Stored game numbers the records cannot trust: each such entry is damage (kept aside with the
// text), every other game reads, and new games take numbers that never overflow or collide.
TEST_F(GameRecordsTest, GameNumbersNeverOverflowAndAnOutOfRangeOneIsDamage) {
    constexpr std::int64_t largest = (std::int64_t{1} << 53) - 1;
    struct Case {
        const char* name;
        std::vector<std::int64_t> stored;
        std::vector<std::int64_t> read; // the numbers read back, then two new games'
        bool damaged;
    };
    const Case cases[] = {
        {"the largest 64-bit number", {1, std::numeric_limits<std::int64_t>::max()}, {1, 2, 3}, true},
        {"negative", {-5, 1}, {1, 2, 3}, true},
        {"the same number twice", {1, 4, 4}, {1, 4, 5, 6}, true},
        {"the largest number kept", {1, largest}, {1, 2, 3, largest}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Prefs::Open("");
        std::vector<std::string> entries;
        for (size_t k = 0; k < c.stored.size(); ++k)
            entries.push_back(WithId(Game(static_cast<std::int64_t>(100 + k), 0, 10), c.stored[k]));
        const std::string text = GamesText(entries);
        eng::Prefs::SetString(GameRecords::key, text);
        GameRecords::Put(Game(1, 0, 20));
        GameRecords::Put(Game(2, 0, 30));
        std::vector<std::int64_t> ids;
        for (const GameRecord& g : GameRecords::All())
            ids.push_back(g.id);
        EXPECT_EQ(ids, c.read);
        EXPECT_EQ(eng::Prefs::GetString(std::string(GameRecords::key) + "_damaged"), c.damaged ? text : "");
    }
}

// Every distinct damaged text is kept, so a game recorded after one damage survives the next.
TEST_F(GameRecordsTest, EachDamageOfTheRecordsIsKeptApart) {
    const std::string key = GameRecords::key;
    std::vector<std::string> damaged;
    for (int k = 1; k <= 3; ++k) {
        GameRecords::Put(Game(k, 0, 10 * k));
        const std::string text = eng::Prefs::GetString(key);
        damaged.push_back(text.substr(0, text.size() - 2)); // cut short
        eng::Prefs::SetString(key, damaged.back());
        ASSERT_TRUE(GameRecords::All().empty());
        (void)GameRecords::All(); // read again: the same damage is not kept twice
    }
    EXPECT_EQ(eng::Prefs::GetString(key + "_damaged"), damaged[0]);
    EXPECT_EQ(eng::Prefs::GetString(key + "_damaged_2"), damaged[1]);
    EXPECT_EQ(eng::Prefs::GetString(key + "_damaged_3"), damaged[2]);
    EXPECT_FALSE(eng::Prefs::HasKey(key + "_damaged_4"));
}

// Text nested far deeper than any record is read without overflowing the stack: the value nested
// too deep is damage, kept aside with its text, and everything else reads and is written again.
TEST_F(GameRecordsTest, DeeplyNestedTextIsDamageAndTheRestReads) {
    const std::string good = WithId(Game(7, 0, 40), 1);
    const std::string other = WithId(Game(6, 0, 30), 2);
    const std::string deep = Nested(100000);
    struct Case {
        const char* name;
        const char* key;
        std::string text;
    };
    const Case cases[] = {
        {"a game that is all nesting", GameRecords::key, GamesText({good, deep})},
        {"a game's first tiles nested deep", GameRecords::key,
         GamesText(
             {good, R"({"type":0,"score":1,"largest":2,"moves":0,"ended":"lost","first":)" + deep + R"(,"log":""})"})},
        {"a member no record has", GameRecords::key,
         GamesText({good, other.substr(0, other.size() - 1) + R"(,"extra":)" + deep + "}"})},
        {"the game in play of another board", GameRecords::openKey,
         R"({"v":1,"open":{"0":)" + good + R"(,"1":)" + deep + "}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Prefs::Open("");
        eng::Prefs::SetString(c.key, c.text);
        if (c.key == std::string(GameRecords::openKey)) {
            ASSERT_TRUE(GameRecords::Open(0).has_value());
            EXPECT_FALSE(GameRecords::Open(1).has_value());
            GameRecords::SetOpen(2, Game(9, 2, 5));
            EXPECT_TRUE(GameRecords::Open(0).has_value());
        } else {
            const std::vector<GameRecord> games = GameRecords::All();
            ASSERT_FALSE(games.empty());
            EXPECT_EQ(games.front().uid, 7);
            GameRecords::Put(Game(8, 0, 50));
            EXPECT_EQ(GameRecords::All().back().uid, 8);
        }
        EXPECT_EQ(eng::Prefs::GetString(std::string(c.key) + "_damaged"), c.text);
        EXPECT_LT(eng::Prefs::GetString(c.key).size(), 2000u) << "the deep text was written again";
    }
}

// The game in play is saved after every move, over whatever the store holds by then: each save
// writes exactly the record the JSON writer makes of the stored text with that one game changed,
// whether the store still holds the text of the last save or something else wrote it since.
TEST_F(GameRecordsTest, EachSaveOfTheGameInPlayChangesOnlyItsGameInTheStoredRecord) {
    using Json = nlohmann::ordered_json;
    const std::string key = GameRecords::openKey;
    GameRecord playing = Game(5, 0, 40);
    playing.ended = GameRecord::End::Playing;
    const auto expected = [&](std::int32_t type, const std::optional<GameRecord>& game) {
        Json o = eng::Prefs::HasKey(key) ? Json::parse(eng::Prefs::GetString(key), nullptr, false) : Json();
        if (!o.is_object() || !o.contains("open")) o = Json{{"v", GameRecords::shapeVersion}, {"open", Json::object()}};
        if (game)
            o["open"][std::to_string(type)] = Json::parse(game->ToJson());
        else
            o["open"].erase(std::to_string(type));
        return o.dump();
    };
    struct Step {
        const char* name;
        std::optional<std::string> stored; // written to the store before the save, when given
        std::int32_t type;
        bool forget;
    };
    const Step steps[] = {
        {"the first save", std::nullopt, 0, false},
        {"the next move's", std::nullopt, 0, false},
        {"another board's game", std::nullopt, 2, false},
        {"the first board's again", std::nullopt, 0, false},
        {"changed since: a game and a member of its own",
         R"({"v":1,"note":[1,2],"open":{"3":{"uid":9,"type":3,"score":8,"ended":"playing"},"0":{}}})", 0, false},
        {"the next move's after that", std::nullopt, 3, false},
        {"a game forgotten", std::nullopt, 2, true},
        {"changed since: the text of an earlier save", R"({"v":1,"open":{"2":{"uid":1}}})", 0, false},
        {"damaged since", R"({"v":1,"open":{"1":)", 1, false},
        {"gone since", "", 0, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.stored && s.stored->empty())
            eng::Prefs::DeleteKey(key);
        else if (s.stored)
            eng::Prefs::SetString(key, *s.stored);
        playing.score += 4;
        playing.moves += 1;
        playing.type = s.type;
        const std::optional<GameRecord> game = s.forget ? std::nullopt : std::optional<GameRecord>(playing);
        const std::string want = expected(s.type, game);
        GameRecords::SetOpen(s.type, game);
        EXPECT_EQ(eng::Prefs::GetString(key), want);
        if (!s.forget) {
            EXPECT_EQ(GameRecords::Open(s.type)->score, playing.score);
        }
    }
    // A store opened afresh holds none of the last one's games.
    eng::Prefs::Open("");
    playing.type = 1;
    GameRecords::SetOpen(1, playing);
    EXPECT_FALSE(GameRecords::Open(0).has_value());
    EXPECT_TRUE(GameRecords::Open(1).has_value());
}
