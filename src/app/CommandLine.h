#pragma once
// The command line of `tesk`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

struct CommandLine {
    eng::EngineConfig config;
    bool showHelp = false;
    bool showVersion = false;
    // Work on the recorded games instead of playing (at most one of the three).
    std::string replayPath;      // --replay FILE
    std::string exportStatsPath; // --export-stats FILE.csv
    std::int64_t exportGameId = 0;
    std::string exportGamePath; // --export-game N FILE
    // --autoplay N: N games played by the hint's search (0: no autoplay); --type, --rules with it.
    int autoplayGames = 0;
    int autoplayType = 0;
    bool autoplayRules = false;
    // --server URL: the online leaderboard for this run (TESK_SERVER when not given).
    std::string server;
};

// Parses argv; on a bad flag or value returns nullopt with the reason in `error`.
[[nodiscard]] std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
// Checks the files the command line names before anything is opened: --data-dir, when it
// exists, must be a folder. False with the reason in `error`.
[[nodiscard]] bool CheckPaths(const CommandLine& cl, std::string& error);
// The usage text printed by --help and after a command-line error.
[[nodiscard]] const char* UsageText();
