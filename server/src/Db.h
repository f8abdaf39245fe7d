#pragma once
// One connection to the database under the store, seen through the few calls the store needs: statements
// prepared once by name and run with typed values, and transactions. SQLite and PostgreSQL each implement it.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// Thrown when the database cannot be reached or refuses a statement; the server answers 503 and the
// client tries again later.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Db {
public:
    using Value = std::variant<std::int64_t, std::string>;
    using Row = std::vector<std::optional<std::string>>;
    // One step of a batch: a prepared statement by name with its values, or the start or end of a transaction.
    struct Call {
        enum class Kind { Statement, Begin, Commit };
        Kind kind = Kind::Statement;
        std::string name;
        std::vector<Value> params;
        static Call BeginTransaction() { return {Kind::Begin, {}, {}}; }
        static Call CommitTransaction() { return {Kind::Commit, {}, {}}; }
    };
    // What one statement of a batch gave: its rows and the number of rows it changed.
    struct Result {
        std::vector<Row> rows;
        std::int64_t changed = 0;
    };

    virtual ~Db() = default;
    // Runs statements that take no values (the schema); throws DbError.
    virtual void Execute(const std::string& script) = 0;
    // Prepares the statement under that name; its parameters are written $1, $2 ...
    virtual void Prepare(const std::string& name, const std::string& sql) = 0;
    // Runs a prepared statement and returns its rows as text (NULL as nullopt); throws DbError.
    virtual std::vector<Row> Run(const std::string& name, const std::vector<Value>& params) = 0;
    // Runs the calls in order, in one exchange with the database where it can (one round trip instead of one a
    // statement); one result a call. Throws DbError at the first that fails, and the later ones do not run.
    virtual std::vector<Result> RunAll(const std::vector<Call>& calls);
    // Rows the last Run changed.
    [[nodiscard]] virtual std::int64_t Changed() const = 0;
    // Starts a transaction that will write.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    // Ends the open transaction without its writes; never throws.
    virtual void Rollback() noexcept = 0;
    // Whether the database takes one writer at a time (the store then queues its writers itself).
    [[nodiscard]] virtual bool OneWriter() const = 0;
    // Whether the connection was lost (the database went away under it).
    [[nodiscard]] virtual bool Broken() const = 0;
    // Whether the connection still works; when not, tries once to open it again and re-prepare.
    virtual bool Healthy() = 0;
};
