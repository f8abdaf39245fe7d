/*
 * Runs named, prepared SQL on one SQLite connection behind the Db interface. Prepare compiles a
 * statement under a name; Run binds values to it, steps it to the end and hands each column back
 * as text or null. Failures come out as DbError, except in Rollback, which stays silent. The
 * connection is opened without SQLite's own lock, so only one thread may use it at a time.
 */
#include "SqliteDb.h"

#include <sqlite3.h>

SqliteDb::SqliteDb(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle, and the reason is read from it, so the text is
        // copied before the handle is closed.
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError("cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db_, 10000);
    // NORMAL in WAL mode loses nothing when the process dies; only a power cut can take the last commits.
    Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

SqliteDb::~SqliteDb() {
    // sqlite3_close refuses while statements are open, so they go first.
    for (auto& [name, stmt] : statements_)
        sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

void SqliteDb::Fail(const std::string& what) const {
    throw DbError(what + ": " + sqlite3_errmsg(db_));
}

void SqliteDb::Execute(const std::string& script) {
    char* message = nullptr;
    if (sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string why = message ? message : "unknown error";
        sqlite3_free(message);
        throw DbError("the database refused the schema: " + why);
    }
}

void SqliteDb::Prepare(const std::string& name, const std::string& sql) {
    // The statements are written for PostgreSQL's $N; SQLite reads ?N the same way.
    std::string text = sql;
    // Every $ is changed, so the SQL may hold none inside a literal. A repeated $3 becomes ?3
    // twice and still takes one value.
    for (char& c : text)
        if (c == '$') c = '?';
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        Fail("cannot prepare " + name);
    // The old statement goes only once the new one has compiled, so a failed Prepare leaves it in
    // use.
    if (auto it = statements_.find(name); it != statements_.end()) sqlite3_finalize(it->second);
    statements_[name] = stmt;
}

std::vector<Db::Row> SqliteDb::Run(const std::string& name, const std::vector<Value>& params) {
    const auto it = statements_.find(name);
    if (it == statements_.end()) throw DbError("no statement " + name);
    sqlite3_stmt* stmt = it->second;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt))
        throw DbError(name + " takes " + std::to_string(sqlite3_bind_parameter_count(stmt)) + " values, not " +
                      std::to_string(params.size()));
    for (size_t k = 0; k < params.size(); ++k) {
        const int at = static_cast<int>(k) + 1;
        int rc = SQLITE_OK;
        if (const auto* n = std::get_if<std::int64_t>(&params[k])) {
            rc = sqlite3_bind_int64(stmt, at, *n);
        } else {
            const auto& s = std::get<std::string>(params[k]);
            // SQLITE_STATIC makes no copy: SQLite reads straight from params, which outlives the
            // steps below. The next Run clears the bindings before it steps again.
            rc = sqlite3_bind_text(stmt, at, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        if (rc != SQLITE_OK) Fail(name);
    }
    std::vector<Row> rows;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            // Ends the failed statement so that it does not stay open; the reset reports the same
            // error, so Fail still reads the right message.
            sqlite3_reset(stmt);
            Fail(name);
        }
        const int columns = sqlite3_column_count(stmt);
        Row row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                row.emplace_back(std::nullopt);
            } else {
                // Text first, then its length: the call may convert a number to text, and the
                // bytes counted are those of the converted form.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
            }
        }
        rows.push_back(std::move(row));
    }
    // A SELECT leaves SQLite's count as it was, so the value has meaning only right after a write.
    changed_ = sqlite3_changes64(db_);
    sqlite3_reset(stmt);
    return rows;
}

void SqliteDb::Begin() {
    // IMMEDIATE takes the write lock at once, so a transaction that reads first is not refused
    // when it comes to write.
    Execute("BEGIN IMMEDIATE");
}

void SqliteDb::Commit() {
    Execute("COMMIT");
}

void SqliteDb::Rollback() noexcept {
    // Autocommit is off only inside a transaction, so a call without one does nothing.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}
