#include "engine/platform/Prefs.h"

#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/core/Log.h"

namespace eng::Prefs {

namespace {

// The store keeps SQLite's default rollback journal (DELETE mode): with synchronous=FULL every
// committed set survives a killed process and a power cut, and no -wal/-shm files linger beside
// the data. Lock waits are short so a second copy of the game never freezes this one.
constexpr int kBusyTimeoutMs = 200;
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

// Why a file could not be used, in words a player or maintainer can act on.
const char* Describe(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return "is not a usable database";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "is locked by another process";
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return "cannot be written";
    case SQLITE_FULL: return "cannot be written (disk full)";
    default: return "cannot be used";
    }
}

// Resets a statement (and drops its bindings) when the scope that used it ends.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* s) : stmt_(s) {}
    ~StatementUse() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* stmt_;
};

// One connection with its prepared statements.
class Store {
public:
    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store() {
        for (sqlite3_stmt* s : {select, upsert, remove})
            sqlite3_finalize(s);
        if (db) sqlite3_close_v2(db);
    }

    // A fresh connection to the file, checked for writing before any value is trusted to it.
    // Returns the SQLite code of the first failure (SQLITE_OK when usable) and fills message.
    int OpenFile(const std::string& filePath, std::string& message) {
        path = filePath;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, message);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (sqlite3_db_readonly(db, "main") == 1) {
            message = "opened read-only";
            return SQLITE_READONLY;
        }
        if ((rc = Exec("PRAGMA synchronous = FULL")) != SQLITE_OK) return Fail(rc, message);
        // Writing the header inside an immediate transaction proves the lock, the file and the
        // journal beside it all work; a store that fails here has not been handed any data yet.
        if ((rc = Exec("BEGIN IMMEDIATE")) != SQLITE_OK) return Fail(rc, message);
        int version = 0;
        if ((rc = ReadUserVersion(version)) != SQLITE_OK) return Fail(rc, message);
        const std::string touch = "PRAGMA user_version = " + std::to_string(version == 0 ? 1 : version);
        if ((rc = Exec(touch.c_str())) != SQLITE_OK) return Fail(rc, message);
        if ((rc = Exec(kCreateTable)) != SQLITE_OK) return Fail(rc, message);
        if ((rc = Exec("COMMIT")) != SQLITE_OK) return Fail(rc, message);
        if ((rc = Prepare()) != SQLITE_OK) return Fail(rc, message);
        return SQLITE_OK;
    }

    // An in-memory store; with source, it starts as a copy of that connection's contents. The copy's
    // outcome goes to copyResult (SQLITE_OK when copied) for the caller's one log line.
    bool OpenMemory(sqlite3* source, int* copyResult = nullptr) {
        path.clear();
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            return false;
        if (source) {
            sqlite3_backup* b = sqlite3_backup_init(db, "main", source, "main");
            int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
            sqlite3_backup_finish(b);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
            if (copyResult) *copyResult = rc;
            // A failed copy may leave part of a foreign schema behind: start from a clean slate.
            if (rc != SQLITE_OK) Exec("DROP TABLE IF EXISTS prefs");
        }
        return Exec(kCreateTable) == SQLITE_OK && Prepare() == SQLITE_OK;
    }

    [[nodiscard]] int Count() {
        sqlite3_stmt* s = nullptr;
        int n = 0;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        return n;
    }

    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // Runs a write statement whose parameters are bound; returns the SQLite code.
    int Write(sqlite3_stmt* s) {
        StatementUse use(s);
        const int rc = sqlite3_step(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    void BindKey(sqlite3_stmt* s, const std::string& key) {
        sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    }

    std::string path; // empty: in memory
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;

private:
    int Prepare() {
        int rc = sqlite3_prepare_v3(db, "SELECT value FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                                    &select, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(db,
                                    "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                    -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(db, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &remove,
                                    nullptr);
        return rc;
    }

    int ReadUserVersion(int& version) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) {
                version = sqlite3_column_int(s, 0);
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(s);
        return rc;
    }

    int Fail(int rc, std::string& message) {
        message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (db && !sqlite3_get_autocommit(db)) Exec("ROLLBACK");
        return rc;
    }
};

std::unique_ptr<Store> instance;

// Switches to an in-memory store, copied from source when given; returns the copy's SQLite code.
int UseMemory(sqlite3* source) {
    auto memory = std::make_unique<Store>();
    int copied = source ? SQLITE_ERROR : SQLITE_OK;
    if (!memory->OpenMemory(source, &copied)) Log::Error("store: cannot open an in-memory store; values are not kept");
    instance = std::move(memory);
    return copied;
}

// A file that can be read but not written (read-only folder or medium, a lock that lets readers
// in) still holds the player's progress: this run starts from a copy of it. Returns the number of
// values copied, or -1 when the file could not be read either.
int UseMemoryCopyOf(const std::string& filePath) {
    sqlite3* reader = nullptr;
    int copied = SQLITE_ERROR;
    if (sqlite3_open_v2(filePath.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(reader, kBusyTimeoutMs);
        copied = UseMemory(reader);
    } else {
        UseMemory(nullptr);
    }
    sqlite3_close_v2(reader);
    return copied == SQLITE_OK ? instance->Count() : -1;
}

Store& Current() {
    if (!instance) UseMemory(nullptr);
    return *instance;
}

// A write to the file failed in the middle of a run: go on with an in-memory copy so that what
// this run reads back stays consistent, and never touch the file again this run.
void FallBackAfterWrite(int rc, const std::string& key) {
    Store& store = *instance;
    Log::Error("store: writing \"" + key + "\" to " + store.path + " failed: the file " + Describe(rc) + " (" +
               sqlite3_errmsg(store.db) + "); this run continues on an in-memory copy and leaves the file as it was");
    auto old = std::move(instance);
    if (UseMemory(old->db) != SQLITE_OK)
        Log::Error("store: the in-memory copy could not take the values read so far; it starts empty");
}

// Runs one write (set or delete) as its own transaction; statement picks the store's statement
// and bindValue binds anything after the key.
template <typename Bind> void Write(sqlite3_stmt* Store::*statement, const std::string& key, Bind bindValue) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        Store& store = Current();
        sqlite3_stmt* s = store.*statement;
        if (!s) return;
        store.BindKey(s, key);
        bindValue(s);
        const int rc = store.Write(s);
        if (rc == SQLITE_OK) return;
        if (store.path.empty()) {
            Log::Error("store: cannot write \"" + key + "\" (" + sqlite3_errmsg(store.db) + ")");
            return;
        }
        FallBackAfterWrite(rc, key);
    }
}

// Calls read(statement) with the value's row when the key is there; false when it is not.
template <typename Read> bool Find(const std::string& key, Read read) {
    Store& store = Current();
    if (!store.select) return false;
    StatementUse use(store.select);
    store.BindKey(store.select, key);
    const int rc = sqlite3_step(store.select);
    if (rc == SQLITE_ROW) {
        read(store.select);
        return true;
    }
    if (rc != SQLITE_DONE)
        Log::Warn("store: cannot read \"" + key + "\" (" + sqlite3_errmsg(store.db) + "); using the default");
    return false;
}

} // namespace

void Open(const std::string& dataDir) {
    Close();
    if (dataDir.empty() || dataDir == ":memory:" || dataDir == "-") {
        UseMemory(nullptr);
        return;
    }
    const std::filesystem::path folder(dataDir);
    const std::string filePath = (folder / kFileName).string();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        Log::Warn("store: cannot create the folder " + dataDir + " (" + ec.message() +
                  "); this run keeps its data in memory");
        UseMemory(nullptr);
        return;
    }
    auto store = std::make_unique<Store>();
    std::string message;
    const int rc = store->OpenFile(filePath, message);
    if (rc != SQLITE_OK) {
        store.reset();
        // A file that is not a database holds nothing we could read; anything else may still be
        // readable (read-only, locked by a writer that lets readers in).
        const int primary = rc & 0xff;
        int copied = -1;
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
            UseMemory(nullptr);
        else
            copied = UseMemoryCopyOf(filePath);
        const std::string start =
            copied >= 0 ? "starting from the " + std::to_string(copied) + " values it holds" : "starting empty";
        Log::Warn("store: " + filePath + " " + Describe(rc) + " (" + message +
                  "); this run keeps its data in memory, " + start + ", and leaves the file untouched");
        return;
    }
    instance = std::move(store);
}

void Close() {
    instance.reset();
}

bool IsPersistent() {
    return instance && !instance->path.empty();
}

bool HasKey(const std::string& key) {
    return Find(key, [](sqlite3_stmt*) {});
}

int GetInt(const std::string& key, int defaultValue) {
    int result = defaultValue;
    Find(key, [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) return;
        const sqlite3_int64 v = sqlite3_column_int64(s, 0);
        if (v >= INT_MIN && v <= INT_MAX) result = static_cast<int>(v);
    });
    return result;
}

std::string GetString(const std::string& key, const std::string& defaultValue) {
    std::string result = defaultValue;
    Find(key, [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) return;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const int bytes = sqlite3_column_bytes(s, 0);
        result = text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
    });
    return result;
}

void SetInt(const std::string& key, int value) {
    Write(&Store::upsert, key, [value](sqlite3_stmt* s) { sqlite3_bind_int64(s, 2, value); });
}

void SetString(const std::string& key, const std::string& value) {
    Write(&Store::upsert, key, [&value](sqlite3_stmt* s) {
        sqlite3_bind_text64(s, 2, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
    });
}

void DeleteKey(const std::string& key) {
    Write(&Store::remove, key, [](sqlite3_stmt*) {});
}

} // namespace eng::Prefs
