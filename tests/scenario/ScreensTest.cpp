// The screens around the board through the real binary: what a first and a later start show,
// and a game left by quitting that waits on the start screen of the next run.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/RunTesk.h"

namespace {

using testsupport::ReadFile;
using testsupport::RunTesk;
using testsupport::TempDir;

// Whether the dump lists an active object of that name.
bool Lists(const std::string& dump, const std::string& name) {
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        const size_t end = line.find(' ', first);
        if (line.compare(first, end == std::string::npos ? std::string::npos : end - first, name) == 0) return true;
    }
    return false;
}

// The text shown on the first listed line of that name ("" when none).
std::string TextOn(const std::string& dump, const std::string& name) {
    const size_t at = dump.find(" " + name + " text=\"");
    if (at == std::string::npos) return {};
    const size_t from = dump.find('"', at) + 1;
    return dump.substr(from, dump.find('"', from) - from);
}

struct Runner {
    TempDir& dir;
    // Runs the script (lines joined) headless on the data folder; dumps go to dir/NAME.
    testsupport::RunResult operator()(const std::string& script) const {
        const std::string path = dir.Write("s.txt", script);
        return RunTesk({"--headless", "--data-dir", dir.File("data"), "--script", path});
    }
    [[nodiscard]] std::string Dump(const std::string& name) const { return ReadFile(dir.File(name)); }
};

TEST(Screens, FirstStartWelcomesAndALaterStartPlaysTheLogoWithTheBackKeyIgnored) {
    TempDir dir;
    const Runner run{dir};
    auto r = run("wait 1.2\nclick ConsentAccept\nwait 0.6\ndump " + dir.File("first") +
                 "\nclick WelcomeClose\nwait 0.6\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Lists(run.Dump("first"), "WelcomeBody"));
    EXPECT_TRUE(Lists(run.Dump("first"), "StartContainer"));
    EXPECT_FALSE(Lists(run.Dump("first"), "Logo"));

    r = run("wait 1\ndump " + dir.File("logo") + "\nkey escape\nwait 0.3\ndump " + dir.File("ignored") +
            "\nwait 3.5\ndump " + dir.File("start") + "\nkey escape\nwait 0.2\ndump " + dir.File("quit") + "\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(Lists(run.Dump("logo"), "WelcomeBody"));
    EXPECT_TRUE(Lists(run.Dump("logo"), "Logo"));
    EXPECT_FALSE(Lists(run.Dump("ignored"), "QuitBody"));
    EXPECT_FALSE(Lists(run.Dump("start"), "Logo"));
    EXPECT_TRUE(Lists(run.Dump("start"), "PlayButton"));
    EXPECT_TRUE(Lists(run.Dump("quit"), "QuitBody"));
}

TEST(Screens, AGameLeftByQuittingOnTheBoardIsOfferedToContinue) {
    TempDir dir;
    const Runner run{dir};
    auto r =
        run("wait 1.2\nclick ConsentAccept\nwait 0.6\nclick WelcomeClose\nwait 0.6\nclick ArrowRight\nwait 0.5\nclick "
            "PlayButton\nwait 0.6\n"
            // Two tiles on an empty board: of four directions one always moves them.
            "swipe left\nwait 0.4\nswipe up\nwait 0.4\nswipe right\nwait 0.4\nswipe down\nwait 0.4\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = run("wait 4.5\ndump " + dir.File("next") + "\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string next = run.Dump("next");
    EXPECT_EQ(TextOn(next, "GridCaption1"), "Large - 5x5");
    EXPECT_EQ(TextOn(next, "PlayFaceText"), "CONTINUE");
}

} // namespace
