/*
 * Runs the server binary as a child and finds its port from the line it prints once it is bound.
 * Its stdout comes through a pipe that is read only during the start, while stderr goes to a
 * temporary file that Errors() can read until the destructor removes it. Stop and Kill both reap
 * the child and set pid_ to -1, so later calls do nothing.
 */
#include "ServerProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

namespace {

int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

ServerProcess::ServerProcess(const std::string& binary, const std::vector<std::string>& args,
                             const std::vector<std::string>& environment) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("no pipe");
    char name[] = "/tmp/tesk-server-errXXXXXX";
    const int err = mkstemp(name);
    errorFile_ = name;
    // Port 0 lets the system pick a free port, so several servers can run side by side.
    std::vector<std::string> argv = {binary, "--port", "0"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
        // Goes with the test or benchmark that started it, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(out[1], 1);
        dup2(err, 2);
        close(out[0]);
        for (const auto& e : environment)
            putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> raw;
        for (auto& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        execv(binary.c_str(), raw.data());
        _exit(127);
    }
    // With the parent's write end closed, a child that dies early ends the pipe, and read returns
    // 0 instead of leaving the loop to run out its 30 seconds.
    close(out[1]);
    close(err);
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // The short timeout brings the loop back to check the deadline; the line may also arrive
        // in pieces.
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    // The server's later "stopped" line finds no reader, which it survives because its main
    // ignores SIGPIPE.
    close(out[0]);
    const auto at = line.find("listening on 127.0.0.1:");
    if (at == std::string::npos) {
        // The destructor won't run after this throw, so the child is killed and reaped here.
        kill(pid_, SIGKILL);
        WaitFor(pid_);
        pid_ = -1;
        throw std::runtime_error("tesk-server did not start: " + line + Errors());
    }
    // 23 is the length of the text searched for; stoi stops at the line's end.
    port_ = std::stoi(line.substr(at + 23));
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) Kill();
    std::remove(errorFile_.c_str());
}

// Returns the server's exit code, 0 after a normal stop, 128 plus the signal if one killed it, or
// -1 when none was running.
int ServerProcess::Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    const int code = WaitFor(pid_);
    pid_ = -1;
    return code;
}

void ServerProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    WaitFor(pid_);
    pid_ = -1;
}

std::string ServerProcess::Errors() const {
    std::ifstream in(errorFile_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
