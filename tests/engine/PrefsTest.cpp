/*
 * Checks the key-value store kept in one SQLite file: what it reads back, what it does with values
 * it cannot read, and when it refuses a file. The tests open the store on a temporary folder, and
 * a second plain SQLite connection often plays another process that looks into the file, holds
 * locks or plants rows. When the file cannot be used or written, the store goes on in memory for
 * the rest of the run, and several tests then check that the file did not change. Batches are
 * tried both on an existing file and on one made only when the batch ends.
 */
#include "engine/platform/Prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/RunTesk.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
protected:
    // The store is global and a test may leave it open, so it is closed after each one. TearDown
    // runs before dir goes away, which lets SQLite release the file before its folder is removed.
    void TearDown() override { eng::Prefs::Close(); }

    [[nodiscard]] std::string StorePath() const { return dir.File("prefs.sqlite3"); }

    // A second connection to the store file, as another process would hold it.
    struct Other {
        // Opening makes a missing file, which is how the tests build databases of other programs.
        // It takes no lock; that starts with a statement.
        explicit Other(const std::string& path) { sqlite3_open(path.c_str(), &db); }
        // Closing rolls back a transaction that is still open, so a test that leaves early at a
        // failed ASSERT does not keep its lock.
        ~Other() { sqlite3_close(db); }
        int Exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
        // typeof(value) of a key, or "" when the key is not in the file.
        [[nodiscard]] std::string TypeOf(const std::string& key) const {
            sqlite3_stmt* s = nullptr;
            std::string type;
            sqlite3_prepare_v2(db, "SELECT typeof(value) FROM prefs WHERE key = ?1", -1, &s, nullptr);
            sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW) type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            sqlite3_finalize(s);
            return type;
        }
        // hex(value) of a key, or "" when the key is not in the file.
        [[nodiscard]] std::string Hex(const std::string& key) const {
            // hex shows the stored bytes without caring whether they are valid text, but it turns
            // a number into its digits first: the integer 7 and the text '7' both give 37. TypeOf
            // is needed to tell them apart.
            sqlite3_stmt* s = nullptr;
            std::string hex;
            sqlite3_prepare_v2(db, "SELECT hex(value) FROM prefs WHERE key = ?1", -1, &s, nullptr);
            sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW) hex = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            sqlite3_finalize(s);
            return hex;
        }
        sqlite3* db = nullptr;
    };

    TempDir dir;
};

// Keys and values that a store built by pasting SQL text together would get wrong.
TEST_F(PrefsTest, KeepsIntegersAndTextsOfEveryShape) {
    eng::Prefs::Open(dir.path.string());
    ASSERT_TRUE(eng::Prefs::IsPersistent());

    const std::vector<std::pair<std::string, int>> ints = {
        {"zero", 0}, {"losses", 7}, {"negative", -42}, {"max", INT_MAX}, {"min", INT_MIN}};
    // The zero byte needs the explicit length 3; built from the literal alone the string would
    // stop after a. It comes back whole only if the store passes lengths along and does not look
    // for an end mark.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"empty", ""},
        {"json_save", R"({"v":0,"g":0,"b":{},"l":{}})"},
        {"quote's", "it's \"quoted\""},
        {"'; DROP TABLE prefs; --", "still here"},
        {"utf8", "\xce\x9a\xce\xb1\xce\xbb\xcf\x8e\xcf\x82"},
        {"nul", std::string("a\0b", 3)},
        {"", "empty key"}};
    for (const auto& [k, v] : ints)
        eng::Prefs::SetInt(k, v);
    for (const auto& [k, v] : texts)
        eng::Prefs::SetString(k, v);

    for (const auto& [k, v] : ints) {
        EXPECT_TRUE(eng::Prefs::HasKey(k)) << k;
        // 99 is not among the values, so a default cannot pass for a stored one; with 0 the key
        // zero would prove nothing.
        EXPECT_EQ(eng::Prefs::GetInt(k, 99), v) << k;
    }
    for (const auto& [k, v] : texts) {
        EXPECT_TRUE(eng::Prefs::HasKey(k)) << k;
        EXPECT_EQ(eng::Prefs::GetString(k, "default"), v) << k;
    }
    EXPECT_FALSE(eng::Prefs::HasKey("missing"));
    EXPECT_EQ(eng::Prefs::GetInt("missing", 5), 5);
    EXPECT_EQ(eng::Prefs::GetString("missing", "d"), "d");
}

TEST_F(PrefsTest, SetReplacesTheValueAndItsTypeAndDeleteRemovesIt) {
    eng::Prefs::Open(dir.path.string());
    eng::Prefs::SetInt("theme", 2);
    eng::Prefs::SetInt("theme", 3);
    EXPECT_EQ(eng::Prefs::GetInt("theme"), 3);

    eng::Prefs::SetString("theme", "dark");
    EXPECT_EQ(eng::Prefs::GetString("theme"), "dark");
    // The failed integer read has a side effect that the next check relies on: it copies the text
    // to theme_damaged.
    EXPECT_EQ(eng::Prefs::GetInt("theme", -1), -1) << "a text read as an integer gives the default";

    EXPECT_EQ(eng::Prefs::GetString("theme_damaged"), "dark") << "and the text is kept before anything replaces it";

    eng::Prefs::SetInt("rated", 1);
    EXPECT_EQ(eng::Prefs::GetString("rated", "none"), "1") << "an integer read as a text gives its decimal text";

    eng::Prefs::DeleteKey("theme");
    eng::Prefs::DeleteKey("never-there");
    EXPECT_FALSE(eng::Prefs::HasKey("theme"));
    EXPECT_TRUE(eng::Prefs::HasKey("rated"));
}

TEST_F(PrefsTest, ValuesSurviveReopeningWithTheirSqlTypes) {
    eng::Prefs::Open(dir.path.string());
    eng::Prefs::SetInt("gdprconsent", 1);
    eng::Prefs::SetString("install_date", "2024-03-09");
    eng::Prefs::SetInt("gone", 1);
    eng::Prefs::DeleteKey("gone");
    eng::Prefs::Close();

    {
        const Other other(StorePath());
        EXPECT_EQ(other.TypeOf("gdprconsent"), "integer");
        EXPECT_EQ(other.TypeOf("install_date"), "text");
        EXPECT_EQ(other.TypeOf("gone"), "");
        sqlite3_stmt* s = nullptr;
        // SQLite keeps the text of CREATE TABLE as it was written, so the layout can be compared
        // as a string. With no declared type on value, SQLite converts nothing, so integers and
        // texts stay what they were.
        sqlite3_prepare_v2(other.db, "SELECT sql FROM sqlite_schema WHERE name = 'prefs'", -1, &s, nullptr);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        EXPECT_NE(sql.find("key TEXT PRIMARY KEY NOT NULL, value NOT NULL"), std::string::npos) << sql;
        EXPECT_NE(sql.find("WITHOUT ROWID"), std::string::npos) << sql;
    }

    eng::Prefs::Open(dir.path.string());
    EXPECT_TRUE(eng::Prefs::IsPersistent());
    EXPECT_EQ(eng::Prefs::GetInt("gdprconsent"), 1);
    EXPECT_EQ(eng::Prefs::GetString("install_date"), "2024-03-09");
    EXPECT_FALSE(eng::Prefs::HasKey("gone"));
}

TEST_F(PrefsTest, FileThatIsNotADatabaseIsLeftUntouchedAndTheRunGoesOnInMemory) {
    const std::string garbage = "these are somebody's notes, not a database\n" + std::string(3000, 'x');
    dir.Write("prefs.sqlite3", garbage);

    testing::internal::CaptureStderr();
    eng::Prefs::Open(dir.path.string());
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(eng::Prefs::IsPersistent());
    EXPECT_NE(log.find("is not a usable database"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    eng::Prefs::SetInt("losses", 3);
    EXPECT_EQ(eng::Prefs::GetInt("losses"), 3);
    eng::Prefs::Close();

    EXPECT_EQ(ReadFile(StorePath()), garbage);
    EXPECT_FALSE(fs::exists(StorePath() + "-journal"));
}

TEST_F(PrefsTest, StoreLockedByAnotherProcessFallsBackWithoutTouchingTheFile) {
    eng::Prefs::Open(dir.path.string());
    eng::Prefs::SetString("json_save", "progress");
    eng::Prefs::Close();

    {
        const Other other(StorePath());
        // An exclusive lock shuts out readers too, so Open cannot even look at what is stored. The
        // value set next lives in memory alone.
        ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        testing::internal::CaptureStderr();
        eng::Prefs::Open(dir.path.string());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(eng::Prefs::IsPersistent());
        EXPECT_NE(log.find("is locked by another process"), std::string::npos) << log;
        eng::Prefs::SetString("json_save", "this run only");
        EXPECT_EQ(eng::Prefs::GetString("json_save"), "this run only");
        eng::Prefs::Close();
        other.Exec("ROLLBACK");
    }

    // With the lock gone the file is used again, and it holds the earlier value: what the locked
    // run set is not carried over.
    eng::Prefs::Open(dir.path.string());
    EXPECT_EQ(eng::Prefs::GetString("json_save"), "progress");
}

// Another copy of the game in the middle of its own write holds the lock past our patience.
TEST_F(PrefsTest, WriteBlockedMidRunKeepsWhatThisRunReadsAndLeavesTheFileAlone) {
    eng::Prefs::Open(dir.path.string());
    eng::Prefs::SetInt("losses", 6);
    eng::Prefs::SetString("json_history", "h");

    {
        const Other other(StorePath());
        // BEGIN IMMEDIATE takes the write lock but still lets others read. The set of 7 fails, yet
        // the values stored before can be brought into memory, where 7 replaces 6.
        ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
        testing::internal::CaptureStderr();
        eng::Prefs::SetInt("losses", 7);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("losses"), std::string::npos) << log;
        EXPECT_FALSE(eng::Prefs::IsPersistent());
        EXPECT_EQ(eng::Prefs::GetInt("losses"), 7);
        EXPECT_EQ(eng::Prefs::GetString("json_history"), "h") << "values stored before stay readable";
        other.Exec("ROLLBACK");
    }
    // The lock is free again here, but the store does not return to the file within a run, so
    // theme is gone after the reopening below.
    eng::Prefs::SetInt("theme", 1);
    eng::Prefs::Close();

    eng::Prefs::Open(dir.path.string());
    EXPECT_EQ(eng::Prefs::GetInt("losses"), 6);
    EXPECT_EQ(eng::Prefs::GetString("json_history"), "h");
    EXPECT_FALSE(eng::Prefs::HasKey("theme"));
}

// A batch whose commit cannot get the file (a reader holds it past the lock wait) goes back whole in
// the file, and the run goes on in memory with everything the batch set, deleted or kept aside.
TEST_F(PrefsTest, ABatchThatCannotBeCommittedLeavesTheFileAsBeforeAndKeepsItsValuesForTheRun) {
    eng::Prefs::Open(dir.path.string());
    eng::Prefs::SetInt("losses", 6);
    eng::Prefs::SetString("json_history", "h");
    eng::Prefs::SetInt("nosound", 0);

    const Other other(StorePath());
    eng::Prefs::BeginBatch();
    eng::Prefs::BeginBatch(); // nested: only the outer one commits
    // Four changes are counted in the message below: the set of losses, the set of json_save, the
    // delete of nosound and the copy of json_history.
    eng::Prefs::SetInt("losses", 7);
    eng::Prefs::SetString("json_save", "s");
    eng::Prefs::DeleteKey("nosound");
    EXPECT_EQ(eng::Prefs::KeepCopy("json_history", "json_history_damaged"), "json_history_damaged");
    eng::Prefs::EndBatch();
    EXPECT_TRUE(eng::Prefs::IsPersistent());
    EXPECT_EQ(other.TypeOf("json_save"), "") << "nothing of the batch is in the file before it ends";
    // BEGIN alone takes no lock; the SELECT takes a shared one, which the open transaction holds
    // on to. The store can still collect its changes beside it, but the commit needs the file to
    // itself and fails.
    ASSERT_EQ(other.Exec("BEGIN; SELECT count(*) FROM prefs"), SQLITE_OK);
    testing::internal::CaptureStderr();
    eng::Prefs::EndBatch();
    const std::string log = testing::internal::GetCapturedStderr();
    other.Exec("COMMIT");
    EXPECT_NE(log.find("a batch of 4 values"), std::string::npos) << log;
    EXPECT_FALSE(eng::Prefs::IsPersistent());
    EXPECT_EQ(eng::Prefs::GetInt("losses"), 7);
    EXPECT_EQ(eng::Prefs::GetString("json_save"), "s");
    EXPECT_FALSE(eng::Prefs::HasKey("nosound"));
    EXPECT_EQ(eng::Prefs::GetString("json_history_damaged"), "h");
    eng::Prefs::Close();

    eng::Prefs::Open(dir.path.string());
    EXPECT_EQ(eng::Prefs::GetInt("losses"), 6);
    EXPECT_EQ(eng::Prefs::GetString("json_history"), "h");
    EXPECT_TRUE(eng::Prefs::HasKey("nosound"));
    EXPECT_FALSE(eng::Prefs::HasKey("json_save"));
    EXPECT_FALSE(eng::Prefs::HasKey("json_history_damaged"));
}

// A journal in the way (here a folder of that name) makes the file neither writable nor readable.
TEST_F(PrefsTest, StoreWhoseJournalIsBlockedIsLeftUntouched) {
    eng::Prefs::Open(dir.path.string());
    eng::Prefs::SetInt("losses", 4);
    eng::Prefs::Close();
    const std::string before = ReadFile(StorePath());
    fs::create_directory(StorePath() + "-journal");

    testing::internal::CaptureStderr();
    eng::Prefs::Open(dir.path.string());
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(eng::Prefs::IsPersistent());
    EXPECT_NE(log.find("leaves the file untouched"), std::string::npos) << log;
    eng::Prefs::SetInt("losses", 5);
    EXPECT_EQ(eng::Prefs::GetInt("losses"), 5);
    eng::Prefs::Close();
    EXPECT_EQ(ReadFile(StorePath()), before);
}

// Values another program (or an older version) wrote with other SQL types: each is read as what
// it holds when it can be, and otherwise kept as it is, type and bytes, before any default can
// replace it.
TEST_F(PrefsTest, EveryStoredTypeIsReadOrKeptUnderTheDamagedKey) {
    eng::Prefs::Open(dir.path.string());
    eng::Prefs::SetInt("placeholder", 0);
    struct Case {
        const char* sqlValue; // as written by the other connection
        const char* text;     // GetString, "<default>" when it gives the default
        int integer;          // GetInt with default -1
        const char* keptType; // typeof() of key_damaged afterwards, "" when nothing is kept
    };
    // GetInt accepts what is a whole number within int: blanks around it, a real such as 3.0 and
    // the bytes 31 32, which read as 12. 5000000000 is over 2147483647 and 2.5 is not whole, so
    // both give -1 and are kept. x'fffe00' is not valid UTF-8 and fails as a text as well. An
    // empty blob reads as an empty text but holds no number, so it is kept too.
    const Case cases[] = {
        {"'plain'", "plain", -1, "text"},
        {"' 7 '", " 7 ", 7, ""},
        {"'-12'", "-12", -12, ""},
        {"'99999999999'", "99999999999", -1, "text"},
        {"42", "42", 42, ""},
        {"5000000000", "5000000000", -1, "integer"},
        {"3.0", "3.0", 3, ""},
        {"2.5", "2.5", -1, "real"},
        {"CAST('{\"v\":0}' AS BLOB)", "{\"v\":0}", -1, "blob"},
        {"x'3132'", "12", 12, ""},
        {"x'fffe00'", "<default>", -1, "blob"},
        {"x''", "", -1, "blob"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sqlValue);
        {
            const Other other(StorePath());
            // This removes the last case's k_damaged as well. Left there, it would push the next
            // copy to k_damaged_2 and the type check would look at the old one.
            other.Exec("DELETE FROM prefs");
            const std::string sql = std::string("INSERT INTO prefs VALUES('k', ") + c.sqlValue + ")";
            ASSERT_EQ(other.Exec(sql.c_str()), SQLITE_OK) << sql;
        }
        const std::string before = Other(StorePath()).Hex("k");
        const std::string text = eng::Prefs::GetString("k", "<default>");
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(eng::Prefs::GetInt("k", -1), c.integer);
        const Other other(StorePath());
        EXPECT_EQ(other.TypeOf("k_damaged"), c.keptType);
        if (*c.keptType) {
            EXPECT_EQ(other.Hex("k_damaged"), before) << "kept byte for byte";
        }
        EXPECT_EQ(other.Hex("k"), before) << "reading never changes the value";
    }
}

TEST_F(PrefsTest, ALaterUnreadableValueIsKeptBesideTheFirstAndTheSameOneOnlyOnce) {
    eng::Prefs::Open(dir.path.string());
    const Other other(StorePath());
    other.Exec("INSERT INTO prefs VALUES('json_save', x'ff01')");
    EXPECT_EQ(eng::Prefs::GetString("json_save", "d"), "d");
    // Reading the same bytes again adds no copy. If it did, _2 would hold FF01 below and FF02
    // would be in _3.
    EXPECT_EQ(eng::Prefs::GetString("json_save", "d"), "d");
    other.Exec("UPDATE prefs SET value = x'ff02' WHERE key = 'json_save'");
    EXPECT_EQ(eng::Prefs::GetString("json_save", "d"), "d");
    EXPECT_EQ(other.Hex("json_save_damaged"), "FF01");
    EXPECT_EQ(other.Hex("json_save_damaged_2"), "FF02");
    EXPECT_EQ(other.TypeOf("json_save_damaged_3"), "");

    // The result is the key that holds the text. The same text finds its first place again, a
    // different one moves on to note_2, and copying from a missing key gives an empty name.
    EXPECT_EQ(eng::Prefs::KeepText("note", "a"), "note");
    EXPECT_EQ(eng::Prefs::KeepText("note", "a"), "note");
    EXPECT_EQ(eng::Prefs::KeepText("note", "b"), "note_2");
    EXPECT_EQ(eng::Prefs::KeepCopy("missing", "note"), "");
}

// Whatever the file holds, a file that is not our store is never written to: not a byte of it
// changes, the run goes on in memory and says so once.
TEST_F(PrefsTest, AnotherProgramsDatabaseIsLeftByteForByteUntouched) {
    struct Case {
        const char* name;
        const char* sql;
        const char* why;
    };
    // The fourth row has the table and version number of our first versions, and one extra table
    // is still enough to refuse it. The fifth has no table at all, only a version number of its
    // own, so it must not be taken for a new file.
    const Case cases[] = {
        {"other tables", "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('mine');", "schema entries"},
        {"prefs of another shape", "CREATE TABLE prefs(a, b, c); INSERT INTO prefs VALUES(1, 2, 3);", "another shape"},
        {"another application id",
         "PRAGMA application_id = 7; "
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;",
         "application id 7"},
        {"our table beside others",
         "PRAGMA user_version = 1; "
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID; CREATE TABLE t(x);",
         "other tables"},
        {"an empty database of another program", "PRAGMA user_version = 12;", "schema entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(StorePath());
        {
            const Other other(StorePath());
            ASSERT_EQ(other.Exec(c.sql), SQLITE_OK);
        }
        const std::string before = ReadFile(StorePath());
        // Each file is tried twice, since a lock hides what is inside. The reason is therefore
        // looked for only in the unlocked pass, while the refusal itself must come in both.
        for (const bool locked : {false, true}) {
            SCOPED_TRACE(locked ? "locked by its owner" : "not locked");
            const Other owner(StorePath());
            if (locked) {
                ASSERT_EQ(owner.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
            }
            testing::internal::CaptureStderr();
            eng::Prefs::Open(dir.path.string());
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(eng::Prefs::IsPersistent());
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
            EXPECT_NE(log.find("leaves the file untouched"), std::string::npos) << log;
            if (!locked) {
                EXPECT_NE(log.find(c.why), std::string::npos) << log;
            }
            // The in-memory store works, and starts without the other program's rows.
            EXPECT_FALSE(eng::Prefs::HasKey("a"));
            eng::Prefs::SetString("json_save", "this run");
            EXPECT_EQ(eng::Prefs::GetString("json_save"), "this run");
            eng::Prefs::Close();
            if (locked) owner.Exec("ROLLBACK");
        }
        EXPECT_EQ(ReadFile(StorePath()), before);
        EXPECT_FALSE(fs::exists(StorePath() + "-journal"));
    }
}

TEST_F(PrefsTest, ANewFileAndAStoreOfTheFirstVersionsAreTakenAndMarkedAsOurs) {
    const auto applicationId = [&] {
        const Other other(StorePath());
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(other.db, "PRAGMA application_id", -1, &s, nullptr);
        const int id = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        return id;
    };
    dir.Write("prefs.sqlite3", ""); // an empty file is an empty database
    eng::Prefs::Open(dir.path.string());
    EXPECT_TRUE(eng::Prefs::IsPersistent());
    eng::Prefs::Close();
    // The id is taken from a store made just now, not written out here. SQLite's default is 0, so
    // any other value means the file was marked; the older store must end up with the same one.
    const int ours = applicationId();
    EXPECT_NE(ours, 0);

    // The first versions left user_version 1 and no application id.
    fs::remove(StorePath());
    {
        const Other other(StorePath());
        other.Exec("PRAGMA user_version = 1; "
                   "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID; "
                   "INSERT INTO prefs VALUES('json_save', '{\"s\":0}'), ('losses', 3);");
    }
    eng::Prefs::Open(dir.path.string());
    EXPECT_TRUE(eng::Prefs::IsPersistent());
    EXPECT_EQ(eng::Prefs::GetString("json_save"), R"({"s":0})");
    EXPECT_EQ(eng::Prefs::GetInt("losses"), 3);
    eng::Prefs::Close();
    EXPECT_EQ(applicationId(), ours);
}

// Root writes anywhere, so as root the check runs in a child that gives up root first.
TEST_F(PrefsTest, ReadOnlyFolderKeepsItsValuesReadableForTheRun) {
    eng::Prefs::Open(dir.path.string());
    eng::Prefs::SetString("install_date", "2023-01-02");
    eng::Prefs::Close();
    const std::string before = ReadFile(StorePath());
    chmod(StorePath().c_str(), 0444);
    // The folder matters as much as the file: without write permission on it SQLite cannot create
    // the journal that a change needs.
    chmod(dir.path.c_str(), 0555);

    // Gives a bool and uses no EXPECT, because a failure noted in the forked child would not reach
    // the parent's test result.
    const auto check = [&]() {
        eng::Prefs::Open(dir.path.string());
        bool ok = !eng::Prefs::IsPersistent() && eng::Prefs::GetString("install_date") == "2023-01-02";
        eng::Prefs::SetInt("rated", 1);
        ok = ok && eng::Prefs::HasKey("rated");
        eng::Prefs::Close();
        return ok;
    };
    if (geteuid() == 0) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // _exit ends the child at once, so it does not run the destructors or the rest of the
        // tests; dir would otherwise be removed under the parent. The exit code is the only answer
        // it sends.
        if (pid == 0) _exit(setuid(65534) == 0 && check() ? 0 : 1);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
        EXPECT_TRUE(check());
    }

    // Write permission is needed again before TempDir can remove what is in the folder.
    chmod(dir.path.c_str(), 0755);
    EXPECT_EQ(ReadFile(StorePath()), before);
    EXPECT_FALSE(fs::exists(StorePath() + "-journal"));
}

// What a start does inside its first batch: sets, a replaced value and type, a delete, a value read
// as the wrong type (kept under _damaged, once), copies; every read's answer, in order.
std::vector<std::string> FirstBatchOfAStart() {
    using namespace eng::Prefs;
    std::vector<std::string> seen;
    const auto note = [&seen](const std::string& s) { seen.push_back(s); };
    note(std::to_string(HasKey("sessions")));
    note(GetString("json_save", "none"));
    note(std::to_string(GetInt("losses", -1)));
    SetInt("sessions", 1);
    SetInt("sessions", 2);
    SetString("json_save", "{\"s\":0}");
    // Stored as text, but its digits make an integer, so the later GetInt gives 7 and keeps no
    // copy.
    SetString("losses", "7");
    SetInt("gone", 1);
    DeleteKey("gone");
    SetString("install_date", "2026-12-26");
    note(std::to_string(GetInt("sessions")));
    note(GetString("sessions"));
    note(std::to_string(GetInt("losses")));
    // A date is no integer: the first read gives -1 and puts the text under install_date_damaged,
    // the second gives -1 and adds no copy.
    note(std::to_string(GetInt("install_date", -1)));
    note(std::to_string(GetInt("install_date", -1)));
    // The first copy goes to json_save_old and the second finds it there. sessions holds the
    // integer 2, which differs, so it goes to json_save_old_2. The first KeepText matches
    // json_save_old again; the text 2 does not match the integer 2 and ends in json_save_old_2_2.
    note(KeepCopy("json_save", "json_save_old"));
    note(KeepCopy("json_save", "json_save_old"));
    note(KeepCopy("sessions", "json_save_old"));
    note(KeepText("json_save_old", "{\"s\":0}"));
    note(KeepText("json_save_old_2", "2")); // an integer is not the same as its text
    note(KeepCopy("none", "x"));
    note(std::to_string(HasKey("gone")));
    note(GetString("install_date_damaged"));
    note(GetString("json_save_old_2"));
    return seen;
}

// A first start has no file to read, so its store is made when the start's batch ends: until then
// nothing is on disk, every read answers as the file would, and then the file holds it all, with
// the same SQL types as a store that was there from the start.
TEST_F(PrefsTest, AFirstStartMakesItsFileWhenItsBatchEndsAndReadsAsTheFileWould) {
    // The reference: a store whose file exists before its batch begins, so its answers come from
    // the file.
    const TempDir known;
    eng::Prefs::Open(known.path.string());
    eng::Prefs::Close();
    // With true, Open begins a batch of its own, which is why an EndBatch with no BeginBatch ends
    // it further down.
    eng::Prefs::Open(known.path.string(), true);
    testing::internal::CaptureStderr();
    const std::vector<std::string> expected = FirstBatchOfAStart();
    // Close comes while the batch is still open. It has to store it, since this file is what the
    // new one is compared with.
    eng::Prefs::Close();

    eng::Prefs::Open(dir.path.string(), true);
    EXPECT_TRUE(eng::Prefs::IsPersistent());
    EXPECT_EQ(eng::Prefs::Kept(), eng::Prefs::Keeping::File);
    EXPECT_EQ(FirstBatchOfAStart(), expected);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(StorePath())) << "the file is made when the batch ends";
    eng::Prefs::EndBatch();
    ASSERT_TRUE(fs::exists(StorePath()));
    EXPECT_TRUE(eng::Prefs::IsPersistent());
    eng::Prefs::SetInt("after", 1); // on its own, in the file at once
    const Other made(StorePath()), old(known.File("prefs.sqlite3"));
    EXPECT_EQ(made.TypeOf("after"), "integer");
    // gone and x are listed because they must be absent: TypeOf and Hex then give an empty text
    // for both files. Type and bytes are compared together, since bytes alone cannot tell the
    // integer 2 from the text 2.
    for (const char* key : {"sessions", "json_save", "losses", "gone", "install_date", "install_date_damaged",
                            "json_save_old", "json_save_old_2", "json_save_old_2_2", "x"}) {
        EXPECT_EQ(made.TypeOf(key), old.TypeOf(key)) << key;
        EXPECT_EQ(made.Hex(key), old.Hex(key)) << key;
    }
    eng::Prefs::Close();
    eng::Prefs::Open(dir.path.string(), true);
    EXPECT_EQ(eng::Prefs::GetInt("sessions"), 2);
    EXPECT_EQ(eng::Prefs::GetString("json_save_old_2"), "2");
}

// The file cannot be made when the batch ends: the run goes on in memory with everything it stored.
TEST_F(PrefsTest, AFirstStartWhoseFileCannotBeMadeKeepsItsValuesForTheRun) {
    eng::Prefs::Open(dir.path.string(), true);
    eng::Prefs::SetInt("losses", 3);
    eng::Prefs::SetString("json_save", "s");
    // Blocked only now, after Open, so the trouble first shows when EndBatch tries to make the
    // file.
    fs::create_directory(StorePath() + "-journal");
    testing::internal::CaptureStderr();
    eng::Prefs::EndBatch();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("keeps its data in memory"), std::string::npos) << log;
    EXPECT_FALSE(eng::Prefs::IsPersistent());
    EXPECT_EQ(eng::Prefs::Kept(), eng::Prefs::Keeping::NotKept);
    EXPECT_EQ(eng::Prefs::GetInt("losses"), 3);
    EXPECT_EQ(eng::Prefs::GetString("json_save"), "s");
}

TEST_F(PrefsTest, FolderThatCannotBeCreatedGivesAnInMemoryStore) {
    // A plain file cannot have a folder below it, so no permission has to be changed and the test
    // also holds for root.
    dir.Write("file", "x");
    eng::Prefs::Open(dir.File("file") + "/data");
    EXPECT_FALSE(eng::Prefs::IsPersistent());
    eng::Prefs::SetInt("k", 1);
    EXPECT_EQ(eng::Prefs::GetInt("k"), 1);
}

} // namespace
