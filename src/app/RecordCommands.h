#pragma once
// The commands of `tesk` that work on the recorded games without starting the game: replaying an
// exported game, exporting the statistics as CSV and exporting one game for replay. Each prints
// what it did and returns the process's exit code (0 done, 2 bad input).

#include <cstdint>
#include <string>

// Replays the game in file through the move rules and prints its final score and largest tile.
int ReplayGameFile(const std::string& file);
// Writes every game recorded in the store of dataDir to file as CSV.
int ExportStats(const std::string& dataDir, const std::string& file);
// Writes recorded game number id of the store of dataDir to file, for --replay.
int ExportGame(const std::string& dataDir, std::int64_t id, const std::string& file);
