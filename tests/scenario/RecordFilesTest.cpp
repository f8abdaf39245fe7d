// The record commands against the files they are pointed at: an export never replaces a file the
// game keeps and never writes to the store it reads, and a replay reads only a regular file of a
// size a record can have.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <filesystem>
#include <string>
#include <vector>

#include "support/RunTesk.h"

using testsupport::ReadFile;
using testsupport::RunTesk;
using testsupport::TempDir;

namespace fs = std::filesystem;

namespace {

// A data folder whose store holds one recorded game of four moves, played by the game itself and
// left for a new board.
struct PlayedFolder {
    TempDir dir;
    std::string data = dir.File("data");
    std::string store = data + "/prefs.sqlite3";
    PlayedFolder() {
        const std::string script =
            dir.Write("play.txt", "wait 1\nkey enter\nwait 1\nclick WelcomeClose\nwait 1\nclick PlayButton\nwait 1\n"
                                  "swipe left\nwait 0.3\nswipe up\nwait 0.3\nswipe right\nwait 0.3\nswipe down\n"
                                  "wait 0.3\nclick BoardNewGame\nwait 0.5\nquit\n");
        const auto r = RunTesk({"--headless", "--data-dir", data, "--seed", "3", "--script", script});
        EXPECT_EQ(r.exitCode, 0) << r.output;
    }
};

// Runs in another working folder for as long as it lives.
struct InFolder {
    fs::path was = fs::current_path();
    explicit InFolder(const fs::path& p) { fs::current_path(p); }
    ~InFolder() { fs::current_path(was); }
};

} // namespace

TEST(RecordFiles, AnExportNeverReplacesAFileTheGameKeeps) {
    PlayedFolder f;
    fs::create_symlink(f.store, f.dir.File("link.csv"));
    ASSERT_EQ(link(f.store.c_str(), f.dir.File("hard.csv").c_str()), 0);
    const InFolder in(f.dir.path);
    const std::string before = ReadFile(f.store);
    const std::vector<std::string> targets = {
        f.store,                        // the store itself
        "data/prefs.sqlite3",           // relative
        "data/../data/./prefs.sqlite3", // with .. and .
        f.dir.File("link.csv"),         // a link to it
        f.dir.File("hard.csv"),         // the same file under another name
        f.store + "-journal",           // its journal, not there yet
        f.data + "/games.csv",          // anything else in the data folder
    };
    for (const std::string& target : targets)
        for (const bool game : {false, true}) {
            SCOPED_TRACE(target + (game ? " (--export-game)" : " (--export-stats)"));
            const auto r = game ? RunTesk({"--data-dir", f.data, "--export-game", "1", target})
                                : RunTesk({"--data-dir", f.data, "--export-stats", target});
            EXPECT_EQ(r.exitCode, 2) << r.output;
            EXPECT_NE(r.output.find("will not write " + target), std::string::npos) << r.output;
            EXPECT_EQ(ReadFile(f.store), before) << "the store was replaced or written";
        }
    EXPECT_FALSE(fs::exists(f.store + "-journal"));
    // Beside the data folder an export is fine.
    EXPECT_EQ(RunTesk({"--data-dir", f.data, "--export-stats", "games.csv"}).exitCode, 0);
}

// Exports read the store without writing a byte to it, not even the header's marks of a store that
// has none yet, whether they are refused or done.
TEST(RecordFiles, AnExportLeavesTheStoreByteForByte) {
    PlayedFolder f;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(f.store.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA application_id = 0; PRAGMA user_version = 0", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string before = ReadFile(f.store);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{"--export-game", "99", f.dir.File("none.json")}, 2},
        {{"--export-game", "1", f.dir.File("one.json")}, 0},
        {{"--export-stats", f.dir.File("all.csv")}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--data-dir", f.data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = RunTesk(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << " " << c.args[1] << "\n" << r.output;
        EXPECT_EQ(ReadFile(f.store), before) << c.args[0] << " " << c.args[1];
    }
    EXPECT_NE(ReadFile(f.dir.File("all.csv")).find("\n1,"), std::string::npos) << "the unmarked store was not read";
}

TEST(RecordFiles, AReplayReadsOnlyARegularFileOfARecordsSize) {
    TempDir dir;
    const std::string fifo = dir.File("fifo.json");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.File("huge.json");
    { std::ofstream(huge) << "{}"; }
    fs::resize_file(huge, 200u << 20); // sparse: no disk taken
    struct Case {
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {dir.path.string(), "is a folder, not a game record"},
        {fifo, "is not a regular file"}, // no writer: it must not wait for one
        {"/dev/zero", "is not a regular file"},
        {huge, "longer than any game record can be"},
    };
    for (const Case& c : cases) {
        // A hang would be cut by timeout and show as its exit code 124.
        const auto r = RunTesk({"--replay", c.file}, "timeout 20");
        EXPECT_EQ(r.exitCode, 2) << c.file << "\n" << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
    }
}
