#pragma once
// The persistent key-value store: integers and texts under text keys, in prefs.sqlite3 in the
// data folder. Every set and delete is its own durable transaction, except inside a batch, whose
// sets and deletes are committed together in one durable transaction when it ends. The file carries our
// application id; a file that is not ours (another program's database, another table shape) or
// that cannot be used (not a database, locked, read-only) is left untouched and the run goes on
// with an in-memory store.

#include <cstdint>
#include <string>

namespace eng::Prefs {

// The store's file in the data folder; SQLite keeps its journal beside it under the same name.
inline constexpr const char* kFileName = "prefs.sqlite3";

// Opens (or creates) the store in dataDir; an empty dataDir means in memory. With batch, the store
// opens inside a batch (as BeginBatch), which then holds a new file's creation too.
void Open(const std::string& dataDir, bool batch = false);
// Reads the store of dataDir into an in-memory copy, leaving the file, its journal and the
// folder untouched (for the commands that only read the records); the copy takes what is set
// later. False, with the reason in error, when there is no store or it is not ours; the copy is
// then empty.
bool OpenCopy(const std::string& dataDir, std::string& error);
// Closes the store (everything set is on disk, an open batch committed first) and lets the data
// folder go.
void Close();

// Starts a batch: the sets and deletes up to the matching EndBatch are one transaction, read back
// at once by this run and committed durably by EndBatch. A kill before that loses the batch whole
// and nothing committed before it. Batches nest (the outermost one commits); on an in-memory store
// they change nothing.
void BeginBatch();
// Ends a batch, committing it when it is the outermost one. A commit that fails leaves the file as
// it was before the batch and goes on in memory with every value of the batch, as a failed set does.
void EndBatch();

// How this run keeps its values.
enum class Keeping {
    Memory,      // in memory by choice (no data folder)
    File,        // in the store's file
    NotKept,     // the file cannot be used (not ours, not a database, not writable, a write failed)
    FolderInUse, // another game process holds the data folder; nothing of it is touched
};
[[nodiscard]] Keeping Kept();
// The store's file (for FolderInUse: the folder) that Kept() is about; empty when it is fine.
[[nodiscard]] const std::string& TroubleFile();
// True while values go to the file; false for an in-memory store or after a fallback.
[[nodiscard]] bool IsPersistent();

// True when the key holds a value of either type.
[[nodiscard]] bool HasKey(const std::string& key);
// The value as an integer: an INTEGER within 32 bits, or a REAL, text or BLOB that reads as one.
// Anything else is kept as it is under key + "_damaged" and the default is returned; so is a
// missing key.
[[nodiscard]] int GetInt(const std::string& key, int defaultValue = 0);
// The value as a text: a TEXT as stored, an INTEGER or REAL as its decimal text, a BLOB holding
// valid UTF-8 as that text. A BLOB that is not text is kept byte for byte under key + "_damaged"
// and the default is returned; so is a missing key.
[[nodiscard]] std::string GetString(const std::string& key, const std::string& defaultValue = {});
// Stores an integer (as INTEGER), replacing any value of the key, in one durable transaction.
void SetInt(const std::string& key, int value);
// Stores a text (as TEXT), replacing any value of the key, in one durable transaction.
void SetString(const std::string& key, const std::string& value);
// Removes the key, if present, in one durable transaction.
void DeleteKey(const std::string& key);

// Keeps a copy of key's value, its SQL type and bytes unchanged, under copyKey, or under copyKey_2,
// copyKey_3, ... when copyKey already holds something else. Returns the key the copy is under
// (the one that already held the same value, if any); empty when the key is missing or every
// slot is taken.
std::string KeepCopy(const std::string& key, const std::string& copyKey);
// The same for a text that is not stored under a key of its own.
std::string KeepText(const std::string& copyKey, const std::string& text);

} // namespace eng::Prefs
