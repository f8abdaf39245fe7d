#pragma once
// The hint's search playing whole games through the real game: the board scene, its move cycle on
// the engine's clock, saving as usual. `tesk --autoplay N` runs it; each finished game gives one
// line, the end a summary.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "game/HintSearch.h"

class Autoplayer {
public:
    struct Options {
        int games = 1;
        int type = 0; // board type 0..3 (4x4, 5x5, 6x6, 8x8)
        // How hard the search works; empty: as the hint does on that board.
        std::optional<HintSearch::Limits> limits;
        // A game ends after this many moves even if not lost (0: only a loss ends it).
        int movesPerGame = 0;
        // Another player in the search's place: the move for a board, -1 for none.
        std::function<int(const BoardModel&)> choose;
    };

    // `out` receives every line, without its line end.
    Autoplayer(eng::Engine& engine, Options options, std::function<void(const std::string&)> out);

    // Plays all the games, then leaves as the player would (the pause hook saves first).
    // Returns the exit code: 0, or 1 when the board stops answering or the window is closed early.
    int Run();

    // The line for one game and the summary line, as printed.
    [[nodiscard]] static std::string GameLine(int k, std::int32_t score, std::int32_t largest, int moves,
                                              double searchMs);
    [[nodiscard]] static std::string SummaryLine(int games, double meanScore,
                                                 const std::map<std::int32_t, int>& byLargest);

private:
    void LoadNewGame();

    eng::Engine& engine_;
    Options options_;
    std::function<void(const std::string&)> out_;
    HintSearch search_;
};
