// The leaderboard on the real "Board" scene, headless: games recorded the moment they end (lost,
// or abandoned for a new board), a taken-back loss amending its record, the leaderboard screen's
// tabs, top ten and statistics, and a damaged record set aside without keeping the screen shut.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "game/BoardFixture.h"
#include "game/GameManager.h"
#include "rules/GameReplay.h"
#include "scene/Scenes.h"
#include "static/GameRecords.h"
#include "static/StaticData.h"
#include "support/ProcessState.h"
#include "support/RunTesk.h"
#include "support/TestEngine.h"
#include "ui/LeaderboardManager.h"
#include "ui/MenuManager.h"

namespace {

using boardtest::Record;

// Full but for the top-left square: a swipe to the left fills the top right and loses, whatever
// the new tile (the board the game-over tests lose on), at a score its tiles can have made, as
// the replay checks.
const std::string kLosingBoard = Record({{2, 4, 2, 4}, {4, 2, 4, 2}, {2, 4, 2, 64}, {0, 8, 16, 32}}, 500);

class Leaderboard : public ::testing::Test {
protected:
    void TearDown() override {
        te.reset();
        test::ResetProcessState();
    }

    // A later start of the game (records loaded, the start screen after its logo) on a store that
    // holds `board` as the saved 4x4 game and whatever `fill` puts in.
    void Start(const std::string& board = {}, const std::function<void()>& fill = {},
               const std::string& dataDir = "-") {
        test::ResetProcessState();
        te = std::make_unique<test::TestEngine>(test::HeadlessConfig(dataDir));
        eng::Prefs::SetInt("gdprconsent", 1);
        eng::Prefs::SetString("json_save", R"({"s":0})");
        if (!board.empty())
            eng::Prefs::SetString("json_history", R"({"v":0,"g":0,"b":{},"l":{"0":")" + board + R"("}})");
        if (fill) fill();
        RegisterScenes(te->engine);
        te->engine.LoadSceneNow("Board");
        te->RunFor(4.5);
    }
    void Click(const std::string& name) {
        ASSERT_TRUE(te->Click(name)) << name << " is not on screen";
        te->RunFor(0.6);
    }
    [[nodiscard]] GameManager* Board() const {
        eng::GameObject* o = eng::FindWithTag("GameController");
        return o ? o->Get<GameManager>() : nullptr;
    }
    // A direction key on the board (0 left, 1 right, 2 down, 3 up), the move played out.
    void Swipe(int move) {
        static constexpr eng::Key keys[] = {eng::Key::Left, eng::Key::Right, eng::Key::Down, eng::Key::Up};
        te->engine.InjectKey(keys[move]);
        te->Frames(1);
        GameManager* gm = Board();
        ASSERT_NE(gm, nullptr);
        for (int k = 0; k < 60 && gm->isMoving; ++k)
            te->Frames(1);
        te->RunFor(0.4);
    }
    // Swipes round the four directions until the game in play has that many moves.
    void PlayUntil(int moves) {
        GameManager* gm = Board();
        ASSERT_NE(gm, nullptr);
        for (int k = 0; k < 200 && gm->Recorder().Game().moves < moves; ++k)
            Swipe(k % 4);
        ASSERT_EQ(gm->Recorder().Game().moves, moves);
    }
    // Time on the board and moves of the game in play.
    [[nodiscard]] const GameRecord* InPlay() const {
        GameManager* gm = Board();
        return gm ? &gm->Recorder().Game() : nullptr;
    }
    [[nodiscard]] static bool Shown(const std::string& name) { return eng::Find(name) != nullptr; }
    [[nodiscard]] static std::string TextOf(const std::string& name) {
        eng::GameObject* o = eng::Find(name);
        auto* t = o ? o->Get<eng::Text>() : nullptr;
        return t ? t->text() : "<no text " + name + ">";
    }
    [[nodiscard]] static std::vector<int> RowScores() {
        std::vector<int> scores;
        for (int k = 0; k < 10 && Shown("LeaderboardRow" + std::to_string(k)); ++k)
            scores.push_back(std::stoi(TextOf("LeaderboardRow" + std::to_string(k) + "Score")));
        return scores;
    }

    std::unique_ptr<test::TestEngine> te;
};

void ExpectReplays(const GameRecord& g) {
    const GameReplay::Result r = GameReplay::Verify(g);
    EXPECT_TRUE(r.ok) << r.error;
}

} // namespace

TEST_F(Leaderboard, ALossIsRecordedAtOnceAndHeadsTheLeaderboardOfItsBoard) {
    Start(kLosingBoard);
    Click("PlayButton");
    Swipe(0);
    ASSERT_TRUE(Shown("LostContainer"));

    const std::vector<GameRecord> games = GameRecords::All();
    ASSERT_EQ(games.size(), 1u);
    const GameRecord& g = games[0];
    EXPECT_EQ(g.id, 1);
    EXPECT_EQ(g.type, 0);
    EXPECT_EQ(g.ended, GameRecord::End::Lost);
    EXPECT_EQ(g.score, 500);
    EXPECT_EQ(g.largestTile, 64);
    EXPECT_EQ(g.moves, 1);
    EXPECT_FALSE(g.takeBack);
    // The saved board was not a game the records knew: its record starts where the board stood.
    EXPECT_EQ(g.startScore, 500);
    EXPECT_TRUE(std::regex_match(g.date, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << g.date;
    ExpectReplays(g);

    Click("LostHome");
    Click("StartLeaderboard");
    ASSERT_TRUE(Shown("LeaderboardContainer"));
    EXPECT_FALSE(Shown("LeaderboardEmpty"));
    EXPECT_EQ(TextOf("LeaderboardRow0Rank"), "1");
    EXPECT_EQ(TextOf("LeaderboardRow0Score"), "500");
    EXPECT_EQ(TextOf("LeaderboardRow0Tile"), "64");
    EXPECT_EQ(TextOf("LeaderboardRow0Date"), g.date.substr(0, 10));
    EXPECT_FALSE(Shown("LeaderboardRow1"));
    EXPECT_EQ(TextOf("StatsGamesPlayed"), "1");
    EXPECT_EQ(TextOf("StatsBestScore"), std::to_string(StaticData::state.bestScore[0]));
    EXPECT_EQ(TextOf("StatsBestScore"), "500");
    EXPECT_EQ(TextOf("StatsAverageScore"), "500");
    EXPECT_EQ(TextOf("StatsLargestTile"), "64");
    EXPECT_EQ(TextOf("StatsTotalMoves"), "1");

    // The back key and the close control both lead back to the start screen, never to the quit
    // question.
    te->engine.InjectKey(eng::Key::Escape);
    te->RunFor(0.6);
    EXPECT_FALSE(Shown("LeaderboardContainer"));
    EXPECT_FALSE(Shown("QuitBody"));
    EXPECT_TRUE(Shown("StartContainer"));
    Click("StartLeaderboard");
    Click("LeaderboardClose");
    EXPECT_FALSE(Shown("LeaderboardContainer"));
    EXPECT_TRUE(Shown("StartContainer"));
}

// The card lies wholly inside windows of every shape, tall phone to wide desktop.
TEST_F(Leaderboard, TheCardFitsEveryWindowShape) {
    Start();
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1080, 2400}, std::pair{1280, 720}, std::pair{960, 600}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        te->engine.Resize(w, h);
        te->Frames(2);
        if (!Shown("LeaderboardContainer")) Click("StartLeaderboard");
        eng::GameObject* card = eng::Find("LeaderboardCard");
        ASSERT_NE(card, nullptr);
        const auto r = te->engine.WindowRectOf(*card);
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.w, w);
        EXPECT_LE(r.y + r.h, h);
        EXPECT_GT(r.w, w / 4) << "and is not shrunk to nothing";
    }
}

TEST_F(Leaderboard, TakingBackALossAmendsItsRecordInsteadOfAddingOne) {
    Start(kLosingBoard);
    Click("PlayButton");
    Swipe(0);
    ASSERT_EQ(GameRecords::All().size(), 1u);

    Click("LostTakeBack");
    ASSERT_FALSE(Shown("LostContainer"));
    std::vector<GameRecord> games = GameRecords::All();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_TRUE(games[0].takeBack) << "the take-back is on the record at once";
    const GameRecord* again = InPlay();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->moves, 0);

    Swipe(0); // the same losing move, perhaps with another new tile
    ASSERT_TRUE(Shown("LostContainer"));
    games = GameRecords::All();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].id, 1);
    EXPECT_TRUE(games[0].takeBack);
    EXPECT_EQ(games[0].ended, GameRecord::End::Lost);
    EXPECT_EQ(games[0].moves, 1);
    ExpectReplays(games[0]);
}

TEST_F(Leaderboard, AGameLeftForANewBoardIsRecordedAsAbandonedOnceItHadAMove) {
    Start();
    Click("PlayButton");
    Click("BoardNewGame"); // a game without a move is no game
    EXPECT_TRUE(GameRecords::All().empty());

    PlayUntil(3);
    const GameRecord* inPlay = InPlay();
    ASSERT_NE(inPlay, nullptr);
    const double onBoard = inPlay->seconds;
    EXPECT_GT(onBoard, 1.0);
    Click("BoardNewGame");
    std::vector<GameRecord> games = GameRecords::All();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].ended, GameRecord::End::Abandoned);
    EXPECT_EQ(games[0].moves, 3);
    EXPECT_EQ(games[0].startScore, 0);
    EXPECT_GE(games[0].seconds, onBoard);
    ExpectReplays(games[0]);

    // One move in the next game, then home and a new board over it from the start screen.
    PlayUntil(1);
    Click("BoardHome");
    Click("NewGameButton");
    te->RunFor(1.0);
    games = GameRecords::All();
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[1].ended, GameRecord::End::Abandoned);
    EXPECT_EQ(games[1].moves, 1);
    ExpectReplays(games[1]);
}

TEST_F(Leaderboard, ShowsTheTenBestGamesOfEachBoardTypeInItsOwnTab) {
    Start({}, [] {
        eng::Prefs::SetString("json_history", R"({"v":0,"g":1,"b":{"1":9000},"l":{}})");
        // Twelve 5x5 games (two of equal score: the earlier one ranks first) and one 8x8 game.
        const int scores[] = {500, 9000, 120, 3000, 3000, 40, 7000, 800, 60, 2500, 1500, 20};
        for (int k = 0; k < 12; ++k) {
            GameRecord g;
            g.uid = 100 + k;
            g.type = 1;
            g.score = scores[k];
            g.largestTile = 2 << (k % 9);
            g.moves = 10 + k;
            g.seconds = 60;
            g.date = "2026-05-" + std::string(k < 9 ? "0" : "") + std::to_string(k + 1) + "T10:00:00Z";
            g.ended = k % 3 == 0 ? GameRecord::End::Abandoned : GameRecord::End::Lost;
            GameRecords::Put(g);
        }
        GameRecord huge;
        huge.uid = 999;
        huge.type = 3;
        huge.score = 4321;
        huge.ended = GameRecord::End::Lost;
        GameRecords::Put(huge);
    });
    Click("StartLeaderboard");
    // Opens on the board type of the carousel.
    EXPECT_EQ(RowScores(), (std::vector<int>{9000, 7000, 3000, 3000, 2500, 1500, 800, 500, 120, 60}));
    EXPECT_EQ(TextOf("LeaderboardRow2Date"), "2026-05-04");
    EXPECT_EQ(TextOf("LeaderboardRow3Date"), "2026-05-05");
    EXPECT_EQ(TextOf("LeaderboardRow9Rank"), "10");
    EXPECT_FALSE(Shown("LeaderboardRow10"));
    EXPECT_EQ(TextOf("StatsGamesPlayed"), "12");
    EXPECT_EQ(TextOf("StatsBestScore"), "9000");
    EXPECT_EQ(TextOf("StatsAverageScore"), "2295"); // 27540 / 12
    EXPECT_EQ(TextOf("StatsLargestTile"), "512");
    EXPECT_EQ(TextOf("StatsTotalMoves"), "186");
    EXPECT_EQ(TextOf("StatsTimePlayed"), "12m 00s");

    Click("LeaderboardType3");
    EXPECT_EQ(RowScores(), std::vector<int>{4321});
    EXPECT_EQ(TextOf("StatsGamesPlayed"), "1");
    Click("LeaderboardType0");
    EXPECT_TRUE(RowScores().empty());
    EXPECT_TRUE(Shown("LeaderboardEmpty"));
    EXPECT_EQ(TextOf("LeaderboardEmptyTitle"), "No 4x4 games yet");
    EXPECT_EQ(TextOf("StatsGamesPlayed"), "0");
    EXPECT_EQ(TextOf("StatsTimePlayed"), "0s");
}

TEST_F(Leaderboard, ADamagedRecordIsKeptAsideAndTheLeaderboardStillOpens) {
    const std::string damaged = R"({"v":1,"games":[{"type":0,"sco)";
    Start(kLosingBoard, [&] { eng::Prefs::SetString(GameRecords::key, damaged); });
    Click("StartLeaderboard");
    ASSERT_TRUE(Shown("LeaderboardContainer"));
    EXPECT_TRUE(Shown("LeaderboardEmpty"));
    EXPECT_EQ(eng::Prefs::GetString(std::string(GameRecords::key) + "_damaged"), damaged);
    Click("LeaderboardClose");

    // The next game is recorded afresh beside the copy set aside.
    Click("PlayButton");
    Swipe(0);
    ASSERT_EQ(GameRecords::All().size(), 1u);
    EXPECT_EQ(eng::Prefs::GetString(std::string(GameRecords::key) + "_damaged"), damaged);
}

// A recorded game leaves the game as a file and replays through the rules to its score; a record
// that was tampered with, or is no record, is refused with a clear reason.
TEST_F(Leaderboard, AnExportedGameReplaysToItsScoreAndATamperedOneIsRefused) {
    const testsupport::TempDir dir;
    const std::string data = dir.File("data");
    Start({}, {}, data);
    Click("PlayButton");
    PlayUntil(25);
    Click("BoardNewGame");
    const std::vector<GameRecord> games = GameRecords::All();
    ASSERT_EQ(games.size(), 1u);
    const GameRecord game = games[0];
    te.reset(); // the game is closed, its store on disk

    using testsupport::RunTesk;
    const std::string file = dir.File("game1.json");
    auto r = RunTesk({"--data-dir", data, "--export-game", "1", file});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = RunTesk({"--replay", file});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("final score " + std::to_string(game.score) + ", largest tile " +
                            std::to_string(game.largestTile)),
              std::string::npos)
        << r.output;

    r = RunTesk({"--data-dir", data, "--export-stats", dir.File("stats.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string csv = testsupport::ReadFile(dir.File("stats.csv"));
    EXPECT_EQ(csv.rfind("game,board,score,", 0), 0u) << csv;
    EXPECT_NE(csv.find("\n1,4x4," + std::to_string(game.score) + ","), std::string::npos) << csv;

    // The same game claiming four points more, with a move changed, cut short, or not a record.
    std::string claimsMore = game.ToJson();
    const std::string scoreField = "\"score\":" + std::to_string(game.score);
    claimsMore.replace(claimsMore.find(scoreField), scoreField.size(), "\"score\":" + std::to_string(game.score + 4));
    GameRecord otherMove = game;
    otherMove.log[1] = otherMove.log[1] == 'A' ? 'B' : 'A'; // the first new tile on another square or value
    // Or a start no game has: two first tiles of 2048 from no points, or a first tile of 3.
    GameRecord bigStart = game;
    bigStart.first[0].value = bigStart.first[1].value = 2048;
    std::string three = game.ToJson();
    const std::string firstField = "\"first\":[[" + std::to_string(game.first[0].square) + ",";
    three.replace(three.find(firstField) + firstField.size(), std::to_string(game.first[0].value).size(), "3");
    const std::string whole = game.ToJson();
    struct Bad {
        std::string text;
        std::string reason;
    };
    for (const Bad& bad : {Bad{claimsMore, "does not replay"}, Bad{otherMove.ToJson(), "does not replay"},
                           Bad{bigStart.ToJson(), "cannot have made"}, Bad{three, "is no tile"},
                           Bad{whole.substr(0, whole.size() / 2), "not a game record"}, Bad{"", "not a game record"}}) {
        r = RunTesk({"--replay", dir.Write("bad.json", bad.text)});
        EXPECT_EQ(r.exitCode, 2) << bad.text << "\n" << r.output;
        EXPECT_NE(r.output.find(bad.reason), std::string::npos) << r.output;
    }
    r = RunTesk({"--replay", dir.File("missing.json")});
    EXPECT_EQ(r.exitCode, 2) << r.output;

    // A game that is not recorded, or a number that is not one.
    r = RunTesk({"--data-dir", data, "--export-game", "7", dir.File("none.json")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("no recorded game 7"), std::string::npos) << r.output;
    r = RunTesk({"--data-dir", data, "--export-game", "first", dir.File("none.json")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("--export-game wants a game number"), std::string::npos) << r.output;
}

// A game whose record an edit of the store made impossible is no row of the leaderboard: the first
// row is the best game that replays, and BEST agrees with it.
TEST_F(Leaderboard, AGameThatDoesNotReplayToItsClaimsIsNoRow) {
    struct Case {
        const char* name;
        std::function<void(nlohmann::ordered_json&)> edit; // turns a copy of the real game into the bad one
    };
    const Case cases[] = {
        {"claims a score it never made", [](auto& g) { g["score"] = 9999999; }},
        {"moves that break the rules",
         [](auto& g) {
             // The move's new tile on another square or of another value.
             std::string log = g["log"];
             log[1] = log[1] == 'A' ? 'B' : 'A';
             g["log"] = log;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(kLosingBoard);
        Click("PlayButton");
        Swipe(0);
        ASSERT_EQ(GameRecords::All().size(), 1u);
        auto o = nlohmann::ordered_json::parse(eng::Prefs::GetString(GameRecords::key));
        auto bad = o["games"][0];
        bad["id"] = 2;
        bad["uid"] = bad["uid"].get<std::int64_t>() + 1;
        c.edit(bad);
        o["games"].push_back(bad);
        eng::Prefs::SetString(GameRecords::key, o.dump());
        ASSERT_EQ(GameRecords::All().size(), 2u) << "the edited game must still read as a record";

        Click("LostHome");
        Click("StartLeaderboard");
        EXPECT_EQ(RowScores(), std::vector<int>{500});
        EXPECT_EQ(TextOf("StatsBestScore"), TextOf("LeaderboardRow0Score"));
        te.reset();
        test::ResetProcessState();
    }
}
