#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace eng::Log {
namespace {

// TESK_LOG=debug|info|warn|error picks the first level shown; Info otherwise.
Level LevelFromEnvironment() {
    const char* env = std::getenv("TESK_LOG");
    if (!env) return Level::Info;
    const std::string v = env;
    if (v == "debug") return Level::Debug;
    if (v == "warn") return Level::Warn;
    if (v == "error") return Level::Error;
    return Level::Info;
}

Level& Threshold() {
    static Level level = LevelFromEnvironment();
    return level;
}

const char* LevelName(Level level) {
    switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warn: return "warn";
    case Level::Error: return "error";
    }
    return "info";
}

} // namespace

void Write(Level level, std::string_view message) {
    if (level < Threshold()) return;
    // One fprintf per line so lines from different threads (audio callbacks) do not interleave.
    std::fprintf(stderr, "tesk: [%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

void SetLevel(Level level) {
    Threshold() = level;
}

} // namespace eng::Log
