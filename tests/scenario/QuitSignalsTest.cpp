// Every mode of the game ends promptly when asked to by a signal, the game modes saving first as
// the close button does, even when started with the signal ignored (as a background job is).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/BuiltProgram.h"
#include "support/RunTesk.h"

using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// Starts tesk with args, its output to a file and the three signals ignored as it starts.
pid_t Start(const std::vector<std::string>& args, const std::string& log) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        signal(s, SIG_IGN);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv;
    const char* program = testsupport::BuiltProgram(TESK_BINARY);
    argv.push_back(const_cast<char*>(program));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
}

// Waits up to `seconds` for pid; its wait status, or -1 (and the process killed) when it did not end.
int WaitFor(pid_t pid, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// Plays a few moves on a first start's 4x4 board, then stays until killed.
const char* kPlayThenWait = "wait 1\nkey enter\nwait 1\nclick WelcomeClose\nwait 1\nclick PlayButton\nwait 1\n"
                            "swipe left\nwait 0.3\nswipe up\nwait 0.3\nswipe right\nwait 100000000\n";

} // namespace

TEST(QuitSignals, EveryModeEndsPromptlyAndTheGameModesSaveFirst) {
    struct Case {
        const char* name;
        std::vector<std::string> args; // DATA and SCRIPT stand for the case's folder and script
        bool saves;                    // a game mode: exits 0 or 1 with the board saved
    };
    const Case cases[] = {
        {"headless script", {"--headless", "--data-dir", "DATA", "--script", "SCRIPT"}, true},
        {"autoplay through the scene", {"--headless", "--data-dir", "DATA", "--autoplay", "100000"}, true},
        {"autoplay on the rules", {"--autoplay", "100000", "--type", "3", "--rules"}, false},
    };
    for (const Case& c : cases)
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(c.name) + ", signal " + std::to_string(sig));
            TempDir dir;
            const std::string data = dir.File("data");
            const std::string script = dir.Write("s.txt", kPlayThenWait);
            std::vector<std::string> args = c.args;
            for (std::string& a : args)
                a = a == "DATA" ? data : a == "SCRIPT" ? script : a;
            const pid_t pid = Start(args, dir.File("log.txt"));
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            ASSERT_EQ(kill(pid, sig), 0);
            const int status = WaitFor(pid, 10);
            ASSERT_NE(status, -1) << "it did not end; its log:\n" << ReadFile(dir.File("log.txt"));
            if (!c.saves) {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
                continue;
            }
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
            EXPECT_LE(WEXITSTATUS(status), 1) << ReadFile(dir.File("log.txt"));
            // The board in play went to the store on the way out.
            const std::string store = ReadFile(data + "/prefs.sqlite3");
            EXPECT_NE(store.find("json_games_open"), std::string::npos) << "the game in play was not saved";
        }
}
