#pragma once
// The persistent key-value store: integers and texts under text keys, in prefs.sqlite3 in the
// data folder. Every set and delete is its own durable transaction. When the file cannot be used
// (not a database, locked, read-only) the run goes on with an in-memory store and the file is
// left untouched.

#include <cstdint>
#include <string>

namespace eng::Prefs {

// The store's file in the data folder; SQLite keeps its journal beside it under the same name.
inline constexpr const char* kFileName = "prefs.sqlite3";

// Opens (or creates) the store in dataDir; an empty dataDir means in memory.
void Open(const std::string& dataDir);
// Closes the store (everything set is already on disk).
void Close();
// True while values go to the file; false for an in-memory store or after a fallback.
[[nodiscard]] bool IsPersistent();

// True when the key holds a value of either type.
[[nodiscard]] bool HasKey(const std::string& key);
// The reader's default is returned when the key is missing or holds the other type.
[[nodiscard]] int GetInt(const std::string& key, int defaultValue = 0);
[[nodiscard]] std::string GetString(const std::string& key, const std::string& defaultValue = {});
// Stores an integer (as INTEGER), replacing any value of the key, in one durable transaction.
void SetInt(const std::string& key, int value);
// Stores a text (as TEXT), replacing any value of the key, in one durable transaction.
void SetString(const std::string& key, const std::string& value);
// Removes the key, if present, in one durable transaction.
void DeleteKey(const std::string& key);

} // namespace eng::Prefs
