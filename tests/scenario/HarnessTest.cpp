// The command line and the script harness, through the real binary.

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/RunTesk.h"

using testsupport::ReadFile;
using testsupport::RunTesk;
using testsupport::TempDir;

// Runs the built program once per case and judges it from outside, by its exit code, its captured
// output and the files it leaves. The script tests write their commands into a temporary folder,
// pass that file with --script and read back what the commands produced. Exit code 0 stands for a
// finished run and 2 for a refused command line or script, with the reason in the output.
// RunTesk's optional second argument goes with the command and carries a time limit or environment
// settings. Runs given the same data folder share its store, so a test that needs a first start
// uses a new temporary folder.
TEST(CommandLine, RejectsBadFlagsWithUsageAndExitCode2) {
    struct Case {
        std::vector<std::string> args;
        const char* expect;
    };
    // Each value breaks its format in one way: no height, no width, a third part, a sign, and a
    // number too big for 32 bits (99999999999 against 4294967295). The last case ends right after
    // the option, so there is no value to take.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--window", "12x"}, "--window wants WIDTHxHEIGHT"},
        {{"--window", "x600"}, "--window wants WIDTHxHEIGHT"},
        {{"--window", "540x960x2"}, "--window wants WIDTHxHEIGHT"},
        {{"--seed", "-1"}, "--seed wants a whole number"},
        {{"--seed", "99999999999"}, "--seed wants a whole number"},
        {{"--data-dir"}, "--data-dir needs a value"},
    };
    for (const auto& c : cases) {
        const auto r = RunTesk(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0];
        EXPECT_NE(r.output.find(c.expect), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("usage: tesk"), std::string::npos) << r.output;
    }
}

TEST(CommandLine, VersionAndHelpExitCleanly) {
    const auto v = RunTesk({"--version"});
    EXPECT_EQ(v.exitCode, 0);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix and not just that the word occurs.
    EXPECT_EQ(v.output.rfind("tesk ", 0), 0u) << v.output;
    const auto h = RunTesk({"--help"});
    EXPECT_EQ(h.exitCode, 0);
    EXPECT_NE(h.output.find("--headless"), std::string::npos);
}

TEST(Script, ClicksDumpsAndCapturesHeadless) {
    TempDir dir;
    const std::string shot = dir.File("screen.png");
    const std::string dump = dir.File("scene.txt");
    const std::string frames = dir.File("frames.txt");
    // The comment and the blank line at the top must be skipped without an error. The two waits
    // add up to 0.6 s, which the frame count below relies on.
    const std::string script = dir.Write("s.txt", "# a comment\n\nwait 0.5\nshot " + shot + "\ndump " + dump +
                                                      "\nkey escape\nwait 0.1\nframes " + frames + "\nquit\n");
    const auto r = RunTesk({"--headless", "--data-dir", dir.File("data"), "--script", script});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string png = ReadFile(shot);
    // This has to stop the test on a short file, because substr(1, 3) throws when the string is
    // empty. A PNG begins with one non-ASCII byte, so the letters are at positions 1 to 3.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_FALSE(ReadFile(dump).empty());
    // 0.6 s of the test clock at 30 frames a second; some of them drew.
    int run = 0, drawn = 0;
    ASSERT_EQ(std::sscanf(ReadFile(frames).c_str(), "%d %d", &run, &drawn), 2) << ReadFile(frames);
    // 0.6 s at 30 frames a second is 18 frames; 19 give or take 1 accepts 18 to 20, which leaves
    // room for frames at the edges of the waits.
    EXPECT_NEAR(run, 19, 1);
    EXPECT_GT(drawn, 0);
    EXPECT_LE(drawn, run);
}

TEST(Script, ReportsTheLineAndReasonOfAnErrorWithExitCode2) {
    TempDir dir;
    struct Case {
        std::string source;
        std::string expect;
    };
    const Case cases[] = {
        {"wait 0.1\njump 3\n", "s.txt:2: unknown command 'jump'"},
        {"wait soon\n", "s.txt:1: wait needs one non-negative number"},
        {"swipe sideways\n", "s.txt:1: swipe needs left, right, up or down"},
        {"wait 0.1\n\nclick NoSuchObject\n", "s.txt:3: no active object named 'NoSuchObject'"},
        {"key hyperspace\n", "s.txt:1: key needs one of"},
    };
    for (const auto& c : cases) {
        // The same file name is written again for each case, which keeps the "s.txt:" prefix of
        // the expected messages constant.
        const std::string script = dir.Write("s.txt", c.source);
        const auto r = RunTesk({"--headless", "--data-dir", dir.File("data"), "--script", script});
        EXPECT_EQ(r.exitCode, 2) << c.source;
        EXPECT_NE(r.output.find(c.expect), std::string::npos) << r.output;
    }
    const auto missing = RunTesk({"--headless", "--script", dir.File("absent.txt")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.output.find("cannot read the script file"), std::string::npos) << missing.output;
}

// Things in the file system that are not regular files, made inside the test's own folder (never
// the machine's /dev: a faulty build must not be able to replace a real device).
struct OddFiles {
    // The device path stays empty when the node could not be made, and All() then leaves it out.
    std::string fifo, folder, socket, device;
    explicit OddFiles(const TempDir& dir)
        : fifo(dir.File("fifo")), folder(dir.File("folder")), socket(dir.File("sock")) {
        // A constructor cannot use the ASSERT macros, since they return from the function, so
        // failures here are recorded and the set-up goes on.
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::filesystem::create_directory(folder);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The strict comparison keeps one byte for the terminator: copy() writes none, and the
        // zeroed address supplies it.
        if (socket.size() < sizeof address.sun_path) {
            socket.copy(address.sun_path, socket.size());
            // The leading :: is needed because the member named socket hides the system call.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // Binding creates the entry in the file system, and it stays there after the
            // descriptor is closed.
            EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << socket;
            close(fd);
        }
        // A character device like /dev/null, where the system lets us make one (as root).
        if (mknod(dir.File("null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) device = dir.File("null");
    }
    [[nodiscard]] std::vector<std::string> All() const {
        std::vector<std::string> all{fifo, folder, socket};
        if (!device.empty()) all.push_back(device);
        return all;
    }
};

// Files named from outside are checked before anything is opened: a FIFO would block a reader or
// a writer for ever, so every run here is bounded by `timeout` (exit 124 would show a hang).
TEST(CommandLine, RefusesDataFoldersAndScriptsThatAreNotWhatTheySay) {
    TempDir dir;
    const OddFiles odd(dir);
    const std::string file = dir.Write("file", "x");
    const std::string script = dir.Write("s.txt", "quit\n");
    struct Case {
        std::vector<std::string> args;
        const char* expect;
    };
    std::vector<Case> cases = {
        {{"--data-dir", file, "--script", script}, "is not a folder"},
        {{"--data-dir", odd.fifo, "--script", script}, "is not a folder"},
        {{"--data-dir", file + "/below", "--script", script}, "Not a directory"},
    };
    // Adds three cases, or four where the device could be made. Their data folder does not exist
    // yet, which the last check of this test depends on.
    for (const std::string& notAScript : odd.All())
        cases.push_back({{"--data-dir", dir.File("data"), "--script", notAScript}, "the script is not a regular file"});
    for (const auto& c : cases) {
        std::vector<std::string> args{"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = RunTesk(args, "timeout 60");
        // Every case has exactly four arguments, so 1 is the data folder and 3 the script; a
        // shorter case would index past the end.
        EXPECT_EQ(r.exitCode, 2) << c.args[1] << " " << c.args[3] << ": " << r.output;
        EXPECT_NE(r.output.find(c.expect), std::string::npos) << r.output;
    }
    EXPECT_EQ(ReadFile(file), "x");
    EXPECT_FALSE(std::filesystem::exists(dir.File("data"))) << "refused before the store was opened";
}

// shot and dump replace their target whole, through a file beside it, and refuse at once a target
// that is not a regular file.
TEST(Script, ShotAndDumpReplaceTheirFileWholeAndRefuseAnythingElse) {
    namespace fs = std::filesystem;
    TempDir dir;
    const OddFiles odd(dir);
    for (const char* verb : {"shot", "dump"}) {
        for (const std::string& target : odd.All()) {
            const std::string script = dir.Write("s.txt", std::string(verb) + " " + target + "\nquit\n");
            const auto r = RunTesk({"--headless", "--data-dir", dir.File("data"), "--script", script}, "timeout 60");
            EXPECT_EQ(r.exitCode, 2) << verb << " " << target << ": " << r.output;
            EXPECT_NE(r.output.find("is there and is not a regular file"), std::string::npos) << r.output;
            // The odd files serve both verbs, so a target that had been replaced would also spoil
            // the later runs.
            EXPECT_FALSE(fs::is_regular_file(target)) << target;
        }
        // Here the parent folder is absent, which is a different refusal from a target of the
        // wrong kind.
        const auto missing = dir.File("no/such/folder/out");
        const std::string script = dir.Write("s.txt", std::string(verb) + " " + missing + "\nquit\n");
        const auto r = RunTesk({"--headless", "--data-dir", dir.File("data"), "--script", script});
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find("cannot create a file in"), std::string::npos) << r.output;
    }

    // An earlier file is replaced, through a link the file it points at, and nothing is left beside.
    fs::create_directory(dir.File("out"));
    const std::string png = dir.File("out/screen.png");
    const std::string txt = dir.File("out/scene.txt");
    dir.Write("out/screen.png", std::string(100000, 'o'));
    dir.Write("out/real.txt", "an older, much longer dump" + std::string(100000, '.'));
    // The link's target is relative, so it resolves inside "out", next to the link.
    fs::create_symlink("real.txt", txt);
    const std::string script = dir.Write("s.txt", "wait 0.2\nshot " + png + "\ndump " + txt + "\nquit\n");
    const auto r = RunTesk({"--headless", "--data-dir", dir.File("data"), "--script", script});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
    // Renaming a new file onto the link's own path would turn it into a regular file and leave
    // real.txt old; this check and the next ones exclude both.
    EXPECT_TRUE(fs::is_symlink(txt));
    const std::string dump = ReadFile(dir.File("out/real.txt"));
    EXPECT_EQ(dump.find("older"), std::string::npos);
    EXPECT_NE(dump.find("BoardTouchArea"), std::string::npos) << dump;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.File("out")))
        names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before comparing. The exact
    // list also catches a leftover temporary file.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"real.txt", "scene.txt", "screen.png"}));
}

// With XDG_DATA_HOME set but empty the store goes under the home folder, never at the root.
TEST(CommandLine, AnEmptyXdgDataHomeCountsAsUnset) {
    TempDir dir;
    const std::string script = dir.Write("s.txt", "quit\n");
    // Without --data-dir the program picks its own folder, so HOME points into the temporary one.
    // "XDG_DATA_HOME=" sets an empty value, which is not the same as removing the variable.
    const auto r = RunTesk({"--headless", "--script", script},
                           "HOME=" + testsupport::ShellQuote(dir.path.string()) + " XDG_DATA_HOME= XDG_CACHE_HOME=");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.File(".local/share/tesk/prefs.sqlite3"))) << r.output;
}

TEST(Script, TheDumpMarksTheFocusedControlAsTabAndThePadMoveIt) {
    TempDir dir;
    // Three dumps follow the focus: "a" after Enter, "b" after Tab, "c" after pad up. No wait
    // separates a key from its dump, so the move must show by the next command.
    const std::string script =
        dir.Write("s.txt", "wait 1.2\nkey enter\nwait 1.0\ndump " + dir.File("a") + "\nkey tab\ndump " + dir.File("b") +
                               "\npad up\ndump " + dir.File("c") + "\nquit\n");
    const auto r = RunTesk({"--headless", "--data-dir", dir.File("data"), "--script", script});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Enter accepted the consent; the welcome opens on its main action, and one line is marked.
    const std::string a = ReadFile(dir.File("a"));
    EXPECT_NE(a.find(" WelcomeHowToPlay focused rect="), std::string::npos) << a;
    // The first and last match coincide when there is just one. They would also be equal with
    // none, which the check before this one rules out.
    EXPECT_EQ(a.find(" focused"), a.rfind(" focused"));
    EXPECT_NE(ReadFile(dir.File("b")).find(" WelcomeClose focused rect="), std::string::npos);
    EXPECT_NE(ReadFile(dir.File("c")).find(" WelcomeHowToPlay focused rect="), std::string::npos);
}
