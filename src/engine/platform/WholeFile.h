#pragma once
// Files written whole or not at all, for everything the game writes at a path it is given.

#include <functional>
#include <string>

namespace eng {

// Writes `path` whole or not at all: fill() writes a temporary file beside it, which then takes
// its place. A target that is there and is not a regular file (a FIFO, a device, a folder) is
// refused before anything is opened. False with the reason in `why`.
bool WriteWhole(const std::string& path, const std::function<bool(const std::string&)>& fill, std::string& why);

} // namespace eng
