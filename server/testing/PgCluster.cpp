/*
 * Runs a private PostgreSQL cluster: the constructor makes a folder, fills it with initdb and
 * calls Start, which launches the server and waits until it answers. Stop and Start can then
 * alternate on the same data, with pid_ telling whether there is a child to stop, and the
 * destructor stops the server before deleting its folder.
 */
#include "PgCluster.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <libpq-fe.h>

namespace {

// Gives the first version folder holding both programs. With the error code, a missing directory
// makes the loop empty instead of throwing, and the empty result means not installed.
std::string BinDir() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        const auto bin = entry.path() / "bin";
        if (std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "postgres")) return bin;
    }
    return {};
}

// Runs the program in a child as the postgres user when we are root; returns its pid.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Goes with the test or benchmark that started it, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The group goes first: once the user is no longer root, setgid would be refused.
    if (geteuid() == 0) {
        const passwd* pg = getpwnam("postgres");
        if (!pg || setgid(pg->pw_gid) != 0 || setuid(pg->pw_uid) != 0) _exit(126);
    }
    // Appending keeps the earlier runs' lines when the cluster is started again; stderr joins
    // stdout in the log.
    if (!log.empty()) {
        if (FILE* f = std::freopen(log.c_str(), "a", stdout)) dup2(fileno(f), 2);
    }
    std::vector<char*> raw;
    // The loop variable is a copy that dies each round, so its text is duplicated; execv replaces
    // the whole process, so nothing needs freeing.
    for (auto a : args)
        raw.push_back(strdup(a.c_str()));
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    // Reached only when execv fails. _exit leaves alone the exit handlers and unwritten output
    // copied from the parent.
    _exit(127);
}

// Gives the exit code, or 128 plus the signal for a killed child: SIGKILL (9) gives 137. A wait
// cut short by a signal is taken up again.
int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

bool PgCluster::Available() {
    return !BinDir().empty() && (geteuid() != 0 || getpwnam("postgres") != nullptr);
}

PgCluster::PgCluster() {
    const std::string bin = BinDir();
    if (bin.empty()) throw std::runtime_error("PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb)");
    char name[] = "/tmp/tesk-pg-XXXXXX";
    if (!mkdtemp(name)) throw std::runtime_error("no temporary folder");
    dir_ = name;
    // mkdtemp opens the folder to its creator alone, so the postgres user must own it before
    // initdb runs there.
    if (geteuid() == 0) {
        const passwd* pg = getpwnam("postgres");
        if (!pg || chown(dir_.c_str(), pg->pw_uid, pg->pw_gid) != 0)
            throw std::runtime_error("cannot hand the folder to the postgres user");
    }
    // The port only tells the socket's file name here: pid 45123 gives 20000 + 5123 = 25123.
    port_ = 20000 + static_cast<int>(getpid() % 20000);
    const int code =
        Wait(Spawn({bin + "/initdb", "-D", dir_ + "/data", "-U", "postgres", "-A", "trust", "-E", "UTF8", "--no-sync"},
                   dir_ + "/initdb.log"));
    // The destructor doesn't run after a throw from the constructor, so the log named here stays
    // to be read.
    if (code != 0) throw std::runtime_error("initdb failed (see " + dir_ + "/initdb.log)");
    Start();
}

PgCluster::~PgCluster() {
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string PgCluster::Url() const {
    return "postgresql://postgres@/postgres?host=" + dir_ + "&port=" + std::to_string(port_);
}

void PgCluster::Start() {
    // Only the socket in our folder: nothing else on the machine can reach it, and no port can clash.
    pid_ = Spawn({BinDir() + "/postgres", "-D", dir_ + "/data", "-k", dir_, "-p", std::to_string(port_), "-c",
                  "listen_addresses=", "-c", "max_connections=200", "-c", "shared_buffers=128MB"},
                 dir_ + "/postgres.log");
    const std::string conninfo = "host=" + dir_ + " port=" + std::to_string(port_) + " user=postgres dbname=postgres";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (PQping(conninfo.c_str()) == PQPING_OK) return;
        int status = 0;
        // A server that has already exited ends the wait at once instead of after 30 seconds.
        if (waitpid(pid_, &status, WNOHANG) == pid_) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("PostgreSQL did not start (see " + dir_ + "/postgres.log)");
}

void PgCluster::Stop() {
    // Makes a second Stop harmless, and keeps -1 away from kill(), where it means every process
    // the caller may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGINT); // fast shutdown: open sessions are cut, committed data kept
    Wait(pid_);
    pid_ = -1;
}
