#include "engine/platform/Prefs.h"

#include <sqlite3.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/FolderLock.h"
#include "engine/platform/StoreOwnership.h"

namespace eng::Prefs {

namespace {

// The store keeps SQLite's default rollback journal (DELETE mode): with synchronous=EXTRA every
// committed set survives a killed process and a power cut (FULL would leave the journal's removal,
// which is the commit, unsynced in its folder: a power cut right after it could bring the journal
// back and roll the set back), and no -wal/-shm files linger beside the data. Lock waits are short
// so a second copy of the game never freezes this one.
constexpr int kBusyTimeoutMs = 200;
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
// Copies of unreadable values: key_damaged, then key_damaged_2 ... up to this many.
constexpr int kCopySlots = 9;

// A BLOB is read as text only when it is valid UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        static constexpr std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// Decimal text of a 32-bit integer, with optional spaces around it and an optional sign.
std::optional<int> ParseInt(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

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
        for (sqlite3_stmt* s : {select, upsert, remove, copy, same})
            sqlite3_finalize(s);
        if (db) sqlite3_close_v2(db);
    }

    // A fresh connection to the file, checked for writing before any value is trusted to it.
    // Returns the SQLite code of the first failure (SQLITE_OK when usable) and fills message; a
    // database that is not ours sets foreign and is left as it was. With hold, the transaction that
    // marks the file stays open as a batch.
    int OpenFile(const std::string& filePath, std::string& message, bool& foreign, bool hold) {
        path = filePath;
        foreign = false;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, message);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (sqlite3_db_readonly(db, "main") == 1) {
            message = "opened read-only";
            return SQLITE_READONLY;
        }
        if ((rc = Exec("PRAGMA synchronous = EXTRA")) != SQLITE_OK) return Fail(rc, message);
#if defined(__EMSCRIPTEN__)
        // In the page the file lives in memory and the browser keeps whole copies of it, taken
        // between the page's tasks and so never inside a transaction: a journal file beside it
        // guards nothing there, and making, syncing and deleting one per transaction (and looking
        // for a left-over one before each) through the page's file system was most of the save
        // every move makes. The page's files are this tab's alone: the lock is kept for the run.
        if ((rc = Exec("PRAGMA journal_mode = MEMORY")) != SQLITE_OK) return Fail(rc, message);
        if ((rc = Exec("PRAGMA locking_mode = EXCLUSIVE")) != SQLITE_OK) return Fail(rc, message);
#endif
        // The lock is taken before the schema is read, so nobody changes it between the check and
        // our writes. Nothing is written until the file has shown itself new or ours.
        if ((rc = Exec("BEGIN IMMEDIATE")) != SQLITE_OK) return Fail(rc, message);
        StoreOwnership own;
        if ((rc = own.Read(db)) != SQLITE_OK) return Fail(rc, message);
        if (!own.IsNew() && !own.IsOurs()) {
            foreign = true;
            message = own.WhyForeign();
            Exec("ROLLBACK");
            return SQLITE_OK;
        }
        // Writing the header inside the transaction also proves the lock, the file and the journal
        // beside it all work; a store that fails here has not been handed any data yet.
        const std::string mark = "PRAGMA application_id = " + std::to_string(StoreOwnership::kApplicationId) +
                                 "; PRAGMA user_version = " + std::to_string(StoreOwnership::kUserVersion);
        if ((rc = Exec(mark.c_str())) != SQLITE_OK) return Fail(rc, message);
        if ((rc = Exec(kCreateTable)) != SQLITE_OK) return Fail(rc, message);
        if (!hold && (rc = Exec("COMMIT")) != SQLITE_OK) return Fail(rc, message);
        if ((rc = Prepare()) != SQLITE_OK) return Fail(rc, message);
        batching = hold;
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
            // Only our own values are worth a copy: another program's tables would take the place
            // of ours. A failed copy may leave part of a schema behind. Either way: a clean slate.
            StoreOwnership own;
            if (rc == SQLITE_OK && (own.Read(db) != SQLITE_OK || !(own.IsNew() || own.IsOurs()))) rc = SQLITE_NOTADB;
            if (copyResult) *copyResult = rc;
            if (rc != SQLITE_OK) {
                sqlite3_close_v2(db);
                db = nullptr;
                if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
                    return false;
            }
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

    int Exec(const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    }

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
    bool batching = false; // a batch's transaction is open on the file
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* copy = nullptr; // ?1 key, ?2 copy key: the value copied unless ?2 exists
    // ?1 key; ?3 another key, or ?2 a text: 1 when ?1 holds the same value, type and bytes.
    sqlite3_stmt* same = nullptr;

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
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(
                db, "INSERT OR IGNORE INTO prefs(key, value) SELECT ?2, value FROM prefs WHERE key = ?1", -1,
                SQLITE_PREPARE_PERSISTENT, &copy, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(
                db, "SELECT value IS coalesce((SELECT value FROM prefs WHERE key = ?3), ?2) FROM prefs WHERE key = ?1",
                -1, SQLITE_PREPARE_PERSISTENT, &same, nullptr);
        return rc;
    }

    int Fail(int rc, std::string& message) {
        message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (db && !sqlite3_get_autocommit(db)) Exec("ROLLBACK");
        return rc;
    }
};

std::unique_ptr<Store> instance;
// How this run keeps its values, and the file (or folder) a trouble is about.
Keeping keeping = Keeping::Memory;
std::string troubleFile;
// Held from Open to Close: no second game process plays on the same folder.
FolderLock folderLock;
// Open batches, and every write of the outermost one so far, to be made again on the in-memory copy
// when the batch cannot be committed.
int batchDepth = 0;
std::vector<std::function<void()>> batchWrites;

// A stored value as read: its SQL type and its bytes as text (SQLite's decimal text for numbers).
struct Stored {
    int type = SQLITE_NULL;
    std::string bytes;
    sqlite3_int64 integer = 0;
    double real = 0;
};

// A first start's store: there is no file yet, so there is nothing to read, and the batch the start
// opens with would hold the file's creation anyway. Until that batch ends its values live here, and
// the file is made and written in one go then: the first frame pays for none of SQLite's work.
struct Pending {
    std::string path;
    std::map<std::string, Stored, std::less<>> values;
};
std::optional<Pending> pending;

// This run cannot keep its values in path: the screens tell the player.
void NotKept(Keeping why, const std::string& path) {
    keeping = why;
    troubleFile = path;
    // The screens look at it in their frame step, which may have come before this: one more frame.
    Engine::Wake();
}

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
// this run reads back stays consistent, and never touch the file again this run. An open batch goes
// back whole in the file; the copy takes its writes again.
void FallBackAfterWrite(int rc, const std::string& what) {
    Store& store = *instance;
    Log::Error("store: writing " + what + " to " + store.path + " failed: the file " + Describe(rc) + " (" +
               sqlite3_errmsg(store.db) + "); this run continues on an in-memory copy and leaves the file as it was");
    NotKept(Keeping::NotKept, store.path);
    if (!sqlite3_get_autocommit(store.db)) store.Exec("ROLLBACK");
    store.batching = false;
    auto old = std::move(instance);
    if (UseMemory(old->db) != SQLITE_OK)
        Log::Error("store: the in-memory copy could not take the values read so far; it starts empty");
    for (auto& write : std::exchange(batchWrites, {}))
        write();
}

void Adopt(std::unique_ptr<Store> store, int rc, const std::string& message, bool foreign, const std::string& filePath);

// Makes a first start's file, inside the batch, and writes again what the run stored so far, in
// the order it was stored: into the file, or into memory when the file cannot be made.
void MakePendingFile() {
    const std::string filePath = std::move(pending->path);
    pending.reset();
    auto store = std::make_unique<Store>();
    std::string message;
    bool foreign = false;
    const int rc = store->OpenFile(filePath, message, foreign, true);
    Adopt(std::move(store), rc, message, foreign, filePath);
    for (auto& write : std::exchange(batchWrites, {}))
        write();
}

// Commits the outermost batch, if one is open on the file.
void CommitBatch() {
    batchDepth = 0;
    if (pending) MakePendingFile();
    if (instance && instance->batching) {
        instance->batching = false;
        const int rc = instance->Exec("COMMIT");
        if (rc != SQLITE_OK) FallBackAfterWrite(rc, "a batch of " + std::to_string(batchWrites.size()) + " values");
    }
    batchWrites.clear();
}

// Runs one write (set or delete) as its own transaction, or as part of the open batch; statement
// picks the store's statement and bindValue (holding its own copy of the value) binds anything
// after the key. On a first start's pending store, change makes the same write on its values.
template <typename Bind, typename Change>
void Write(sqlite3_stmt* Store::*statement, const std::string& key, Bind bindValue, Change change) {
    if (pending) {
        change(pending->values);
        batchWrites.emplace_back([statement, key, bindValue, change] { Write(statement, key, bindValue, change); });
        return;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        Store& store = Current();
        sqlite3_stmt* s = store.*statement;
        if (!s) return;
        store.BindKey(s, key);
        bindValue(s);
        const int rc = store.Write(s);
        if (rc == SQLITE_OK) {
            if (store.batching)
                batchWrites.emplace_back(
                    [statement, key, bindValue, change] { Write(statement, key, bindValue, change); });
            return;
        }
        if (store.path.empty()) {
            Log::Error("store: cannot write \"" + key + "\" (" + sqlite3_errmsg(store.db) + ")");
            return;
        }
        FallBackAfterWrite(rc, "\"" + key + "\"");
    }
}

std::optional<Stored> Fetch(const std::string& key) {
    if (pending) {
        const auto it = pending->values.find(key);
        if (it == pending->values.end()) return std::nullopt;
        return it->second;
    }
    Store& store = Current();
    if (!store.select) return std::nullopt;
    StatementUse use(store.select);
    store.BindKey(store.select, key);
    const int rc = sqlite3_step(store.select);
    if (rc == SQLITE_ROW) {
        Stored v;
        v.type = sqlite3_column_type(store.select, 0);
        v.integer = sqlite3_column_int64(store.select, 0);
        v.real = sqlite3_column_double(store.select, 0);
        // Blobs first as blobs: asking for text would convert them in place.
        const void* data =
            v.type == SQLITE_BLOB ? sqlite3_column_blob(store.select, 0) : sqlite3_column_text(store.select, 0);
        const int bytes = sqlite3_column_bytes(store.select, 0);
        if (data && bytes > 0) v.bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(bytes));
        return v;
    }
    if (rc != SQLITE_DONE)
        Log::Warn("store: cannot read \"" + key + "\" (" + sqlite3_errmsg(store.db) + "); using the default");
    return std::nullopt;
}

// True when key holds the same value as otherKey (when given) or as text.
bool Holds(const std::string& key, const std::string* otherKey, const std::string* text) {
    if (pending) {
        // As SQLite's IS on an untyped column: the same type and the same value.
        const auto& values = pending->values;
        const auto it = values.find(key);
        if (it == values.end()) return false;
        const auto other = otherKey ? values.find(*otherKey) : values.end();
        if (other != values.end())
            return it->second.type == other->second.type && it->second.bytes == other->second.bytes;
        return text && it->second.type == SQLITE_TEXT && it->second.bytes == *text;
    }
    Store& store = Current();
    if (!store.same) return false;
    StatementUse use(store.same);
    store.BindKey(store.same, key);
    if (text) sqlite3_bind_text64(store.same, 2, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
    if (otherKey) sqlite3_bind_text64(store.same, 3, otherKey->data(), otherKey->size(), SQLITE_STATIC, SQLITE_UTF8);
    return sqlite3_step(store.same) == SQLITE_ROW && sqlite3_column_int(store.same, 0) == 1;
}

// The first of copyKey, copyKey_2, ... that is free or already holds the value; empty when none.
template <typename Put>
std::string KeepIn(const std::string& copyKey, const std::string* sourceKey, const std::string* text, Put put) {
    for (int n = 1; n <= kCopySlots; ++n) {
        const std::string slot = n == 1 ? copyKey : copyKey + "_" + std::to_string(n);
        if (!Fetch(slot)) {
            put(slot);
            return slot;
        }
        if (Holds(slot, sourceKey, text)) return slot;
    }
    Log::Error("store: no room left to keep a copy under " + copyKey + "; " + std::to_string(kCopySlots) +
               " copies are kept already");
    return {};
}

const char* TypeName(int type) {
    switch (type) {
    case SQLITE_INTEGER: return "an INTEGER";
    case SQLITE_FLOAT: return "a REAL";
    case SQLITE_TEXT: return "a TEXT";
    case SQLITE_BLOB: return "a BLOB";
    default: return "a NULL";
    }
}

// A value that does not read as the type asked for is kept before anything can replace it.
void KeepUnreadable(const std::string& key, int type, const char* wanted) {
    const std::string kept = KeepCopy(key, key + "_damaged");
    Log::Warn("store: \"" + key + "\" holds " + TypeName(type) + " that is not " + wanted +
              (kept.empty() ? "; it could not be kept" : "; kept under " + kept) + ", using the default");
}

} // namespace

void Open(const std::string& dataDir, bool batch) {
    Close();
    // Counted for every kind of store, so the caller's EndBatch always matches.
    batchDepth = batch ? 1 : 0;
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
        NotKept(Keeping::NotKept, filePath);
        UseMemory(nullptr);
        return;
    }
    std::string lockError;
    const FolderLock::Result lock = folderLock.Take(dataDir, lockError);
    if (lock == FolderLock::Result::InUse) {
        Log::Warn("store: the data folder " + dataDir +
                  " is in use by another Tesk process; this run keeps nothing and leaves the folder untouched");
        NotKept(Keeping::FolderInUse, dataDir);
        UseMemory(nullptr);
        return;
    }
    // A folder that cannot be locked (a file system without locks) is still better played on than not.
    if (lock == FolderLock::Result::Unavailable)
        Log::Warn("store: cannot lock the data folder " + dataDir + " (" + lockError + "); playing on without");
    // A first start (no file, no journal of one) inside a batch: the file is made when the batch ends.
    std::error_code fileError, journalError;
    if (batch && !std::filesystem::exists(filePath, fileError) && !fileError &&
        !std::filesystem::exists(filePath + "-journal", journalError) && !journalError) {
        pending.emplace();
        pending->path = filePath;
        keeping = Keeping::File;
        return;
    }
    auto store = std::make_unique<Store>();
    std::string message;
    bool foreign = false;
    const int rc = store->OpenFile(filePath, message, foreign, batch);
    Adopt(std::move(store), rc, message, foreign, filePath);
}

namespace {

// Takes a store just opened on filePath (rc, message and foreign as its OpenFile left them) as this
// run's store, or goes on in memory, with the reason logged, when the file cannot be used.
void Adopt(std::unique_ptr<Store> store, int rc, const std::string& message, bool foreign,
           const std::string& filePath) {
    if (foreign) {
        store.reset();
        NotKept(Keeping::NotKept, filePath);
        UseMemory(nullptr);
        Log::Warn("store: " + filePath + " is not this game's store (" + message +
                  "); this run keeps its data in memory, starting empty, and leaves the file untouched");
        return;
    }
    if (rc != SQLITE_OK) {
        store.reset();
        NotKept(Keeping::NotKept, filePath);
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
    keeping = Keeping::File;
    instance = std::move(store);
}

} // namespace

bool OpenCopy(const std::string& dataDir, std::string& error) {
    Close();
    const std::string filePath = (std::filesystem::path(dataDir) / kFileName).string();
    sqlite3* reader = nullptr;
    int rc = sqlite3_open_v2(filePath.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr);
    int copied = SQLITE_ERROR;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(reader, kBusyTimeoutMs);
        copied = UseMemory(reader);
    }
    if (copied != SQLITE_OK)
        error = filePath + (copied == SQLITE_NOTADB ? " is not this game's store" : " cannot be read") + " (" +
                (reader ? sqlite3_errmsg(reader) : sqlite3_errstr(rc)) + ")";
    sqlite3_close_v2(reader);
    if (copied != SQLITE_OK) UseMemory(nullptr);
    return copied == SQLITE_OK;
}

void BeginBatch() {
    if (batchDepth++ > 0 || !instance || instance->path.empty()) return;
    if (instance->Exec("BEGIN IMMEDIATE") == SQLITE_OK)
        instance->batching = true;
    else
        Log::Warn("store: cannot start a batch (" + std::string(sqlite3_errmsg(instance->db)) +
                  "); its values are committed one by one");
}

void EndBatch() {
    if (batchDepth > 0 && --batchDepth == 0) CommitBatch();
}

void Close() {
    CommitBatch();
    instance.reset();
    folderLock.Release();
    keeping = Keeping::Memory;
    troubleFile.clear();
}

Keeping Kept() {
    return keeping;
}

const std::string& TroubleFile() {
    return troubleFile;
}

bool IsPersistent() {
    return pending || (instance && !instance->path.empty());
}

bool HasKey(const std::string& key) {
    return Fetch(key).has_value();
}

int GetInt(const std::string& key, int defaultValue) {
    const std::optional<Stored> v = Fetch(key);
    if (!v) return defaultValue;
    std::optional<int> result;
    if (v->type == SQLITE_INTEGER) {
        if (v->integer >= INT_MIN && v->integer <= INT_MAX) result = static_cast<int>(v->integer);
    } else if (v->type == SQLITE_FLOAT) {
        if (std::isfinite(v->real) && std::trunc(v->real) == v->real && v->real >= INT_MIN && v->real <= INT_MAX)
            result = static_cast<int>(v->real);
    } else if (v->type == SQLITE_TEXT || (v->type == SQLITE_BLOB && IsUtf8(v->bytes))) {
        result = ParseInt(v->bytes);
    }
    if (result) return *result;
    KeepUnreadable(key, v->type, "a 32-bit integer");
    return defaultValue;
}

std::string GetString(const std::string& key, const std::string& defaultValue) {
    std::optional<Stored> v = Fetch(key);
    if (!v) return defaultValue;
    if (v->type != SQLITE_BLOB || IsUtf8(v->bytes)) return std::move(v->bytes);
    KeepUnreadable(key, v->type, "UTF-8 text");
    return defaultValue;
}

void SetInt(const std::string& key, int value) {
    Write(
        &Store::upsert, key, [value](sqlite3_stmt* s) { sqlite3_bind_int64(s, 2, value); },
        [key, value](auto& values) {
            values[key] = Stored{SQLITE_INTEGER, std::to_string(value), value, static_cast<double>(value)};
        });
}

void SetString(const std::string& key, const std::string& value) {
    Write(
        &Store::upsert, key,
        [value](sqlite3_stmt* s) { sqlite3_bind_text64(s, 2, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8); },
        [key, value](auto& values) {
            values[key] = Stored{SQLITE_TEXT, value, 0, 0};
        });
}

void DeleteKey(const std::string& key) {
    Write(
        &Store::remove, key, [](sqlite3_stmt*) {}, [key](auto& values) { values.erase(key); });
}

std::string KeepCopy(const std::string& key, const std::string& copyKey) {
    if (!Fetch(key)) return {};
    return KeepIn(copyKey, &key, nullptr, [&key](const std::string& slot) {
        Write(
            &Store::copy, key,
            [slot](sqlite3_stmt* s) {
                sqlite3_bind_text64(s, 2, slot.data(), slot.size(), SQLITE_STATIC, SQLITE_UTF8);
            },
            [key, slot](auto& values) {
                const auto it = values.find(key);
                if (it != values.end()) values.try_emplace(slot, it->second);
            });
    });
}

std::string KeepText(const std::string& copyKey, const std::string& text) {
    return KeepIn(copyKey, nullptr, &text, [&text](const std::string& slot) { SetString(slot, text); });
}

} // namespace eng::Prefs
