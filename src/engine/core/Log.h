#pragma once
// One line per event on stderr, with a level: "tesk: [warn] store: ...".

#include <string_view>

namespace eng::Log {

enum class Level { Debug, Info, Warn, Error };

// Writes one line "tesk: [level] message" unless the level is below the threshold.
void Write(Level level, std::string_view message);
inline void Debug(std::string_view m) {
    Write(Level::Debug, m);
}
inline void Info(std::string_view m) {
    Write(Level::Info, m);
}
inline void Warn(std::string_view m) {
    Write(Level::Warn, m);
}
inline void Error(std::string_view m) {
    Write(Level::Error, m);
}
// Lines below this level are dropped (Info by default; TESK_LOG=debug shows everything).
void SetLevel(Level level);

} // namespace eng::Log
