#pragma once
// A throwaway PostgreSQL for tests and benchmarks: a fresh cluster in a temporary folder, listening only on a
// socket in that folder, run as a child process and stopped by its pid. As root it runs as the postgres user,
// since PostgreSQL refuses to run as root.

#include <string>
#include <sys/types.h>

class PgCluster {
public:
    // initdb and start; throws std::runtime_error with the reason when PostgreSQL is not installed or fails.
    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // postgresql://... for the cluster's "postgres" database.
    [[nodiscard]] std::string Url() const;
    // Fast shutdown, and start again on the same data (a database restart under load).
    void Stop();
    void Start();
    // Whether PostgreSQL's programs are on this machine.
    [[nodiscard]] static bool Available();

private:
    std::string dir_;
    int port_ = 5432;
    pid_t pid_ = -1;
};
