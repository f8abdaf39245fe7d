/*
 * Judges from an SQLite file's two header numbers and its schema whether it is empty, our store or
 * another program's. Read gathers these with queries that write nothing; the other methods only
 * weigh the gathered fields, so call them after Read has returned SQLITE_OK.
 */
#include "engine/platform/StoreOwnership.h"

#include <sqlite3.h>

#include <string_view>

namespace eng {

int StoreOwnership::Read(sqlite3* db) {
    const auto one = [db](const char* sql, auto&& row) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        // Resetting rc after a row keeps the loop stepping; it ends on SQLITE_DONE or an error.
        while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
            row(s);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    int rc = one("PRAGMA application_id", [&](sqlite3_stmt* s) { applicationId = sqlite3_column_int(s, 0); });
    if (rc == SQLITE_OK)
        rc = one("PRAGMA user_version", [&](sqlite3_stmt* s) { userVersion = sqlite3_column_int(s, 0); });
    if (rc == SQLITE_OK)
        rc = one("SELECT name, sql FROM sqlite_schema", [&](sqlite3_stmt* s) {
            // Indexes, views and triggers count too: prefs plus one index gives 2, which IsOurs
            // refuses.
            ++entries;
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (!name || std::string_view(name) != "prefs") return;
            hasTable = true;
            const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            tableSql = sql ? sql : "";
        });
    return rc;
}

bool StoreOwnership::IsNew() const {
    return entries == 0 && userVersion == 0 && (applicationId == 0 || applicationId == kApplicationId);
}

bool StoreOwnership::IsOurs() const {
    const bool marked = applicationId == kApplicationId;
    const bool firstVersions = applicationId == 0 && userVersion == kUserVersion;
    const bool unmarked = applicationId == 0 && userVersion == 0;
    // The SQL text must match exactly, so even different spacing in kTableSql would disown
    // existing files.
    return (marked || firstVersions || unmarked) && entries == 1 && tableSql == kTableSql;
}

std::string StoreOwnership::WhyForeign() const {
    if (applicationId != 0 && applicationId != kApplicationId)
        return "application id " + std::to_string(applicationId) + " of another program";
    if (!hasTable) return std::to_string(entries) + " schema entries of another program";
    if (tableSql != kTableSql) return "a prefs table of another shape";
    if (entries > 1) return "other tables beside ours (" + std::to_string(entries - 1) + " other schema entries)";
    // Reached for a file IsOurs refused only when the id is 0 and user_version is neither 0 nor
    // kUserVersion.
    return "user_version " + std::to_string(userVersion) + ", which this version of the game does not write";
}

} // namespace eng
