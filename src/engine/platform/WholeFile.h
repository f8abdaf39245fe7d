#pragma once
// Files written whole or not at all, for everything the game writes at a path it is given.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Writes `path` whole or not at all: fill() writes a temporary file beside it, which then takes
// its place. A target that is there and is not a regular file (a FIFO, a device, a folder) is
// refused before anything is opened. False with the reason in `why`.
bool WriteWhole(const std::string& path, const std::function<bool(const std::string&)>& fill, std::string& why);

// WriteWhole with `text` as the file's bytes.
bool WriteWholeText(const std::string& path, std::string_view text, std::string& why);

// Writes `text` as the bytes of `path`, created or emptied first; false when any of it could not be written.
bool WriteAllText(const std::string& path, std::string_view text);

// The bytes of `path`, or nothing when it cannot be opened or read.
std::optional<std::string> ReadAllText(const std::string& path);

// The next line of `text` from `at` (without its newline), as std::getline reads it; false at the end.
bool NextLine(std::string_view text, std::size_t& at, std::string& line);

} // namespace eng
