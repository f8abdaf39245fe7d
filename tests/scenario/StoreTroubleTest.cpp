// A store the game cannot keep, and a data folder another game process holds: the player is told
// on screen (or, without a window, on the command line) instead of playing a run that is lost.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "engine/platform/FolderLock.h"
#include "support/RunTesk.h"

using testsupport::ReadFile;
using testsupport::RunTesk;
using testsupport::TempDir;

namespace {

void Sql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string Scalar(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* s = nullptr;
    std::string v;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        v = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return v;
}

constexpr const char* kOurTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

} // namespace

// Each store shape the game starts on: whether it is taken as ours (and marked), or the notice says
// this run is not kept; the log names the true reason.
TEST(StoreTrouble, EachStoreIsTakenOrToldOnScreen) {
    struct Case {
        const char* name;
        std::string sql; // run on a fresh file before the game starts
        bool ours;
        const char* logReason; // in the log when not ours
    };
    const std::string table = kOurTable;
    const Case cases[] = {
        // A dump loaded again keeps our table but not the header's marks.
        {"unmarked dump", table + "; INSERT INTO prefs VALUES('probe', 41);", true, ""},
        {"marked", table + "; PRAGMA application_id=1415934827; INSERT INTO prefs VALUES('probe', 41);", true, ""},
        {"other program", "CREATE TABLE t(x); INSERT INTO t VALUES(1);", false, "schema entries of another program"},
        {"extra table", table + "; CREATE TABLE extra(x);", false, "other tables beside ours (1 other schema entries)"},
        {"foreign id", table + "; PRAGMA application_id=7;", false, "application id 7 of another program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string store = dir.File("prefs.sqlite3");
        Sql(store, c.sql);
        const std::string dump = dir.File("scene.txt");
        // The first Enter answers the consent dialog of a first start, the second closes the notice.
        const std::string script =
            dir.Write("s.txt", "wait 1\ndump " + dump + "\nkey enter\nwait 0.3\nkey enter\nwait 0.3\ndump " + dump +
                                   ".after\nquit\n");
        const auto r = RunTesk({"--headless", "--data-dir", dir.path.string(), "--script", script});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const std::string before = ReadFile(dump);
        const bool told = before.find("NoticeTitle text=\"Progress not saved\"") != std::string::npos;
        EXPECT_EQ(told, !c.ours) << before;
        if (c.ours) {
            // Taken as ours: its values read, its header marked, this run's play kept.
            EXPECT_EQ(Scalar(store, "PRAGMA application_id"), "1415934827");
            EXPECT_EQ(Scalar(store, "SELECT value FROM prefs WHERE key='probe'"), "41");
            EXPECT_EQ(Scalar(store, "SELECT count(*) > 1 FROM prefs"), "1") << "this run wrote nothing";
            continue;
        }
        EXPECT_NE(before.find("NoticeDetail text=\"" + store + "\""), std::string::npos) << before;
        EXPECT_NE(r.output.find(c.logReason), std::string::npos) << r.output;
        // The notice closes with the keyboard alone and leaves the screens to play.
        EXPECT_EQ(ReadFile(dump + ".after").find("NoticeBody"), std::string::npos);
    }
}

// A second game process on a data folder does not play on it; the commands that only read share it.
TEST(StoreTrouble, AFolderHeldByAGameIsRefusedToASecondGame) {
    TempDir home;
    const std::string script = home.Write("s.txt", "wait 0.2\nquit\n");
    const std::string data = home.File("data");
    ASSERT_EQ(RunTesk({"--headless", "--data-dir", data, "--script", script}).exitCode, 0);
    const std::string store = data + "/prefs.sqlite3";
    const std::string before = ReadFile(store);

    eng::FolderLock held; // stands for the first game's process
    std::string error;
    ASSERT_EQ(held.Take(data, error), eng::FolderLock::Result::Held) << error;
    const auto second = RunTesk({"--headless", "--data-dir", data, "--script", script});
    EXPECT_EQ(second.exitCode, 2) << second.output;
    EXPECT_NE(second.output.find("in use by another Tesk process"), std::string::npos) << second.output;
    const auto autoplay = RunTesk({"--headless", "--data-dir", data, "--autoplay", "1"});
    EXPECT_EQ(autoplay.exitCode, 2) << autoplay.output;
    EXPECT_EQ(ReadFile(store), before) << "the refused games wrote to the store";

    const auto exported = RunTesk({"--data-dir", data, "--export-stats", home.File("g.csv")});
    EXPECT_EQ(exported.exitCode, 0) << exported.output;

    held.Release();
    EXPECT_EQ(RunTesk({"--headless", "--data-dir", data, "--script", script}).exitCode, 0);
}
