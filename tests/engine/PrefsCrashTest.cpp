// The store against a killed process and a power cut: prefs_writer, in a process of its own, is
// ended at each write point of a save (through a file layer that can also undo what was not
// synced), and the file it leaves behind is opened as the next start would.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/Prefs.h"
#include "engine/tools/SaveRecords.h"
#include "support/RunTesk.h"

extern char** environ;

namespace {

using testsupport::TempDir;

class PrefsCrashTest : public ::testing::Test {
protected:
    void TearDown() override { eng::Prefs::Close(); }

    TempDir dir;
};

// What SQLite's own check says of the file ("ok" when it is whole).
std::string IntegrityOf(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_stmt* s = nullptr;
    std::string result;
    // Read-write, as the next start opens it: a journal left behind is rolled back first.
    sqlite3_open(path.c_str(), &db);
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return result;
}

// The writer reports each value only after its set returned; a kill at any point must not lose
// one of them, nor damage the file.
TEST_F(PrefsCrashTest, KillingTheWriterLosesNothingItHadStored) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string folder = dir.path.string();
    const char* writer = testsupport::BuiltProgram(TESK_PREFS_WRITER);
    char* argv[] = {const_cast<char*>(writer), const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, writer, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);

    FILE* lines = fdopen(out[0], "r");
    int last = -1;
    char line[64];
    // Kill while the writes go on; what it printed before dying is still in the pipe.
    while (last < 40 && std::fgets(line, sizeof line, lines))
        last = std::atoi(line);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    while (std::fgets(line, sizeof line, lines))
        last = std::atoi(line);
    std::fclose(lines);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(last, 40);

    eng::Prefs::Open(folder);
    ASSERT_TRUE(eng::Prefs::IsPersistent());
    for (int i = 0; i <= last; ++i) {
        const std::string key = "k" + std::to_string(i);
        if (i % 2 == 0)
            ASSERT_EQ(eng::Prefs::GetInt(key, -1), i) << key;
        else
            ASSERT_EQ(eng::Prefs::GetString(key), "v" + std::to_string(i)) << key;
    }
    EXPECT_GE(eng::Prefs::GetInt("last"), last);
    EXPECT_TRUE(eng::Prefs::HasKey("scratch") || eng::Prefs::GetInt("last") > last);
}

// Runs prefs_writer's save ("save" or "game") in folder, ending it just before write point n
// (0: never); returns its exit code and fills out with what it printed.
int RunSave(const std::string& folder, const char* what, long n, const char* mode, std::string& out) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const char* writer = testsupport::BuiltProgram(TESK_PREFS_WRITER);
    std::string point = std::to_string(n);
    char* argv[] = {const_cast<char*>(writer), const_cast<char*>(folder.c_str()),
                    const_cast<char*>(what),   point.data(),
                    const_cast<char*>(mode),   nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, writer, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    out.clear();
    char buf[256];
    for (ssize_t got; (got = read(pipeFds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<size_t>(got));
    close(pipeFds[0]);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The text after "name " on its line of out.
std::string Line(const std::string& out, const std::string& name) {
    const size_t at = out.find(name + " ");
    if (at == std::string::npos) return {};
    const size_t from = at + name.size() + 1;
    return out.substr(from, out.find('\n', from) - from);
}

// A save cut at each of its write points, by a killed process and by a power cut: the file is
// whole, every record stored before the save is there, and each record of the save is wholly the
// old one or wholly the new one, never the second new while the first is old. "save" writes
// records of several pages through the store; "batch" writes the same in one batch, which goes in
// whole or not at all; "game" is the game's own save after a loss.
TEST_F(PrefsCrashTest, ASaveCutAtAnyWritePointLeavesEveryRecordWholeOldOrNew) {
    for (const char* what : {"save", "batch", "game"}) {
        for (const char* mode : {"kill", "power"}) {
            SCOPED_TRACE(std::string(what) + ", " + mode);
            std::string out;
            {
                const TempDir counting;
                ASSERT_EQ(RunSave(counting.path.string(), what, 0, mode, out), 0) << out;
            }
            const long points = std::strtol(Line(out, "points").c_str(), nullptr, 10);
            const bool game = std::string(what) == "game";
            const std::string oldHistory = game ? Line(out, "before") : saverecords::OldHistory();
            const std::string newHistory = game ? Line(out, "after") : saverecords::NewHistory();
            const int oldLosses = game ? 0 : saverecords::kOldLosses;
            ASSERT_NE(oldHistory, newHistory);
            ASSERT_GE(points, 6) << out << "the journal, its sync, the pages, their sync and the delete, twice";
            int sawOld = 0, sawNew = 0;
            for (long n = 1; n <= points + 1; ++n) {
                SCOPED_TRACE("cut before write point " + std::to_string(n) + " of " + std::to_string(points));
                const TempDir run;
                const int code = RunSave(run.path.string(), what, n, mode, out);
                ASSERT_EQ(code, n <= points ? 77 : 0) << out;

                EXPECT_EQ(IntegrityOf(run.File("prefs.sqlite3")), "ok");
                eng::Prefs::Open(run.path.string());
                ASSERT_TRUE(eng::Prefs::IsPersistent());
                for (int i = 0; i < saverecords::kCommitted; ++i)
                    ASSERT_EQ(eng::Prefs::GetString(saverecords::CommittedKey(i)), saverecords::CommittedValue(i)) << i;
                const std::string history = eng::Prefs::GetString("json_history");
                const bool isNew = history == newHistory;
                ASSERT_TRUE(isNew || history == oldHistory) << history.substr(0, 80);
                const int losses = eng::Prefs::GetInt("losses", 0);
                ASSERT_TRUE(losses == oldLosses || losses == oldLosses + 1) << losses;
                EXPECT_TRUE(isNew || losses == oldLosses) << "the later record went in first";
                if (std::string(what) == "batch") {
                    EXPECT_EQ(isNew, losses == oldLosses + 1) << "half a batch";
                }
                if (n > points) {
                    EXPECT_TRUE(isNew && losses == oldLosses + 1);
                }
                (isNew ? sawNew : sawOld)++;
                eng::Prefs::Close();
            }
            EXPECT_GT(sawOld, 0);
            EXPECT_GT(sawNew, std::string(what) == "batch" ? 0 : 1);
        }
    }
}

// A first start cut at any write point, from the store's creation to the end of its batch: the
// folder opens as a clean store every time, holding either nothing (the next start is a first start
// again) or every record of the first start.
TEST_F(PrefsCrashTest, AFirstStartCutAtAnyWritePointLeavesACleanStoreEmptyOrWhole) {
    const char* keys[] = {"json_save", "json_history", "first_version", "install_date"};
    for (const char* mode : {"kill", "power"}) {
        SCOPED_TRACE(mode);
        std::string out;
        {
            const TempDir counting;
            ASSERT_EQ(RunSave(counting.path.string(), "first", 0, mode, out), 0) << out;
        }
        const long points = std::strtol(Line(out, "points").c_str(), nullptr, 10);
        ASSERT_GE(points, 4) << out << "the journal, its sync, the pages, their sync and the delete";
        int sawEmpty = 0, sawWhole = 0;
        for (long n = 1; n <= points + 1; ++n) {
            SCOPED_TRACE("cut before write point " + std::to_string(n) + " of " + std::to_string(points));
            const TempDir run;
            ASSERT_EQ(RunSave(run.path.string(), "first", n, mode, out), n <= points ? 77 : 0) << out;
            eng::Prefs::Open(run.path.string());
            ASSERT_TRUE(eng::Prefs::IsPersistent());
            int held = 0;
            for (const char* key : keys)
                held += eng::Prefs::HasKey(key) ? 1 : 0;
            ASSERT_TRUE(held == 0 || held == 4) << held << " of the first start's records";
            EXPECT_TRUE(held == 4 || n <= points);
            (held == 0 ? sawEmpty : sawWhole)++;
            // The store takes values again as any store does.
            eng::Prefs::SetInt("after", 1);
            eng::Prefs::Close();
            eng::Prefs::Open(run.path.string());
            EXPECT_EQ(eng::Prefs::GetInt("after"), 1);
            eng::Prefs::Close();
        }
        EXPECT_GT(sawEmpty, 0);
        EXPECT_GT(sawWhole, 0);
    }
}

} // namespace
