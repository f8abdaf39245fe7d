#pragma once
// A connection to PostgreSQL through libpq. Every statement that carries a value is prepared; when the
// connection drops (the database restarted), the next health check opens it again and prepares them anew.

#include <map>
#include <string>

#include "Db.h"

struct pg_conn;

class PgDb final : public Db {
public:
    // Connects to the URL (postgresql://...); throws DbError when it cannot.
    explicit PgDb(std::string url);
    ~PgDb() override;
    PgDb(const PgDb&) = delete;
    PgDb& operator=(const PgDb&) = delete;

    void Execute(const std::string& script) override;
    void Prepare(const std::string& name, const std::string& sql) override;
    std::vector<Row> Run(const std::string& name, const std::vector<Value>& params) override;
    std::vector<Result> RunAll(const std::vector<Call>& calls) override;
    [[nodiscard]] std::int64_t Changed() const override { return changed_; }
    void Begin() override;
    void Commit() override;
    void Rollback() noexcept override;
    [[nodiscard]] bool OneWriter() const override { return false; }
    [[nodiscard]] bool Broken() const override;
    bool Healthy() override;

private:
    // The session's settings, on every new or reopened connection.
    void Configure();
    void PrepareOnServer(const std::string& name, const std::string& sql);

    std::string url_;
    pg_conn* conn_ = nullptr;
    std::map<std::string, std::string> statements_; // kept to prepare them again after a reconnect
    std::int64_t changed_ = 0;
    bool lost_ = false; // left in a state no statement can follow (a batch cut off midway)
};
