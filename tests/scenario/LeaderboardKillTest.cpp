// A game's record survives the process being killed the moment after the game ends, as the
// saved board does: the real binary loses a game, and is killed with SIGKILL once it has shown
// the game-over screen.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/platform/Prefs.h"
#include "static/GameRecords.h"
#include "support/RunTesk.h"

using testsupport::TempDir;

TEST(LeaderboardKill, ALostGameIsOnRecordEvenWhenTheGameIsKilledRightAfter) {
    TempDir dir;
    const std::string data = dir.File("data");
    eng::Prefs::Open(data);
    eng::Prefs::SetString("json_save", R"({"s":0})");
    eng::Prefs::SetString("json_history",
                          R"({"v":0,"g":0,"b":{},"l":{"0":"2-4-2-4-4-2-4-2-2-4-2-64-0-8-16-32-1000"}})");
    eng::Prefs::SetInt("gdprconsent", 1);
    eng::Prefs::Close();
    const std::string dump = dir.File("lost.txt");
    // The dump is written once the game-over screen is up; the script then idles until killed.
    const std::string script = dir.Write("s.txt", "wait 4.5\nclick PlayButton\nwait 1.0\nswipe left\nwait 0.5\ndump " +
                                                      dump + "\nwait 100000\n");

    const char* tesk = testsupport::BuiltProgram(TESK_BINARY);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(tesk, tesk, "--headless", "--data-dir", data.c_str(), "--script", script.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // However slow the machine, the dump comes; the deadline only keeps a broken build from hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!std::filesystem::exists(dump) && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            FAIL() << "the game ended before losing (status " << status << ", " << tesk << ")";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_NE(testsupport::ReadFile(dump).find("LostContainer"), std::string::npos);

    eng::Prefs::Open(data);
    const auto games = GameRecords::All();
    eng::Prefs::Close();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].ended, GameRecord::End::Lost);
    EXPECT_EQ(games[0].score, 1000);
}
