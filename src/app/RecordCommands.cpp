#include "app/RecordCommands.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/WholeFile.h"
#include "rules/BoardType.h"
#include "rules/GameReplay.h"
#include "static/GameRecords.h"

namespace {

constexpr int kBadInput = 2;

int Fail(const std::string& message) {
    std::fprintf(stderr, "tesk: %s\n", message.c_str());
    return kBadInput;
}

// The folder the game keeps its store in, as the game itself would choose it.
std::string StoreFolder(const std::string& dataDir) {
    if (dataDir == "-" || dataDir == ":memory:") return {};
    return dataDir.empty() ? eng::Platform::PrepareUserDataFolder() : dataDir;
}

// Opens the store of dataDir when there is one; an export never creates a store where none was.
bool OpenStore(const std::string& dataDir) {
    const std::string folder = StoreFolder(dataDir);
    std::error_code ec;
    if (folder.empty() || !std::filesystem::exists(std::filesystem::path(folder) / "prefs.sqlite3", ec)) return false;
    eng::Prefs::Open(folder);
    return true;
}

// Writes text to file whole or not at all (see eng::WriteWhole).
bool WriteFile(const std::string& file, const std::string& text, std::string& error) {
    return eng::WriteWhole(
        file,
        [&text](const std::string& temp) {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << text;
            out.flush();
            return static_cast<bool>(out);
        },
        error);
}

} // namespace

int ReplayGameFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail("cannot read the game record " + file);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto game = GameRecord::FromJson(text.str(), error);
    if (!game) return Fail(file + ": " + error);
    const GameReplay::Result r = GameReplay::Verify(*game);
    if (!r.ok) return Fail(file + ": the game does not replay: " + r.error);
    std::printf("replayed a %s game of %d moves: final score %d, largest tile %d%s\n",
                std::string(BoardType::FromIndexOr4x4(game->type).Name()).c_str(), r.moves, r.grid.score,
                r.grid.Largest(), r.fromSavedBoard ? " (from a saved board)" : "");
    return 0;
}

int ExportStats(const std::string& dataDir, const std::string& file) {
    const bool store = OpenStore(dataDir);
    const std::vector<GameRecord> games = store ? GameRecords::All() : std::vector<GameRecord>{};
    if (store) eng::Prefs::Close();
    std::string error;
    if (!WriteFile(file, GameRecords::Csv(games), error)) return Fail(error);
    std::printf("wrote %zu recorded game%s to %s\n", games.size(), games.size() == 1 ? "" : "s", file.c_str());
    return 0;
}

int ExportGame(const std::string& dataDir, std::int64_t id, const std::string& file) {
    const bool store = OpenStore(dataDir);
    const std::vector<GameRecord> games = store ? GameRecords::All() : std::vector<GameRecord>{};
    if (store) eng::Prefs::Close();
    const GameRecord* game = nullptr;
    for (const GameRecord& g : games)
        if (g.id == id) game = &g;
    if (!game) {
        if (games.empty()) return Fail("no game is recorded yet, so there is no game " + std::to_string(id));
        return Fail("there is no recorded game " + std::to_string(id) + " (the games are numbered " +
                    std::to_string(games.front().id) + " to " + std::to_string(games.back().id) + ")");
    }
    if (!game->hasMoves)
        return Fail("game " + std::to_string(id) +
                    " keeps no moves to replay: only the ten best games of each board and the last " +
                    std::to_string(GameRecords::keptLast) + " games keep them");
    std::string error;
    if (!WriteFile(file, game->ToJson() + "\n", error)) return Fail(error);
    std::printf("wrote game %lld (%s, score %d) to %s\n", static_cast<long long>(id),
                std::string(BoardType::FromIndexOr4x4(game->type).Name()).c_str(), game->score, file.c_str());
    return 0;
}
