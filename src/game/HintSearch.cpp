#include "game/HintSearch.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------------------
// How good a board looks, one line (row or column) at a time. Tiles are held as exponents
// (1 for a 2, 2 for a 4, ...; 0 for an empty square). What keeps a game alive:
// - room: every empty square is a place for the next tile and a move that still works;
// - tiles ready to merge: equal neighbours (empty squares between them do not count against);
// - order: a line that rises or falls steadily can be folded up by merges, while a small tile
//   caught between two big ones blocks them both. The cost of disorder grows with the size of the
//   tiles involved, so the big tiles keep to one edge and one corner;
// - few big tiles: the same points held in fewer, larger tiles leave more room.
constexpr double kRoom = 140.0;
constexpr double kReady = 90.0;
constexpr double kDisorder = 1.6;
constexpr double kWeight = 0.45;
// Keeps every board that can still move above zero, the value of a lost board.
constexpr double kFloor = 400000.0;
// A new tile this unlikely on the path is not looked behind: the board is judged as it stands.
constexpr double kLeastLikely = 0.0003;
constexpr int kDeepest = 8;

double Weigh(int e) {
    const double x = e;
    return x * x * x; // big tiles matter far more than small ones, but not exponentially so
}

double LineValue(const std::uint8_t* e, int n) {
    int empty = 0;
    int ready = 0;
    int last = 0;
    double rise = 0, fall = 0, weight = 0;
    for (int k = 0; k < n; ++k) {
        const int v = e[k];
        if (v == 0) {
            ++empty;
        } else {
            if (v == last) ready += 1;
            last = v;
            weight += Weigh(v);
        }
        if (k + 1 < n) {
            const double a = Weigh(v), b = Weigh(e[k + 1]);
            if (a < b)
                rise += b - a;
            else
                fall += a - b;
        }
    }
    return kRoom * empty + kReady * ready - kDisorder * std::min(rise, fall) - kWeight * weight;
}

// The exponent of a value the search can hold, or 0 when it is not a power of two from 2 to 2^30.
int ExponentOf(std::int32_t v) {
    if (v < 2 || (v & (v - 1)) != 0) return 0;
    return std::countr_zero(static_cast<std::uint32_t>(v));
}

// ---------------------------------------------------------------------------------------------
// The 4x4 board packed in 64 bits, four bits a square in order (row * 4 + column); a row is 16
// bits with column 0 lowest. Every row's move is worked out once, through the game's own scan.

struct RowMoves {
    std::uint16_t row = 0;
    std::int32_t early = 0; // points counted before the new tile is chosen
    std::int32_t total = 0;
};

struct PackedTables {
    std::vector<RowMoves> toward0; // toward column 0 (left) or row 0 (down)
    std::vector<RowMoves> toward3;
    std::vector<double> value;

    PackedTables() : toward0(65536), toward3(65536), value(65536) {
        BoardModel line(4);
        for (std::uint32_t r = 0; r < 65536; ++r) {
            std::uint8_t e[4];
            for (int k = 0; k < 4; ++k)
                e[k] = static_cast<std::uint8_t>((r >> (4 * k)) & 15u);
            value[r] = LineValue(e, 4);
            for (int move : {BoardModel::Left, BoardModel::Right}) {
                std::fill(line.cells.begin(), line.cells.end(), 0);
                line.score = 0;
                for (int k = 0; k < 4; ++k)
                    line.cells[static_cast<size_t>(k)] = e[k] ? std::int32_t{1} << e[k] : 0;
                const BoardModel::MoveResult m = line.Apply(move);
                std::uint32_t out = 0;
                for (int k = 0; k < 4; ++k) {
                    // A sixteen-bit line holds tiles up to 32768; a merge past that (only ever
                    // deep in a search) is held there.
                    const std::uint32_t x =
                        static_cast<std::uint32_t>(std::min(ExponentOf(line.cells[static_cast<size_t>(k)]), 15));
                    out |= x << (4 * k);
                }
                RowMoves& slot = move == BoardModel::Left ? toward0[r] : toward3[r];
                slot = {static_cast<std::uint16_t>(out), m.scoreAtNewTile, line.score};
            }
        }
    }
};

const PackedTables& Tables() {
    static const PackedTables tables; // built once, on first use, by whichever thread gets there
    return tables;
}

std::uint64_t Transpose(std::uint64_t x) {
    // Swaps rows and columns of the 4x4 nibble matrix.
    const std::uint64_t a1 = x & 0xF0F00F0FF0F00F0Full;
    const std::uint64_t a2 = x & 0x0000F0F00000F0F0ull;
    const std::uint64_t a3 = x & 0x0F0F00000F0F0000ull;
    const std::uint64_t a = a1 | (a2 << 12) | (a3 >> 12);
    const std::uint64_t b1 = a & 0xFF00FF0000FF00FFull;
    const std::uint64_t b2 = a & 0x00FF00FF00000000ull;
    const std::uint64_t b3 = a & 0x00000000FF00FF00ull;
    return b1 | (b2 >> 24) | (b3 << 24);
}

// Boards looked at between two looks at the clock: a few microseconds of work, so the time limit
// is seen within that of its passing whenever the search runs.
constexpr std::uint64_t kClockEvery = 128;

struct SearchState {
    const std::array<std::int32_t, 4>& levels;
    const HintSearch::Limits& limits;
    const std::atomic<bool>* cancel;
    Clock::time_point began;
    // The longest stretch between two looks at the clock, in ms, this search and lately: on a
    // busy machine the search is put aside for that long at a time, so it stops that much before
    // its limit, or the answer would come a whole stretch late.
    double longestGapMs = 0;
    double nodes = 0;
    bool aborted = false;
    Clock::time_point lastLook = began;

    void Count() {
        nodes += 1;
        if ((static_cast<std::uint64_t>(nodes) & (kClockEvery - 1)) != 0) return;
        if (cancel && cancel->load(std::memory_order_relaxed)) aborted = true;
        const Clock::time_point now = Clock::now();
        longestGapMs = std::max(longestGapMs, std::chrono::duration<double, std::milli>(now - lastLook).count());
        lastLook = now;
        const double ms = std::chrono::duration<double, std::milli>(now - began).count();
        if (limits.timeLimitMs > 0 && ms + 1.5 * longestGapMs > limits.timeLimitMs) aborted = true;
    }
};

// One search over boards of type B; Ops moves, fills, judges and caches them.
template <class Ops> struct Expectimax {
    using B = typename Ops::Board;
    Ops& ops;
    SearchState& s;

    // A board where the player is to move, `depth` moves still to look at.
    double Player(const B& b, std::int32_t score, int depth, double likely) {
        s.Count();
        double best = 0; // no move: the game is lost
        for (int move = 0; move < 4 && !s.aborted; ++move) {
            B next{};
            std::int32_t early = score, total = score;
            if (!ops.Move(b, move, next, early, total)) continue;
            best = std::max(best, Tile(next, early, total, depth - 1, likely));
        }
        return best;
    }

    // A board waiting for its new tile: the average over every empty square and both values.
    double Tile(const B& b, std::int32_t early, std::int32_t total, int depth, double likely) {
        s.Count();
        if (depth <= 0 || likely < kLeastLikely) return ops.Value(b);
        const int count = BoardModel::NewTileCount(early, s.levels);
        double cached = 0;
        if (ops.Lookup(b, depth, count, cached)) return cached;
        const int empty = ops.Empties(b);
        if (empty == 0) return ops.Value(b); // never after a move; kept for safety
        const double four = 1.0 / count;
        const double perSquare = likely / empty;
        double sum = 0;
        ops.ForEachEmpty(b, [&](const B& with2, const B& with4) {
            if (s.aborted) return;
            sum += (1.0 - four) * Player(with2, total, depth, perSquare * (1.0 - four));
            sum += four * Player(with4, total, depth, perSquare * four);
        });
        const double v = sum / empty;
        if (!s.aborted) ops.Store(b, depth, count, v);
        return v;
    }

    // The root: the best first move at this depth, or -1.
    int Best(const B& b, std::int32_t score, int depth) {
        int bestMove = -1;
        double best = -1;
        for (int move = 0; move < 4 && !s.aborted; ++move) {
            B next{};
            std::int32_t early = score, total = score;
            if (!ops.Move(b, move, next, early, total)) continue;
            const double v = Tile(next, early, total, depth - 1, 1.0);
            if (v > best) {
                best = v;
                bestMove = move;
            }
        }
        return bestMove;
    }
};

struct PackedOps {
    using Board = std::uint64_t;
    const PackedTables& t = Tables();
    HintSearch::CacheEntry* cache;
    std::size_t mask;
    std::int32_t stamp = 0;

    static std::uint16_t Row(std::uint64_t b, int r) { return static_cast<std::uint16_t>(b >> (16 * r)); }

    bool Move(Board b, int move, Board& out, std::int32_t& early, std::int32_t& total) const {
        const bool columns = move >= 2;
        const std::uint64_t x = columns ? Transpose(b) : b;
        const std::vector<RowMoves>& table = move % 2 == 0 ? t.toward0 : t.toward3;
        std::uint64_t y = 0;
        std::int64_t e = 0, a = 0;
        for (int r = 0; r < 4; ++r) {
            const RowMoves& m = table[Row(x, r)];
            y |= std::uint64_t{m.row} << (16 * r);
            e += m.early;
            a += m.total;
        }
        if (y == x) return false;
        out = columns ? Transpose(y) : y;
        const auto held = [](std::int64_t v) {
            return static_cast<std::int32_t>(std::min<std::int64_t>(v, std::numeric_limits<std::int32_t>::max()));
        };
        early = held(early + e);
        total = held(total + a);
        return true;
    }
    double Value(Board b) const {
        const std::uint64_t c = Transpose(b);
        double v = kFloor;
        for (int r = 0; r < 4; ++r)
            v += t.value[Row(b, r)] + t.value[Row(c, r)];
        return std::max(v, 1.0);
    }
    static int Empties(Board b) {
        int n = 0;
        for (int k = 0; k < 16; ++k)
            n += ((b >> (4 * k)) & 15u) == 0 ? 1 : 0;
        return n;
    }
    template <class F> static void ForEachEmpty(Board b, F&& f) {
        for (int k = 0; k < 16; ++k)
            if (((b >> (4 * k)) & 15u) == 0) f(b | (std::uint64_t{1} << (4 * k)), b | (std::uint64_t{2} << (4 * k)));
    }
    [[nodiscard]] size_t Slot(Board b) const { return static_cast<size_t>((b * 0x9E3779B97F4A7C15ull) >> 46); }
    bool Lookup(Board b, int depth, int count, double& v) const {
        const HintSearch::CacheEntry& c = cache[Slot(b) & mask];
        if (c.board != b || c.key != depth * 65536 + stamp || c.count != count) return false;
        v = c.value;
        return true;
    }
    void Store(Board b, int depth, int count, double v) {
        cache[Slot(b) & mask] = {b, depth * 65536 + stamp, count, v};
    }
};

// Any side up to 8: exponents by order, moved by the game's own scan.
struct GridOps {
    struct Board {
        std::array<std::uint8_t, 64> e;
    };
    std::int32_t side;

    struct Scan {
        const std::int32_t side;
        Board& b;
        std::int64_t early = 0, total = 0;
        [[nodiscard]] size_t At(int i, int j) const { return static_cast<size_t>(j * side + i); }
        [[nodiscard]] bool Occupied(int i, int j) const { return b.e[At(i, j)] != 0; }
        [[nodiscard]] std::int32_t Number(int i, int j) const { return b.e[At(i, j)]; }
        // Numbers here are exponents: the largest tile takes no merge.
        [[nodiscard]] static bool Merges(std::int32_t e) { return e < TileRule::largestExponent; }
        void Merge(BoardModel::Square f, BoardModel::Square t, std::int32_t value, bool movedOnto) {
            const std::uint8_t up = static_cast<std::uint8_t>(value + 1);
            b.e[At(f.i, f.j)] = 0;
            b.e[At(t.i, t.j)] = up;
            const std::int64_t points = std::int64_t{1} << up;
            if (movedOnto) early += points;
            total += points;
        }
        void Shift(BoardModel::Square f, BoardModel::Square t) {
            b.e[At(t.i, t.j)] = b.e[At(f.i, f.j)];
            b.e[At(f.i, f.j)] = 0;
        }
    };

    bool Move(const Board& b, int move, Board& out, std::int32_t& early, std::int32_t& total) const {
        out = b;
        Scan scan{side, out};
        if (!BoardModel::ScanLines(move, side, scan)) return false;
        const auto held = [](std::int64_t v) {
            return static_cast<std::int32_t>(std::min<std::int64_t>(v, std::numeric_limits<std::int32_t>::max()));
        };
        early = held(early + scan.early);
        total = held(total + scan.total);
        return true;
    }
    double Value(const Board& b) const {
        double v = kFloor * side * side / 16.0;
        std::uint8_t line[8];
        for (int r = 0; r < side; ++r) {
            for (int c = 0; c < side; ++c)
                line[c] = b.e[static_cast<size_t>(r * side + c)];
            v += LineValue(line, side);
            for (int c = 0; c < side; ++c)
                line[c] = b.e[static_cast<size_t>(c * side + r)];
            v += LineValue(line, side);
        }
        return std::max(v, 1.0);
    }
    int Empties(const Board& b) const {
        int n = 0;
        for (int k = 0; k < side * side; ++k)
            n += b.e[static_cast<size_t>(k)] == 0 ? 1 : 0;
        return n;
    }
    template <class F> void ForEachEmpty(const Board& b, F&& f) const {
        for (int k = 0; k < side * side; ++k) {
            if (b.e[static_cast<size_t>(k)] != 0) continue;
            Board with2 = b, with4 = b;
            with2.e[static_cast<size_t>(k)] = 1;
            with4.e[static_cast<size_t>(k)] = 2;
            f(with2, with4);
        }
    }
    static bool Lookup(const Board&, int, int, double&) { return false; }
    static void Store(const Board&, int, int, double) {}
};

// Deepens while the next depth is expected to fit the budget; a depth cut short is not used.
template <class Ops>
HintSearch::Answer Deepen(Ops& ops, const typename Ops::Board& b, std::int32_t score, SearchState& s, int first) {
    HintSearch::Answer answer;
    answer.move = first;
    double previous = 0;
    for (int depth = 1; depth <= kDeepest; ++depth) {
        const double before = s.nodes;
        Expectimax<Ops> search{ops, s};
        const int move = search.Best(b, score, depth);
        if (s.aborted) break;
        answer.move = move;
        answer.depth = depth;
        const double spent = s.nodes - before;
        const double growth = previous > 0 ? std::max(spent / previous, 2.0) : 8.0;
        previous = spent;
        if (s.nodes + spent * growth > s.limits.nodeBudget) break;
    }
    answer.nodes = s.nodes;
    return answer;
}

} // namespace

HintSearch::HintSearch() = default;

void HintSearch::FreeCache::operator()(CacheEntry* p) const {
    std::free(p);
}

HintSearch::Limits HintSearch::LimitsForSide(std::int32_t side) {
    // Measured on one desktop core: the 4x4 search looks at about 8 million boards a second, the
    // larger ones (moved square by square) at about 1.5 million on 8x8.
    if (side <= 4) return {200000, 45};
    if (side <= 6) return {90000, 70};
    return {60000, 90};
}

HintSearch::Answer HintSearch::Find(const BoardModel& board, const std::array<std::int32_t, 4>& rand_level,
                                    const Limits& limits, const std::atomic<bool>* cancel) {
    SearchState s{rand_level, limits, cancel, Clock::now(), gapMs_};
    // What this search learnt of the machine's load is what the next one starts from, fading as
    // the machine gets quiet again.
    struct Learn {
        const SearchState& s;
        double& gapMs;
        ~Learn() { gapMs = std::max(s.longestGapMs * 0.9, 0.0); }
    } learn{s, gapMs_};
    // The first move that changes the board answers if nothing better is found in time.
    int first = -1;
    for (int move = 0; move < 4 && first < 0; ++move)
        if (board.CanMove(move)) first = move;
    if (first < 0) return {};

    int largest = 0;
    bool searchable = true;
    for (std::int32_t v : board.cells) {
        if (v == 0) continue;
        const int e = ExponentOf(v);
        if (e == 0) searchable = false;
        largest = std::max(largest, e);
    }
    if (!searchable) {
        // A damaged record put a value on the board that no merge makes: judge each move by the
        // board it leaves, read through the model itself.
        Answer a;
        double best = -1;
        for (int move = 0; move < 4; ++move) {
            BoardModel next = board;
            if (!next.Apply(move).changed) continue;
            GridOps ops{next.side};
            GridOps::Board g{};
            for (size_t k = 0; k < next.cells.size(); ++k)
                g.e[k] = static_cast<std::uint8_t>(
                    next.cells[k] > 0 ? std::bit_width(static_cast<std::uint32_t>(next.cells[k])) - 1 : 0);
            const double v = ops.Value(g);
            if (v > best) {
                best = v;
                a.move = move;
            }
        }
        a.depth = 1;
        return a;
    }

    if (board.side == 4 && largest <= 14) {
        std::uint64_t b = 0;
        for (size_t k = 0; k < 16; ++k)
            b |= std::uint64_t(ExponentOf(board.cells[k])) << (4 * k);
        // On the first 4x4 search, not before; zero pages from the system, each made real when
        // the search first touches it, so the time it takes falls under the search's own clock. An
        // entry of zeros belongs to no search.
        if (!cache_) cache_.reset(static_cast<CacheEntry*>(std::calloc(kCacheEntries, sizeof(CacheEntry))));
        if (!cache_) return {first, 0, 0};
        searches_ = (searches_ + 1) & 32767;
        PackedOps ops{Tables(), cache_.get(), kCacheEntries - 1, searches_};
        return Deepen(ops, b, board.score, s, first);
    }
    GridOps ops{board.side};
    GridOps::Board g{};
    for (size_t k = 0; k < board.cells.size(); ++k)
        g.e[k] = static_cast<std::uint8_t>(ExponentOf(board.cells[k]));
    return Deepen(ops, g, board.score, s, first);
}
