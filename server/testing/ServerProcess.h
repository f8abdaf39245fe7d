#pragma once
// A tesk-server started as a child process for a test or a benchmark: its port read off its first line, and
// stopped by its pid (SIGTERM, or SIGKILL to play a crash).

#include <string>
#include <sys/types.h>
#include <vector>

class ServerProcess {
public:
    // Starts `binary` with --port 0 and the arguments, waits for "listening on 127.0.0.1:N"; throws
    // std::runtime_error when it does not come within a few seconds. Extra environment as NAME=VALUE.
    ServerProcess(const std::string& binary, const std::vector<std::string>& args,
                  const std::vector<std::string>& environment = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    [[nodiscard]] int Port() const { return port_; }
    // SIGTERM and wait: the exit code, or 128 + signal.
    int Stop();
    // SIGKILL and wait.
    void Kill();
    // What it wrote to stderr so far.
    [[nodiscard]] std::string Errors() const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string errorFile_;
};
