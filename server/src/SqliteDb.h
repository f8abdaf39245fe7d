#pragma once
// The embedded store's connection: one SQLite file in write-ahead mode, so readers never wait for the writer
// and an acknowledged write survives the process being killed.

#include <map>
#include <string>

#include "Db.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteDb final : public Db {
public:
    // Opens (creating) the file; throws DbError when it cannot be opened or is no database.
    explicit SqliteDb(const std::string& path);
    ~SqliteDb() override;
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    void Execute(const std::string& script) override;
    void Prepare(const std::string& name, const std::string& sql) override;
    std::vector<Row> Run(const std::string& name, const std::vector<Value>& params) override;
    [[nodiscard]] std::int64_t Changed() const override { return changed_; }
    void Begin() override;
    void Commit() override;
    void Rollback() noexcept override;
    [[nodiscard]] bool OneWriter() const override { return true; }
    [[nodiscard]] bool Broken() const override { return false; }
    bool Healthy() override { return db_ != nullptr; }

private:
    [[noreturn]] void Fail(const std::string& what) const;

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
    std::int64_t changed_ = 0;
};
