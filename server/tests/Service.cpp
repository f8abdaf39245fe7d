/*
 * Runs tesk-server over a database that lasts as long as the Service object, so stored data
 * outlives each Restart. The constructor makes the folder and any PostgreSQL cluster first,
 * because Restart goes through StartServer to DbUrl, which reads them.
 */
#include "Service.h"

#include <gtest/gtest.h>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

#include "RankedPlayer.h"

std::string Service::Binary() {
    // Beside the test program's folder, wherever the build tree lies.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "tesk-server").string();
}

Service::Service(StoreKind kind, std::vector<std::string> args) : kind_(kind), args_(std::move(args)) {
    char name[] = "/tmp/tesk-service-XXXXXX";
    if (!mkdtemp(name)) throw std::runtime_error("no temporary folder");
    dir_ = name;
    if (kind == StoreKind::Postgres) pg_ = std::make_unique<PgCluster>();
    Restart();
}

// The server goes first, while its database still exists, then the cluster, then the folder. The
// error code keeps a failed removal from throwing out of the destructor.
Service::~Service() {
    if (server_ && ::testing::Test::HasFailure()) std::cerr << "tesk-server said:\n" << server_->Errors();
    server_.reset();
    pg_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string Service::DbUrl() const {
    return kind_ == StoreKind::Postgres ? pg_->Url() : "sqlite:" + (dir_ / "board.db").string();
}

std::unique_ptr<ServerProcess> Service::StartServer(const std::vector<std::string>& extraArgs,
                                                    const std::vector<std::string>& env) const {
    std::vector<std::string> args = {"--db", DbUrl(), "--threads", "4"};
    args.insert(args.end(), args_.begin(), args_.end());
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return std::make_unique<ServerProcess>(Binary(), args, env);
}

void Service::Restart(const std::vector<std::string>& env) {
    // The assignment below destroys the old process object only after the new one is built, so
    // without this stop two servers would share the database.
    if (server_) server_->Stop();
    server_ = StartServer({}, env);
}

PlayedGame PlayOne(ServiceClient& c, const ServiceClient::Player& p, int moves, int type, std::uint64_t style) {
    const auto ticket = c.Tickets(p, type, 1).at(0);
    return {ticket, RankedPlayer::Play(ticket, moves, style)};
}
