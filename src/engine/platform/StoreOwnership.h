#pragma once
// Whose a database is, as its header and schema tell: the store's own marks (application id and
// user_version) and its one table.

#include <string>

struct sqlite3;

namespace eng {

struct StoreOwnership {
    // The store's one table, exactly as we create it.
    static constexpr const char* kTableSql =
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
    // "Tesk" in ASCII, in the header of every store we made. Stores of the first versions carry
    // user_version 1 and no application id; they are ours when the table is.
    static constexpr int kApplicationId = 0x5465736B;
    static constexpr int kUserVersion = 1;

    int applicationId = 0;
    int userVersion = 0;
    int entries = 0;       // rows of sqlite_schema
    std::string tableSql;  // the prefs table's CREATE statement, empty without one
    bool hasTable = false; // a table (or view, index...) named prefs exists

    // Reads the marks through db; SQLITE_OK or the code of the failed read.
    int Read(sqlite3* db);
    // A database nobody has written anything into yet.
    [[nodiscard]] bool IsNew() const;
    // Our store: our table alone, marked as ours, or unmarked (a dump loaded again, a copy made by
    // another tool keeps the table but not the header), never another program's mark.
    [[nodiscard]] bool IsOurs() const;
    // Why a database that is neither new nor ours is not ours, for the log.
    [[nodiscard]] std::string WhyForeign() const;
};

} // namespace eng
