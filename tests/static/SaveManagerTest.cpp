/*
 * Exercises how game records survive loading, saving, damage and a change of shape. A test puts
 * texts under keys of eng::Prefs or sets fields of StaticData::state, calls SaveManager::Load or
 * one of the saving calls, then compares the state in memory with the text left in the store.
 * NewProcess resets the memory side alone, so a Load after it shows what the store really carried.
 * Tests that need a start other than the first put json_save in place before loading. The
 * parameterised suites push older, damaged and partly usable records through that same Load.
 */
#include "static/SaveManager.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "static/StaticData.h"
#include "support/ProcessState.h"
#include "support/RunTesk.h"

namespace {

using Json = nlohmann::ordered_json;

// Board texts are numbers joined by dashes: the cells, then one last number. A 4x4 board therefore
// has 16 + 1 = 17 numbers, a 5x5 board 26 and a 6x6 board 37. Board types 0, 1 and 2 take these
// sizes in turn, and Load checks a text against the type it is stored under, so changing the
// number of cells here would make valid records count as damaged.
constexpr const char* kBoard4 = "2-0-0-4-0-0-0-0-0-0-0-0-0-0-0-2-12";
constexpr const char* kBoard5 = "2-0-0-0-4-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-8-20";
constexpr const char* kBoard6 = "4-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-16-40";

// Every test starts as a fresh process on a device with an empty store.
class SaveManagerTest : public ::testing::Test {
protected:
    // Load is left to the test bodies, because what it does depends on the records it finds, and a
    // test has to put those in place first.
    void SetUp() override {
        eng::Prefs::Open("");
        NewProcess();
    }
    void TearDown() override { eng::Prefs::Close(); }

    // Process-wide state back to its defaults; the store stays as it is.
    static void NewProcess() { test::ResetProcessState(); }

    // With exceptions turned off, text that does not parse gives a discarded value instead of a
    // throw, and is_object() is false for it. The ordered type keeps members as they stand in the
    // text.
    static Json Stored(const std::string& key) { return Json::parse(eng::Prefs::GetString(key), nullptr, false); }
};

// Other tests compare stored texts with these two constants, so their exact wording is pinned here
// once. A changed default would otherwise pass those tests unnoticed, since both sides would
// change together.
TEST_F(SaveManagerTest, DefaultTextsAreExactlyTheRecordsOfAFirstStart) {
    EXPECT_EQ(SaveManager::init_json_save, R"({"s":0})");
    EXPECT_EQ(SaveManager::init_json_history, R"({"v":0,"g":0,"b":{},"l":{}})");
}

// Load itself writes the defaults back, so the three keys exist without a save. What makes this a
// first start is not the lack of first_version: the tests for older records store none either and
// still get false from Load.
TEST_F(SaveManagerTest, FirstStartStoresTheDefaultsAndReportsTheFirstStart) {
    EXPECT_TRUE(SaveManager::Load());

    EXPECT_EQ(eng::Prefs::GetString("first_version"), eng::Platform::VersionText());
    EXPECT_EQ(eng::Prefs::GetString("json_save"), SaveManager::init_json_save);
    EXPECT_EQ(eng::Prefs::GetString("json_history"), SaveManager::init_json_history);
    EXPECT_TRUE(StaticData::state.recordsLoaded);
    EXPECT_EQ(StaticData::state.sessions, 1);
    EXPECT_EQ(StaticData::state.boardType, 0);
    EXPECT_EQ(StaticData::state.savedBoards, (std::array<std::string, 4>{}));
    EXPECT_EQ(StaticData::state.bestScore, (std::array<std::int32_t, 4>{}));
    EXPECT_TRUE(StaticData::state.soundOn);
    EXPECT_TRUE(StaticData::state.musicOn);
    EXPECT_EQ(StaticData::state.theme, 0);
    EXPECT_FALSE(StaticData::state.rated);
    EXPECT_EQ(StaticData::state.losses, 0);
}

TEST_F(SaveManagerTest, LaterStartsAreNotFirstAndKeepTheFirstVersionAndSessionOne) {
    ASSERT_TRUE(SaveManager::Load());
    // A version that differs from the running one shows whether a later Load overwrites the key;
    // with the real version, a rewrite would look the same as leaving it alone.
    eng::Prefs::SetString("first_version", "0.0.1");
    for (int run = 0; run < 3; ++run) {
        // Set to 0 so that the 1 must come from this Load. The number does not grow from run to
        // run: three loads give 1 each time.
        StaticData::state.sessions = 0;
        EXPECT_FALSE(SaveManager::Load());
        EXPECT_EQ(StaticData::state.sessions, 1);
    }
    EXPECT_EQ(eng::Prefs::GetString("first_version"), "0.0.1");
    EXPECT_EQ(eng::Prefs::GetString("json_save"), SaveManager::init_json_save);
}

// Type 2 is saved before type 0, which fixes the expected text: "2" stands before "0" in both b
// and l, while g holds only the type of the last save, 0. The second save must also leave the
// members of type 2 as they were.
TEST_F(SaveManagerTest, GameSavedThenLoadedInANewProcessComesBackWhole) {
    SaveManager::Load();
    StaticData::state.boardType = 2;
    StaticData::state.savedBoards[2] = "4-2-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-8-40";
    StaticData::state.bestScore[2] = 500;
    SaveManager::SaveGame(true, false);
    StaticData::state.boardType = 0;
    StaticData::state.savedBoards[0] = kBoard4;
    StaticData::state.bestScore[0] = 12;
    SaveManager::SaveGame(true, false);

    // Members keep the order in which they were first written.
    EXPECT_EQ(eng::Prefs::GetString("json_history"), std::string(R"({"v":0,"g":0,"b":{"2":500,"0":12},"l":{"2":")") +
                                                         StaticData::state.savedBoards[2] + R"(","0":")" + kBoard4 +
                                                         R"("}})");

    // Copies are taken before NewProcess, which puts the state back to its defaults and would
    // leave nothing to compare with.
    const auto saved = StaticData::state.savedBoards;
    const auto best = StaticData::state.bestScore;
    NewProcess();
    EXPECT_FALSE(SaveManager::Load());
    EXPECT_EQ(StaticData::state.boardType, 0);
    EXPECT_EQ(StaticData::state.savedBoards, saved);
    EXPECT_EQ(StaticData::state.bestScore, best);
}

// Saving without a best score still writes the board type and the board. Type 3 has no board here,
// so its member in l is present but empty, and it loads back as an empty text.
TEST_F(SaveManagerTest, BoardTypeLastSavedIsTheOneTheNextStartOpensOn) {
    SaveManager::Load();
    StaticData::state.boardType = 3;
    SaveManager::SaveGame(false, false);
    NewProcess();
    SaveManager::Load();
    EXPECT_EQ(StaticData::state.boardType, 3);
    EXPECT_EQ(StaticData::state.savedBoards[3], "");
    EXPECT_TRUE(Stored("json_history")["l"].contains("3"));
}

// The first argument of SaveGame decides whether b is touched. Memory holds 900 for four types,
// but with current type 1 only "1" goes from 200 to 900; "0" stays at 100, and types 2 and 3 gain
// no member.
TEST_F(SaveManagerTest, BestScoreIsWrittenOnlyWhenAskedAndOnlyForTheCurrentType) {
    eng::Prefs::SetString("json_save", R"({"s":0})");
    eng::Prefs::SetString("json_history", R"({"v":0,"g":1,"b":{"0":100,"1":200},"l":{}})");
    SaveManager::Load();
    StaticData::state.boardType = 1;
    // Set after Load, which would overwrite these values with those of the record.
    StaticData::state.bestScore = {900, 900, 900, 900};

    SaveManager::SaveGame(false, false);
    EXPECT_EQ(Stored("json_history")["b"], Json::parse(R"({"0":100,"1":200})"));

    SaveManager::SaveGame(true, false);
    EXPECT_EQ(Stored("json_history")["b"], Json::parse(R"({"0":100,"1":900})"));
}

// The second argument of SaveGame reports a loss. Two such saves give 2 in memory and in the
// store, and a save without a loss leaves the count alone.
TEST_F(SaveManagerTest, LossesAreCountedAndStoredOnlyWhileNotRated) {
    SaveManager::Load();
    SaveManager::SaveGame(false, true);
    SaveManager::SaveGame(false, true);
    EXPECT_EQ(StaticData::state.losses, 2);
    EXPECT_EQ(eng::Prefs::GetInt("losses"), 2);
    SaveManager::SaveGame(false, false);
    EXPECT_EQ(eng::Prefs::GetInt("losses"), 2);

    // Only the state in memory is changed, no "rated" key is stored. That is why the Load in the
    // new process below still reads the count of 2; with the key present it would report 0.
    StaticData::state.rated = true;
    SaveManager::SaveGame(false, true);
    EXPECT_EQ(StaticData::state.losses, 2);
    EXPECT_EQ(eng::Prefs::GetInt("losses"), 2);

    NewProcess();
    SaveManager::Load();
    EXPECT_EQ(StaticData::state.losses, 2);
}

// The presence of the "rated" key is what counts, so even the value 0 means rated. The stored
// count of 6 is then neither read into memory nor changed by a later loss.
TEST_F(SaveManagerTest, StoredRatingIgnoresTheStoredLossCount) {
    eng::Prefs::SetInt("rated", 0);
    eng::Prefs::SetInt("losses", 6);
    SaveManager::Load();
    EXPECT_TRUE(StaticData::state.rated);
    EXPECT_EQ(StaticData::state.losses, 0);
    SaveManager::SaveGame(false, true);
    EXPECT_EQ(eng::Prefs::GetInt("losses"), 6);
}

// As with "rated", the value 0 still switches the sound off, because Load looks at whether the key
// exists. The second Load shows that it sets the switches in both directions: with its key
// deleted, sound comes back on without a new process.
TEST_F(SaveManagerTest, SwitchesAreOnUnlessTheirKeyExists) {
    eng::Prefs::SetInt("nosound", 0);
    SaveManager::Load();
    EXPECT_FALSE(StaticData::state.soundOn);
    EXPECT_TRUE(StaticData::state.musicOn);

    eng::Prefs::DeleteKey("nosound");
    eng::Prefs::SetInt("nomusic", 0);
    SaveManager::Load();
    EXPECT_TRUE(StaticData::state.soundOn);
    EXPECT_FALSE(StaticData::state.musicOn);
}

TEST_F(SaveManagerTest, BoardTypesWithoutMembersHaveNoBoardAndNoBestScore) {
    eng::Prefs::SetString("json_save", R"({"s":0})");
    eng::Prefs::SetString("json_history", std::string(R"({"v":0,"g":1,"b":{"1":64,"2":null},"l":{"1":")") + kBoard5 +
                                              R"(","3":null}})");
    // Load has to overwrite the four entries of both tables, also those without a member in the
    // record. Anything "stale" or 7 left over would be a value carried from before the Load. A
    // null member counts the same as a missing one.
    StaticData::state.savedBoards = {"stale", "stale", "stale", "stale"};
    StaticData::state.bestScore = {7, 7, 7, 7};
    SaveManager::Load();
    EXPECT_EQ(StaticData::state.savedBoards, (std::array<std::string, 4>{"", kBoard5, "", ""}));
    EXPECT_EQ(StaticData::state.bestScore, (std::array<std::int32_t, 4>{0, 64, 0, 0}));
}

// One history record in the older shape, where b is a single number and l a single text instead of
// objects keyed by board type, with the values expected for type 0 and the exact text it must be
// stored as.
struct OlderHistoryCase {
    const char* stored;
    const char* board0;
    std::int32_t best0;
    const char* converted;
};

class SaveManagerOlderHistory : public SaveManagerTest, public ::testing::WithParamInterface<OlderHistoryCase> {};

TEST_P(SaveManagerOlderHistory, IsConvertedToBoardTypeZeroAndStoredConvertedInTheSameLoad) {
    const OlderHistoryCase& c = GetParam();
    eng::Prefs::SetString("json_save", R"({"s":0})");
    eng::Prefs::SetString("json_history", c.stored);
    // A type other than 0 left in memory, so that the 0 expected below has to come from Load and
    // not from the default state.
    StaticData::state.boardType = 2;

    EXPECT_FALSE(SaveManager::Load());
    EXPECT_EQ(StaticData::state.boardType, 0);
    EXPECT_EQ(StaticData::state.savedBoards[0], c.board0);
    EXPECT_EQ(StaticData::state.bestScore[0], c.best0);
    EXPECT_EQ(eng::Prefs::GetString("json_history"), c.converted);
    // An older shape is not damage, so no copy is put aside.
    EXPECT_FALSE(eng::Prefs::HasKey("json_history_damaged"));

    // Converted once: the next load reads the current shape as it stands.
    SaveManager::Load();
    EXPECT_EQ(eng::Prefs::GetString("json_history"), c.converted);
    EXPECT_EQ(StaticData::state.savedBoards[0], c.board0);
}

// Members are converted only if they were there. {"b":64} gives "b":{"0":64} and an empty l, while
// {"l":""} gives "l":{"0":""} and an empty b. The text "256" comes out as the number 256. An empty
// object ends up as the default record.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SaveManagerOlderHistory,
    ::testing::Values(OlderHistoryCase{R"({"b":128,"l":"2-0-0-4-0-0-0-0-0-0-0-0-0-0-0-2-12"})", kBoard4, 128,
                                       R"({"v":0,"g":0,"b":{"0":128},"l":{"0":"2-0-0-4-0-0-0-0-0-0-0-0-0-0-0-2-12"}})"},
                      // Numbers written as texts by an earlier writer.
                      OlderHistoryCase{R"({"b":"256","l":"2-0-0-4-0-0-0-0-0-0-0-0-0-0-0-2-12"})", kBoard4, 256,
                                       R"({"v":0,"g":0,"b":{"0":256},"l":{"0":"2-0-0-4-0-0-0-0-0-0-0-0-0-0-0-2-12"}})"},
                      OlderHistoryCase{R"({"b":64})", "", 64, R"({"v":0,"g":0,"b":{"0":64},"l":{}})"},
                      OlderHistoryCase{R"({"l":""})", "", 0, R"({"v":0,"g":0,"b":{},"l":{"0":""}})"},
                      OlderHistoryCase{R"({})", "", 0, R"({"v":0,"g":0,"b":{},"l":{}})"}));

// A text that cannot be used, the key it is stored under, and the key where Load must leave a copy
// of it.
struct DamagedCase {
    const char* key;
    const char* damagedKey;
    const char* text;
};

class SaveManagerDamaged : public SaveManagerTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(SaveManagerDamaged, RecordIsKeptUnderTheSecondKeyAndTheDefaultIsUsed) {
    const DamagedCase& c = GetParam();
    eng::Prefs::SetString("json_save", R"({"s":0})");
    eng::Prefs::SetString("json_history", std::string(R"({"v":0,"g":2,"b":{"2":50},"l":{"2":")") + kBoard6 + R"("}})");
    // Both records are good until this line replaces one of them, so the checks below can tell
    // that damage to one does not spread to the other.
    eng::Prefs::SetString(c.key, c.text);

    EXPECT_FALSE(SaveManager::Load()); // a damaged session record is still not a first start
    EXPECT_EQ(eng::Prefs::GetString(c.damagedKey), c.text);
    const std::string defaults(std::string(c.key) == "json_save" ? SaveManager::init_json_save
                                                                 : SaveManager::init_json_history);
    EXPECT_EQ(eng::Prefs::GetString(c.key), defaults);
    EXPECT_EQ(StaticData::state.sessions, 1);
    if (std::string(c.key) == "json_history") {
        EXPECT_EQ(StaticData::state.boardType, 0);
        EXPECT_EQ(StaticData::state.savedBoards, (std::array<std::string, 4>{}));
        EXPECT_EQ(StaticData::state.bestScore, (std::array<std::int32_t, 4>{}));
    } else {
        // Only the session record was damaged, so the history must have been read as usual: type 2
        // from g, and its board from l.
        EXPECT_EQ(StaticData::state.boardType, 2);
        EXPECT_EQ(StaticData::state.savedBoards[2], kBoard6);
    }

    // Saving afterwards works from the default record and leaves the kept copy alone.
    SaveManager::SaveGame(true, true);
    EXPECT_EQ(eng::Prefs::GetString(c.damagedKey), c.text);
    EXPECT_TRUE(Stored("json_history").is_object());
}

// Damage covers more than broken syntax. "[1,2,3]" and "7" are valid JSON but not objects, and the
// bytes ff and fe can never occur in UTF-8, so the parser refuses that text. It is written as an
// ordinary literal because raw strings do not process \x escapes.
INSTANTIATE_TEST_SUITE_P(
    Texts, SaveManagerDamaged,
    ::testing::Values(DamagedCase{"json_history", "json_history_damaged", R"({"v":0,"g":1,"b":{"1":5)"},
                      DamagedCase{"json_history", "json_history_damaged", "not json"},
                      DamagedCase{"json_history", "json_history_damaged", "[1,2,3]"},
                      DamagedCase{"json_history", "json_history_damaged", "{\"v\":0,\"l\":{\"0\":\"\xff\xfe\"}}"},
                      DamagedCase{"json_save", "json_save_damaged", R"({"s":)"},
                      DamagedCase{"json_save", "json_save_damaged", "7"}));

// The first Load puts "first damage" aside and stores the default. The second damaged text is
// replaced by the default too, but the copy already kept wins, so the earliest text is the one
// that remains.
TEST_F(SaveManagerTest, ALaterDamagedRecordDoesNotReplaceTheCopyAlreadyKept) {
    eng::Prefs::SetString("json_save", R"({"s":0})");
    eng::Prefs::SetString("json_history", "first damage");
    SaveManager::Load();
    eng::Prefs::SetString("json_history", "second damage");
    SaveManager::Load();
    EXPECT_EQ(eng::Prefs::GetString("json_history_damaged"), "first damage");
    EXPECT_EQ(eng::Prefs::GetString("json_history"), SaveManager::init_json_history);
}

// A stored number and what Load must make of it; shared by the suites for the board type and the
// theme.
struct RangeCase {
    int stored;
    int expected;
};

class SaveManagerStoredBoardType : public SaveManagerTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SaveManagerStoredBoardType, OutsideZeroToThreeFallsBackToZero) {
    eng::Prefs::SetString("json_save", R"({"s":0})");
    eng::Prefs::SetString("json_history", R"({"v":0,"g":)" + std::to_string(GetParam().stored) + R"(,"b":{},"l":{}})");
    SaveManager::Load();
    EXPECT_EQ(StaticData::state.boardType, GetParam().expected);
    // Saving from the fallen-back type indexes within the tables.
    SaveManager::SaveGame(true, false);
    EXPECT_EQ(Stored("json_history")["g"], GetParam().expected);
}

// 3 and 4 lie on either side of the upper limit, -1 is just below the lower one, and the last
// value is the largest a 32-bit int can hold.
INSTANTIATE_TEST_SUITE_P(Values, SaveManagerStoredBoardType,
                         ::testing::Values(RangeCase{3, 3}, RangeCase{1, 1}, RangeCase{4, 0}, RangeCase{-1, 0},
                                           RangeCase{2147483647, 0}));

class SaveManagerStoredTheme : public SaveManagerTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SaveManagerStoredTheme, OutsideZeroToFourFallsBackToZero) {
    eng::Prefs::SetInt("theme", GetParam().stored);
    SaveManager::Load();
    EXPECT_EQ(StaticData::state.theme, GetParam().expected);
}

// 4 is the last theme number accepted and 5 the first refused, so 5 and -1 both become 0.
INSTANTIATE_TEST_SUITE_P(Values, SaveManagerStoredTheme,
                         ::testing::Values(RangeCase{4, 4}, RangeCase{2, 2}, RangeCase{5, 0}, RangeCase{-1, 0}));

// The range check in Load cannot help here, since the type goes wrong after it. SaveGame has to
// check for itself before it uses the type as an index: 9 is stored as 0, and the tables have four
// entries.
TEST_F(SaveManagerTest, SavingWithABoardTypeOutOfRangeInMemoryStaysWithinTheTables) {
    SaveManager::Load();
    StaticData::state.boardType = 9;
    SaveManager::SaveGame(true, false);
    EXPECT_EQ(Stored("json_history")["g"], 0);
}

TEST_F(SaveManagerTest, BoardTextThatIsNotUtf8IsStillSaved) {
    SaveManager::Load();
    // By default the JSON library throws when it writes a string that is not UTF-8, so a plain
    // dump of this board would lose the whole save. The test asks only that some text is stored
    // for the board, not which one.
    StaticData::state.savedBoards[0] = "2-\xff-4";
    SaveManager::SaveGame(false, false);
    const Json stored = Stored("json_history");
    // Must stop the test on failure: looking up a member of a constant value that is not an object
    // throws.
    ASSERT_TRUE(stored.is_object());
    EXPECT_TRUE(stored["l"]["0"].is_string());
}

// Unlike SaveGame, which writes the best score of the current type alone, this call writes the
// four of them at once, whatever the current type is.
TEST_F(SaveManagerTest, CloudBestScoresAreWrittenForEveryBoardType) {
    SaveManager::Load();
    StaticData::state.bestScore = {1, 2, 3, 4};
    SaveManager::SaveBestScoresFromCloud();
    EXPECT_EQ(Stored("json_history")["b"], Json::parse(R"({"0":1,"1":2,"2":3,"3":4})"));
}

// A history record with a member of the wrong type keeps everything else it holds; the whole
// stored text is kept first.
struct SalvageCase {
    // Not owned. It points to a literal or into kDeepHistory, which lives at namespace scope and
    // so outlasts the cases.
    const char* stored;
    std::array<std::int32_t, 4> best;
    std::array<const char*, 4> boards;
    bool kept; // the text went to json_history_damaged
};

class SaveManagerSalvage : public SaveManagerTest, public ::testing::WithParamInterface<SalvageCase> {};

// A member nested 100 000 deep: cut off as it is read (writing it out again would overflow the stack).
const std::string kDeepHistory = std::string(R"({"v":0,"b":{"0":77,"1":)") + std::string(100000, '[') +
                                 std::string(100000, ']') + R"(},"l":{"0":")" + kBoard4 + R"("}})";

// Checks three results of one Load: the usable values in memory, the original text under
// json_history_damaged where something was dropped, and a repaired record that gives the same best
// scores when loaded again.
TEST_P(SaveManagerSalvage, KeepsEveryUsableMemberAndTheWholeTextAside) {
    const SalvageCase& c = GetParam();
    eng::Prefs::SetString("json_save", R"({"s":0})");
    eng::Prefs::SetString("json_history", c.stored);
    SaveManager::Load();
    EXPECT_EQ(StaticData::state.bestScore, c.best);
    for (size_t t = 0; t < 4; ++t)
        EXPECT_EQ(StaticData::state.savedBoards[t], c.boards[t]) << t;
    // The second argument is returned when the key is missing, so "no copy was kept" can be told
    // apart from "an empty copy was kept".
    EXPECT_EQ(eng::Prefs::GetString("json_history_damaged", "<none>"), c.kept ? c.stored : "<none>");
    // What was read is what is stored now, and it reads back the same.
    const Json stored = Stored("json_history");
    ASSERT_TRUE(stored.is_object());
    // Whatever b and l were before, such as an array, true or a bare text, they have to be objects
    // now, or the next save could not add members to them.
    EXPECT_TRUE(stored["b"].is_object() && stored["l"].is_object());
    NewProcess();
    SaveManager::Load();
    EXPECT_EQ(StaticData::state.bestScore, c.best);
}

// In the third record, 77 is kept, "abc" and [3] become 0, and the text "64" is read as the number
// 64; in l, the number 5 is no board and leaves type 0 empty. A bare text in l goes to type 0 even
// where b already is an object. Null members mean "nothing there", so the record containing them
// is not put aside. In the deep record only member "1" is lost.
INSTANTIATE_TEST_SUITE_P(
    Records, SaveManagerSalvage,
    ::testing::Values(
        SalvageCase{R"({"v":0,"b":{"0":77},"l":"xx"})", {77, 0, 0, 0}, {"", "", "", ""}, true},
        SalvageCase{R"({"v":0,"g":0,"b":[1],"l":{"0":"2-0-0-4-0-0-0-0-0-0-0-0-0-0-0-2-12"}})",
                    {0, 0, 0, 0},
                    {kBoard4, "", "", ""},
                    true},
        SalvageCase{R"({"v":0,"b":{"0":77,"1":"abc","2":[3],"3":"64"},"l":{"0":5,"2":""}})",
                    {77, 0, 0, 64},
                    {"", "", "", ""},
                    true},
        SalvageCase{
            R"({"b":{"0":"abc"},"l":"2-0-0-4-0-0-0-0-0-0-0-0-0-0-0-2-12"})", {0, 0, 0, 0}, {kBoard4, "", "", ""}, true},
        SalvageCase{
            R"({"b":true,"l":"2-0-0-4-0-0-0-0-0-0-0-0-0-0-0-2-12"})", {0, 0, 0, 0}, {kBoard4, "", "", ""}, true},
        SalvageCase{R"({"v":0,"g":1,"b":{"0":5,"1":null},"l":{"0":"2-0-0-4-0-0-0-0-0-0-0-0-0-0-0-2-12","1":null}})",
                    {5, 0, 0, 0},
                    {kBoard4, "", "", ""},
                    false},
        SalvageCase{kDeepHistory.c_str(), {77, 0, 0, 0}, {kBoard4, "", "", ""}, true}));

// Board texts are read strictly for the board type they are saved under. A bad one leaves its
// type without a game to continue, and its text is kept before anything replaces it.
TEST_F(SaveManagerTest, ABoardThatIsNotAValidRecordOfItsTypeIsKeptAsideAndThatTypeStartsAnew) {
    // Builds 1 + 24 + 1 = 26 numbers, a valid 5x5 record. It sits between two bad ones to show
    // that boards are judged one by one.
    std::string five = "2-";
    for (int k = 1; k < 25; ++k)
        five += "0-";
    five += "8";
    // Has the right 17 parts for a 4x4 board, but one cell is not a number.
    const std::string bad = "2-0-0-4-0-0-0-0-0-0-0-0-0-0-0-x-12";
    Json record = Json::parse(R"({"v":0,"g":0,"b":{"0":12,"1":8},"l":{}})");
    record["l"]["0"] = bad;
    record["l"]["1"] = five;
    record["l"]["2"] = kBoard4; // a 4x4 record saved as a 6x6 board
    eng::Prefs::SetString("json_save", R"({"s":0})");
    eng::Prefs::SetString("json_history", record.dump());

    SaveManager::Load();
    EXPECT_EQ(StaticData::state.savedBoards, (std::array<std::string, 4>{"", five, "", ""}));
    // Best scores do not depend on the boards: type 0 keeps its 12 although its board was refused.
    EXPECT_EQ(StaticData::state.bestScore, (std::array<std::int32_t, 4>{12, 8, 0, 0}));
    // Copies of boards go to a key that names the type, so bad boards of types 0 and 2 do not
    // compete for one place.
    EXPECT_EQ(eng::Prefs::GetString("json_history_l0_damaged"), bad);
    EXPECT_EQ(eng::Prefs::GetString("json_history_l2_damaged"), kBoard4);
    EXPECT_FALSE(eng::Prefs::HasKey("json_history_l1_damaged"));
    const Json stored = Stored("json_history");
    EXPECT_EQ(stored["l"]["0"], "");
    EXPECT_EQ(stored["l"]["1"], five);

    // Loading again finds nothing more to keep; the copies stay.
    NewProcess();
    SaveManager::Load();
    EXPECT_EQ(eng::Prefs::GetString("json_history_l0_damaged"), bad);
    // The refused board was replaced by an empty text in the first Load. An empty text means no
    // game and is not damage, so the second Load has nothing to put aside.
    EXPECT_FALSE(eng::Prefs::HasKey("json_history_l0_damaged_2"));
}

// Records written with another SQL type, as another tool may leave them in the file.
TEST_F(SaveManagerTest, RecordsOfAnotherSqlTypeAreReadOrKeptAsTheyAre) {
    testsupport::TempDir dir;
    struct Case {
        const char* sql; // the history record's value
        std::int32_t best0;
        const char* kept; // hex and type of json_history_damaged, "" when nothing is kept
    };
    // hex() turns a number into its text first, so the integer 5 shows as 35, the code of the
    // character "5", and 2.5 as 322E35. typeof() then tells whether the copy is still a number or
    // became a text.
    const Case cases[] = {
        {"CAST('{\"v\":0,\"g\":0,\"b\":{\"0\":77},\"l\":{}}' AS BLOB)", 77, ""},
        {"x'ff7b7d'", 0, "FF7B7D blob"},
        {"5", 0, "35 integer"}, // a number where a record belongs: kept as the number it is
        {"2.5", 0, "322E35 real"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // A new file for each case; otherwise the history and the kept copy of the previous case
        // would still be there.
        std::filesystem::remove(dir.File("prefs.sqlite3"));
        eng::Prefs::Open(dir.path.string());
        eng::Prefs::SetString("json_save", R"({"s":0})");
        sqlite3* db = nullptr;
        sqlite3_open(dir.File("prefs.sqlite3").c_str(), &db);
        // The value is spliced in as an SQL expression, since the expression itself decides the
        // column type. This has to come after Open, as the insert needs the prefs table to exist.
        const std::string insert = std::string("INSERT INTO prefs VALUES('json_history', ") + c.sql + ")";
        ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        NewProcess();
        SaveManager::Load();
        EXPECT_EQ(StaticData::state.bestScore[0], c.best0);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT hex(value), typeof(value) FROM prefs WHERE key = 'json_history_damaged'", -1, &s,
                           nullptr);
        std::string kept;
        // Without a row nothing was kept, and the text stays empty as the first case expects. Both
        // columns are copied here because SQLite's pointers end with the statement.
        if (sqlite3_step(s) == SQLITE_ROW)
            kept = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + " " +
                   reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        // Finalised before closing: sqlite3_close refuses to close a connection that still has
        // open statements.
        sqlite3_finalize(s);
        sqlite3_close(db);
        EXPECT_EQ(kept, c.kept);
        EXPECT_TRUE(Stored("json_history").is_object());
        // Closed before the next round removes the file. After the last round TearDown calls Close
        // once more.
        eng::Prefs::Close();
    }
}

} // namespace
