#include "app/RecordCommands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/KeptFiles.h"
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

// The recorded games of the store in folder, read from a copy: an export never creates a store where none
// was, never writes to one (not even its header) and shares the folder with a game playing on it.
std::vector<GameRecord> ReadGames(const std::string& folder) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::exists(std::filesystem::path(folder) / eng::Prefs::kFileName, ec))
        return {};
    std::string error;
    if (!eng::Prefs::OpenCopy(folder, error)) std::fprintf(stderr, "tesk: %s; no games read from it\n", error.c_str());
    std::vector<GameRecord> games = GameRecords::All();
    eng::Prefs::Close();
    return games;
}

// Before anything is read: the export must not replace a file the game keeps.
bool TargetIsKept(const std::string& folder, const std::string& file, std::string& why) {
    return KeptFiles(folder).Covers(file, why);
}

// Every move adds a tile of 2 or 4 to the board and a merge keeps the sum of the tiles, so after m
// moves the tiles hold at least 2m. A tile of value 2^k whose parts came in as 2s and 4s has been
// through at least k - 2 merges for each part, each scoring the merged value: it has scored at least
// 2^k (k - 2). Spread over the 64 squares of the largest board, that is 2m (log2(2m / 64) - 2) points
// at the least, which no score (a 32-bit number) can exceed: games are shorter than this many moves.
constexpr std::int64_t MaxMoves() {
    constexpr std::int64_t maxScore = 2147483647;
    std::int64_t most = 0;
    // Over the moves m in [2^k, 2^(k+1)), floor(log2 m) = k: using it for log2 m only loosens the bound.
    for (int k = 0; k < 62; ++k) {
        const std::int64_t low = std::int64_t{1} << k;
        const std::int64_t high = (low << 1) - 1;
        const std::int64_t fits = k > 7 ? std::min(high, maxScore / (2 * (k - 7))) : high;
        if (fits < low) break;
        most = fits;
    }
    return most;
}
static_assert(MaxMoves() == 59652323);

// The size no record file can pass: two log characters a move, the first tiles of the largest board
// and the record's few other fields, with room to spare for spacing.
constexpr std::int64_t kMaxRecordBytes = 2 * MaxMoves() + 64 * 1024;

// Writes text to file whole or not at all (see eng::WriteWhole).
bool WriteFile(const std::string& file, const std::string& text, std::string& error) {
    return eng::WriteWholeText(file, text, error);
}

// Reads a record file whole: only a regular file (a FIFO with no writer would wait for ever, a device
// such as /dev/zero never ends) and only up to the size a record can have. Opened without waiting,
// then checked on what was opened, so nothing swapped in between is read.
bool ReadRecordFile(const std::string& file, std::string& text, std::string& error) {
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = "cannot read the game record " + file + " (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (!ok)
        error = "cannot read the game record " + file + " (" + std::strerror(errno) + ")";
    else if (S_ISDIR(st.st_mode))
        error = file + " is a folder, not a game record";
    else if (!S_ISREG(st.st_mode))
        error = file + " is not a regular file (a FIFO, a device or a socket), so not a game record";
    else if (st.st_size > kMaxRecordBytes)
        error = file + " is " + std::to_string(st.st_size) + " bytes: longer than any game record can be (" +
                std::to_string(kMaxRecordBytes) + ")";
    ok = ok && error.empty();
    if (ok) {
        text.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        // A file that grows while it is read is cut at its size when opened.
        while (got < text.size()) {
            const ssize_t n = read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        text.resize(got);
    }
    close(fd);
    return ok;
}

} // namespace

int ReplayGameFile(const std::string& file) {
    std::string text;
    std::string error;
    if (!ReadRecordFile(file, text, error)) return Fail(error);
    const auto game = GameRecord::FromJson(text, error);
    if (!game) return Fail(file + ": " + error);
    const GameReplay::Result r = GameReplay::Verify(*game);
    if (!r.ok) return Fail(file + ": the game does not replay: " + r.error);
    std::printf("replayed a %s game of %d moves: final score %d, largest tile %d%s\n",
                std::string(BoardType::FromIndexOr4x4(game->type).Name()).c_str(), r.moves, r.grid.score,
                r.grid.Largest(), r.fromSavedBoard ? " (from a saved board)" : "");
    return 0;
}

int ExportStats(const std::string& dataDir, const std::string& file) {
    const std::string folder = StoreFolder(dataDir);
    std::string error;
    if (TargetIsKept(folder, file, error)) return Fail(error);
    const std::vector<GameRecord> games = ReadGames(folder);
    if (!WriteFile(file, GameRecords::Csv(games), error)) return Fail(error);
    std::printf("wrote %zu recorded game%s to %s\n", games.size(), games.size() == 1 ? "" : "s", file.c_str());
    return 0;
}

int ExportGame(const std::string& dataDir, std::int64_t id, const std::string& file) {
    const std::string folder = StoreFolder(dataDir);
    std::string error;
    if (TargetIsKept(folder, file, error)) return Fail(error);
    const std::vector<GameRecord> games = ReadGames(folder);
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
    if (!WriteFile(file, game->ToJson() + "\n", error)) return Fail(error);
    std::printf("wrote game %lld (%s, score %d) to %s\n", static_cast<long long>(id),
                std::string(BoardType::FromIndexOr4x4(game->type).Name()).c_str(), game->score, file.c_str());
    return 0;
}
