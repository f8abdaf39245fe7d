#pragma once
// One leaderboard service for a test: a tesk-server over a fresh database of the kind asked for (a SQLite file
// in a temporary folder, or a throwaway PostgreSQL), started and stopped by pid.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PgCluster.h"
#include "ServerProcess.h"
#include "ServiceClient.h"

enum class StoreKind { Sqlite, Postgres };

class Service {
public:
    explicit Service(StoreKind kind, std::vector<std::string> args = {});
    ~Service();

    [[nodiscard]] std::string DbUrl() const;
    // A server process over this database (another one may run beside it).
    [[nodiscard]] std::unique_ptr<ServerProcess> StartServer(const std::vector<std::string>& extraArgs = {},
                                                             const std::vector<std::string>& env = {}) const;
    // The main server: (re)started with these environment additions.
    void Restart(const std::vector<std::string>& env = {});
    ServerProcess& Server() { return *server_; }
    ServiceClient Client() const { return ServiceClient(server_->Port()); }
    PgCluster* Postgres() { return pg_.get(); }

    static std::string Binary();

private:
    StoreKind kind_;
    std::vector<std::string> args_;
    std::filesystem::path dir_;
    std::unique_ptr<PgCluster> pg_;
    std::unique_ptr<ServerProcess> server_;
};

inline std::string StoreName(StoreKind k) {
    return k == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

// A whole ranked game of up to `moves` moves on a fresh ticket of that player: {ticket, record}.
struct PlayedGame {
    nlohmann::json ticket;
    nlohmann::json record;
};
PlayedGame PlayOne(ServiceClient& c, const ServiceClient::Player& p, int moves, int type = 0, std::uint64_t style = 0);
