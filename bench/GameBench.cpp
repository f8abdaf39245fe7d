// The game's own work, headless and in-process: building the "Board" scene up to its first drawn
// frame (no window, no sound device, an in-memory store) and one whole move (key press to the end
// of the move cycle). Each is reported against a bare SDL2 program doing the least the same screen
// needs, in the counter "ratio". What the player waits for (a whole process with its window,
// sound and cache folder) is measured by process_bench.py.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Assets.h"
#include "engine/platform/Prefs.h"
#include "game/GameManager.h"
#include "scene/Scenes.h"
#include "static/GameRecords.h"
#include "static/StaticData.h"

// Every allocation of the process is counted, so a benchmark can report how many a frame makes.
// (GCC cannot see that these operators pair malloc with free and warns about the inlined calls.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long> allocations{0};
}
void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kW = 540, kH = 960;
using Clock = std::chrono::steady_clock;

eng::EngineConfig Headless() {
    eng::EngineConfig c;
    c.headless = true;
    c.width = kW;
    c.height = kH;
    c.dataDir = "-";
    c.seed = 7u;
    return c;
}

constexpr int kSides[] = {4, 5, 6, 8};

// A board record string for board type `type`: a checkerboard of 2 and 4 (full, no move left) or,
// when `sparse`, the same with every third square empty (moves in every direction).
std::string BoardText(int type, bool sparse) {
    const int side = kSides[type];
    std::string s;
    for (int i = 0; i < side * side; ++i) {
        const int row = i / side, col = i % side;
        const bool empty = sparse && i % 3 == 0;
        s += empty ? "0" : ((row + col) % 2 ? "4" : "2");
        s += '-';
    }
    return s + "0";
}

// Opens the engine on the board (as after the first board entry), consent already given; with
// `board`, that record string is the saved board of `type` and is continued.
std::unique_ptr<eng::Engine> StartOnBoard(int type = 0, const std::string& board = {}) {
    StaticData::state.boardType = type;
    StaticData::state.savedBoards = {};
    StaticData::state.savedBoards[static_cast<size_t>(type)] = board;
    StaticData::state.restoreSavedBoard = true;
    StaticData::state.launching = false;
    StaticData::state.recordsLoaded = false;
    auto engine = std::make_unique<eng::Engine>(Headless());
    RegisterScenes(*engine);
    if (!engine->Init()) return nullptr;
    eng::Prefs::SetInt("gdprconsent", 1);
    engine->LoadFirstScene();
    engine->Frame();
    return engine;
}

// A bare SDL2 program: surface, software renderer, one font, 16 squares with numbers, presented.
struct Bare {
    Bare() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        TTF_Init();
        const auto bytes = eng::FontData(eng::Font::InterExtraBold);
        font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, 40);
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, "2", {120, 110, 101, 255});
        text = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
    }
    ~Bare() {
        SDL_DestroyTexture(text);
        TTF_CloseFont(font);
        TTF_Quit();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void Frame(int side = 4) {
        SDL_SetRenderDrawColor(renderer, 250, 247, 242, 255);
        SDL_RenderClear(renderer);
        const int pitch = 488 / side, tile = pitch - 10;
        for (int i = 0; i < side * side; ++i) {
            const SDL_Rect r{30 + (i % side) * pitch, 300 + (i / side) * pitch, tile, tile};
            SDL_SetRenderDrawColor(renderer, 237, 227, 217, 255);
            SDL_RenderFillRect(renderer, &r);
            const SDL_Rect t{r.x + tile / 2 - 11, r.y + tile / 2 - 21, 22, 42};
            SDL_RenderCopy(renderer, text, nullptr, &t);
        }
        SDL_RenderPresent(renderer);
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    TTF_Font* font = nullptr;
    SDL_Texture* text = nullptr;
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The scene and the engine only: not a process start (see process_bench.py for that).
void BM_HeadlessSceneToFirstFrame(benchmark::State& state) {
    Clock::duration engineTime{}, bareTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto engine = StartOnBoard();
        engineTime += Clock::now() - t0;
        if (!engine) {
            state.SkipWithError("headless engine did not start");
            return;
        }
        engine.reset();
        t0 = Clock::now();
        {
            Bare bare;
            bare.Frame();
        }
        bareTime += Clock::now() - t0;
    }
    state.counters["engine_ms"] = 1000 * Seconds(engineTime) / static_cast<double>(state.iterations());
    state.counters["bare_ms"] = 1000 * Seconds(bareTime) / static_cast<double>(state.iterations());
    state.counters["ratio"] = Seconds(engineTime) / Seconds(bareTime);
}
BENCHMARK(BM_HeadlessSceneToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// One move: the key press, then the frames of the move cycle (0.3 s of game time covers it), on
// the board type given by the argument.
void BM_WholeMove(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const int side = kSides[type];
    auto engine = StartOnBoard(type, BoardText(type, true));
    if (!engine) {
        state.SkipWithError("headless engine did not start");
        return;
    }
    Bare bare;
    constexpr int kFrames = 9;
    Clock::duration engineTime{}, bareTime{};
    bool left = true;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine->InjectKey(left ? eng::Key::Left : eng::Key::Right);
        left = !left;
        for (int i = 0; i < kFrames; ++i)
            engine->Frame();
        engineTime += Clock::now() - t0;
        t0 = Clock::now();
        for (int i = 0; i < kFrames; ++i)
            bare.Frame(side);
        bareTime += Clock::now() - t0;
    }
    state.counters["engine_ms"] = 1000 * Seconds(engineTime) / static_cast<double>(state.iterations());
    state.counters["bare_ms"] = 1000 * Seconds(bareTime) / static_cast<double>(state.iterations());
    state.counters["ratio"] = Seconds(engineTime) / Seconds(bareTime);
}
BENCHMARK(BM_WholeMove)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(3);

GameManager* Board() {
    eng::GameObject* o = eng::FindWithTag("GameController");
    return o ? o->Get<GameManager>() : nullptr;
}

// The move pass alone, per board type: the four directions tested on a board with room to move
// (the pass on scratch copies the loss test uses; the board itself is left as it is).
void BM_MovePass(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    auto engine = StartOnBoard(type, BoardText(type, true));
    GameManager* gm = engine ? Board() : nullptr;
    if (!gm) {
        state.SkipWithError("no board");
        return;
    }
    int move = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gm->CheckThisMove(move));
        move = (move + 1) % 4;
    }
    state.counters["moves_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovePass)->DenseRange(0, 3);

// The loss test on a full board with no equal neighbours: its worst case, all four directions.
void BM_LossTest(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    auto engine = StartOnBoard(type, BoardText(type, false));
    GameManager* gm = engine ? Board() : nullptr;
    if (!gm) {
        state.SkipWithError("no board");
        return;
    }
    for (auto _ : state) {
        gm->gamelost = false;
        gm->CheckIfLost();
        benchmark::DoNotOptimize(gm->gamelost);
    }
    if (!gm->gamelost) state.SkipWithError("the checkerboard should be lost");
    state.counters["tests_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LossTest)->DenseRange(0, 3);

// The save of the game in play after a move, in a game of N moves with another board's game in
// play beside it, against writing out the game's own text (what any save of it costs at least).
GameRecord GameOfMoves(std::int32_t type, int moves) {
    GameRecord g;
    g.uid = 1000 + type;
    g.type = type;
    g.hasMoves = true;
    g.first = {{0, 2}, {5, 4}};
    for (int k = 0; k < moves; ++k) {
        g.log += GameRecord::EncodeStep({k % 4, (k * 7) % 16, k % 10 == 0 ? 4 : 2});
        g.times.push_back(static_cast<std::uint32_t>(300 + (k * 37) % 900));
    }
    g.moves = moves;
    g.score = 4 * moves;
    return g;
}

void BM_SaveGameInPlay(benchmark::State& state) {
    eng::Prefs::Open("");
    GameRecords::SetOpen(1, GameOfMoves(1, static_cast<int>(state.range(0))));
    GameRecord g = GameOfMoves(0, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ++g.score;
        GameRecords::SetOpen(0, g);
    }
    eng::Prefs::Close();
}
BENCHMARK(BM_SaveGameInPlay)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_GameInPlayText(benchmark::State& state) {
    GameRecord g = GameOfMoves(0, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ++g.score;
        benchmark::DoNotOptimize(g.ToJson());
    }
}
BENCHMARK(BM_GameInPlayText)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Steady state: frames with nothing to do on the board, then the frames of moves once their
// routines have run a first time. Reports allocations per frame (the target is none when idle).
void BM_AllocationsPerFrame(benchmark::State& state) {
    auto engine = StartOnBoard();
    if (!engine) {
        state.SkipWithError("headless engine did not start");
        return;
    }
    for (int i = 0; i < 60; ++i)
        engine->Frame(); // the board has settled
    long idle = 0, moving = 0;
    int idleFrames = 0, movingFrames = 0;
    bool left = true;
    for (auto _ : state) {
        long before = allocations.load();
        for (int i = 0; i < 30; ++i)
            engine->Frame();
        idle += allocations.load() - before;
        idleFrames += 30;
        before = allocations.load();
        engine->InjectKey(left ? eng::Key::Left : eng::Key::Right);
        left = !left;
        for (int i = 0; i < 9; ++i)
            engine->Frame();
        moving += allocations.load() - before;
        movingFrames += 9;
    }
    state.counters["idle_allocs_per_frame"] = static_cast<double>(idle) / idleFrames;
    state.counters["move_allocs_per_frame"] = static_cast<double>(moving) / movingFrames;
}
BENCHMARK(BM_AllocationsPerFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
