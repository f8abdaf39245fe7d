// The hint's search: its time for one answer against the bare floor of a move (one move of the
// plain model, the least any player of the game must do), and its strength over whole games.
//
//   bench_hint                          Google Benchmark: a hint on positions of each board size
//   bench_hint --games A..B [--type T] [--threads N] [--moves M]
//                                       games from seeds A to B by the rule-level player, one core a
//                                       game: the distribution of largest tiles and the time a move.
//                                       With --moves each game stops after M moves (the large boards'
//                                       games run for hours), and the summary counts the games lost
//                                       before that.
//   bench_hint --loaded N [--type T] [--answers K]
//                                       a busy machine: the hint and N busy loops share one core;
//                                       K answers (3000) on mid-game positions, and how many came
//                                       later than the time limit and than the limit plus 5 ms.

#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/GridManager.h"
#include "game/HintSearch.h"
#include "game/RulePlayer.h"
#include "rules/BoardModel.h"

namespace {

using Clock = std::chrono::steady_clock;

// Mid-game positions of a board type: a game played a little way by the search itself.
std::vector<BoardModel> Positions(int type, int count) {
    std::vector<BoardModel> out;
    HintSearch search;
    const auto side = BoardType::FromIndexOr4x4(type).Side();
    const auto& levels = BoardType::FromIndexOr4x4(type).RandLevel();
    std::mt19937 g(5);
    BoardModel b(side);
    b.cells[0] = 2;
    b.cells[3] = 2;
    while (static_cast<int>(out.size()) < count) {
        const int move = search.Find(b, levels, {2000, 0}).move;
        if (move < 0) {
            b = BoardModel(side);
            b.cells[0] = 2;
            continue;
        }
        b.Apply(move);
        const std::vector<int> empty = b.EmptyOrders();
        b.cells[static_cast<size_t>(empty[g() % empty.size()])] = g() % 10 == 0 ? 4 : 2;
        if (g() % 7 == 0) out.push_back(b);
    }
    return out;
}

void BM_Hint(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const std::vector<BoardModel> positions = Positions(type, 32);
    const auto& levels = BoardType::FromIndexOr4x4(type).RandLevel();
    HintSearch search;
    const HintSearch::Limits limits = HintSearch::LimitsForSide(positions[0].side);

    // The floor: one plain move on the same positions.
    const auto f0 = Clock::now();
    long floorMoves = 0;
    for (int rep = 0; rep < 2000; ++rep) {
        for (const BoardModel& p : positions) {
            BoardModel b = p;
            benchmark::DoNotOptimize(b.Apply(rep % 4));
            ++floorMoves;
        }
    }
    const double floorNs =
        std::chrono::duration<double, std::nano>(Clock::now() - f0).count() / static_cast<double>(floorMoves);

    size_t k = 0;
    double ns = 0, worst = 0;
    long answers = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(search.Find(positions[k++ % positions.size()], levels, limits));
        const double t = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        ns += t;
        worst = std::max(worst, t);
        ++answers;
    }
    state.counters["ms_per_hint"] = ns / static_cast<double>(answers) / 1e6;
    state.counters["worst_ms"] = worst / 1e6;
    state.counters["floor_ns"] = floorNs;
    state.counters["ratio"] = ns / static_cast<double>(answers) / floorNs;
}
BENCHMARK(BM_Hint)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(64);

int Games(int argc, char** argv) {
    int from = 1, to = 100, type = 0, cap = 1 << 30;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--games") {
            std::sscanf(argv[i + 1], "%d..%d", &from, &to);
        } else if (a == "--type") {
            type = std::atoi(argv[i + 1]);
        } else if (a == "--moves") {
            cap = std::max(1, std::atoi(argv[i + 1]));
        } else if (a == "--threads") {
            threads = static_cast<unsigned>(std::max(1, std::atoi(argv[i + 1])));
        }
    }
    std::atomic<int> next{from};
    std::mutex m;
    std::map<int, int> byLargest;
    double ms = 0, worstGame = 0;
    long moves = 0;
    double scores = 0;
    int lost = 0;
    std::vector<std::thread> pool;
    const auto began = Clock::now();
    for (unsigned w = 0; w < threads; ++w) {
        pool.emplace_back([&] {
            HintSearch search;
            const HintSearch::Limits limits = HintSearch::LimitsForSide(BoardType::FromIndexOr4x4(type).Side());
            for (int seed = next++; seed <= to; seed = next++) {
                const RulePlayer::Game g =
                    RulePlayer::Play(type, static_cast<std::uint32_t>(seed), search, limits, cap);
                const std::lock_guard lock(m);
                std::printf("game %d score %d largest %d moves %d ms_per_move %.2f%s\n", seed, g.score, g.largest,
                            g.moves, g.moves ? g.searchMs / g.moves : 0.0, g.moves < cap ? " lost" : "");
                std::fflush(stdout);
                ++byLargest[g.largest];
                lost += g.moves < cap ? 1 : 0;
                ms += g.searchMs;
                moves += g.moves;
                scores += g.score;
                worstGame = std::max(worstGame, g.moves ? g.searchMs / g.moves : 0.0);
            }
        });
    }
    for (std::thread& t : pool)
        t.join();
    const int games = to - from + 1;
    std::printf(
        "summary type %d games %d lost %d mean_score %.0f ms_per_move %.2f moves_per_s %.1f wall_s %.0f largest", type,
        games, lost, scores / games, moves ? ms / static_cast<double>(moves) : 0.0,
        ms > 0 ? static_cast<double>(moves) / (ms / 1000) : 0.0,
        std::chrono::duration<double>(Clock::now() - began).count());
    int atLeast = games;
    for (const auto& [tile, n] : byLargest) {
        std::printf(" %d:%d(>=%.0f%%)", tile, n, 100.0 * atLeast / games);
        atLeast -= n;
    }
    std::printf("\n");
    return 0;
}

// Pins the calling thread to one core.
bool PinTo(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(static_cast<std::size_t>(cpu), &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

int Loaded(int argc, char** argv) {
    int loops = 4, type = 0, answers = 3000;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--loaded") loops = std::max(0, std::atoi(argv[i + 1]));
        if (a == "--type") type = std::atoi(argv[i + 1]);
        if (a == "--answers") answers = std::max(1, std::atoi(argv[i + 1]));
    }
    const int cpu = sched_getcpu();
    std::atomic<bool> done{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < loops; ++i)
        busy.emplace_back([&] {
            PinTo(cpu);
            volatile std::uint64_t spin = 0;
            while (!done.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
    if (!PinTo(cpu)) std::fprintf(stderr, "bench_hint: could not pin to one core\n");
    const std::vector<BoardModel> positions = Positions(type, 64);
    const auto& levels = BoardType::FromIndexOr4x4(type).RandLevel();
    const HintSearch::Limits limits = HintSearch::LimitsForSide(positions[0].side);
    HintSearch search;
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(answers));
    for (int k = 0; k < answers; ++k) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(search.Find(positions[static_cast<size_t>(k) % positions.size()], levels, limits));
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    done = true;
    for (std::thread& t : busy)
        t.join();
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const auto over = [&](double limit) {
        return std::count_if(ms.begin(), ms.end(), [&](double t) { return t > limit; });
    };
    std::printf(
        "loaded type %d side %d busy_loops %d answers %d limit_ms %.0f median_ms %.2f p99_ms %.2f worst_ms %.2f "
        "over_limit %ld over_limit_plus_5ms %ld first_ms %.2f\n",
        type, positions[0].side, loops, answers, limits.timeLimitMs, sorted[sorted.size() / 2],
        sorted[sorted.size() * 99 / 100], sorted.back(), static_cast<long>(over(limits.timeLimitMs)),
        static_cast<long>(over(limits.timeLimitMs + 5)), ms.front());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--games") return Games(argc, argv);
        if (std::string(argv[i]) == "--loaded") return Loaded(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
