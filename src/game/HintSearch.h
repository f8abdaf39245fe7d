#pragma once
// The search behind the hint and the autoplayer: it looks a few moves ahead, averaging over every
// square the new tile may take and over its value with the game's own odds at the score of that
// moment, and scores the boards it reaches by how well they keep room and order. Pure and
// single-threaded; the caller decides which thread it runs on.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "rules/BoardModel.h"

class HintSearch {
public:
    struct Limits {
        // Work allowed for one answer, in boards looked at: the depth grows while the next depth is
        // expected to fit. Counting boards rather than time keeps a run repeatable.
        double nodeBudget = 0;
        // A safety net on slow machines: a depth still running after this is abandoned and the
        // deepest finished one answers.
        double timeLimitMs = 0;
    };

    // What one search found.
    struct Answer {
        int move = -1; // 0 left, 1 right, 2 down, 3 up; -1 when no move changes the board
        int depth = 0; // moves looked ahead by the deepest finished pass
        double nodes = 0;
    };

    HintSearch();

    // The limits that answer within the hint's time on a board of that side (4x4 within 50 ms,
    // 8x8 within 100 ms, on one core of a desktop).
    [[nodiscard]] static Limits LimitsForSide(std::int32_t side);

    // The best move for the board, searched under `limits`. `rand_level` is the board type's score
    // thresholds for the new tile's odds. When `cancel` becomes true the search stops soon and
    // answers with what it has. Always a move that changes the board, when there is one.
    [[nodiscard]] Answer Find(const BoardModel& board, const std::array<std::int32_t, 4>& rand_level,
                              const Limits& limits, const std::atomic<bool>* cancel = nullptr);

    // One remembered value of the 4x4 search.
    struct CacheEntry {
        std::uint64_t board = 0;
        std::int32_t key = -1; // the depth and the search it belongs to
        std::int32_t count = 0;
        double value = 0;
    };

private:
    static constexpr std::size_t kCacheEntries = std::size_t{1} << 18;
    struct FreeCache {
        void operator()(CacheEntry* p) const;
    };
    // The transposition cache of the 4x4 search; allocated by the first, reused by every later
    // search (an entry of an earlier search does not count).
    std::unique_ptr<CacheEntry[], FreeCache> cache_;
    std::int32_t searches_ = 0;
    // How long the machine lately kept the search waiting between two looks at the clock, in ms.
    double gapMs_ = 0;
};
