// One frame of an 8 x 8 board of numbered rounded tiles at 1080 x 1920 on the offscreen renderer,
// against a bare SDL2 program drawing 64 filled rectangles and 64 cached text textures the same
// way. BM_RenderRatio reports engine time / bare time in the counter "ratio".

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Assets.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace {

// Two boards with the same layout are built once and then redrawn: EngineBoard as a tree of engine
// objects, BareBoard as plain SDL calls with prepared textures. The kW, kH, kSide, kTile and kStep
// constants and Number feed both, so a change to them keeps the two pictures comparable. Colours
// and font size are written out separately in each struct and have to be changed in pairs. Setup
// and warm-up frames stay outside the timed loops, which call nothing but the two Frame methods.
constexpr int kW = 1080, kH = 1920, kSide = 8;
constexpr float kTile = 120.f, kStep = 130.f;

std::string Number(int i) {
    // The labels repeat after 13 tiles: i = 0 gives 2, i = 12 gives 8192 and i = 13 gives 2 again,
    // so no label is longer than four digits.
    return std::to_string(2 << (i % 13));
}

// The engine with the board built.
struct EngineBoard {
    EngineBoard() {
        eng::EngineConfig c;
        c.headless = true;
        c.width = kW;
        c.height = kH;
        c.dataDir = "-";
        engine = std::make_unique<eng::Engine>(c);
        ok = engine->Init();
        eng::GameObject* board = eng::CreateObject("Board");
        board->rect().SetAnchor({0, 0});
        // Half of kW and kH, written as numbers: a new frame size needs a new position here, while
        // BareBoard::Frame works its centre out from the constants.
        board->rect().SetAnchoredPosition({540, 960});
        board->rect().SetSize(kStep * kSide, kStep * kSide);
        board->Add<eng::Image>(eng::Sprite::Rounded(24), eng::Color{0.73f, 0.68f, 0.63f, 1});
        for (int i = 0; i < kSide * kSide; ++i) {
            eng::GameObject* tile = eng::CreateObject("Tile", board);
            // Offsets from the middle of the board: column 0 lies at (0 - 3.5) * 130 = -455 and
            // column 7 at +455. The 3.5 is (kSide - 1) / 2 and has to follow kSide.
            tile->rect().SetAnchoredPosition(
                {(static_cast<float>(i % kSide) - 3.5f) * kStep, (static_cast<float>(i / kSide) - 3.5f) * kStep});
            tile->rect().SetSize(kTile, kTile);
            tile->Add<eng::Image>(eng::Sprite::Rounded(12), eng::Color{0.93f, 0.89f, 0.85f, 1});
            eng::GameObject* label = eng::CreateObject("Number", tile);
            label->rect().Stretch();
            label->Add<eng::Text>(Number(i), eng::Font::InterBold, 44.f, eng::Color{0.47f, 0.43f, 0.4f, 1});
        }
        // The board alone is a root; tiles and labels hang below it as children.
        roots.push_back(board);
    }
    // A whole frame every time: with nothing changed the renderer would only present.
    void Frame() {
        engine->renderer().RedrawWhole();
        engine->renderer().Draw(roots, {0.98f, 0.97f, 0.95f, 1}, 1.f, 0.f);
    }

    std::unique_ptr<eng::Engine> engine;
    std::vector<eng::GameObject*> roots;
    bool ok = false;
};

// The same picture with SDL2 alone: square rectangles and text textures made once.
struct BareBoard {
    BareBoard() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        TTF_Init();
        const auto bytes = eng::FontData(eng::Font::InterBold);
        // The stream reads the font bytes in place, so they must stay valid until TTF_CloseFont,
        // which also frees the stream because of the 1.
        TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, 44);
        for (int i = 0; i < kSide * kSide; ++i) {
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, Number(i).c_str(), {120, 110, 101, 255});
            texts.push_back(SDL_CreateTextureFromSurface(renderer, s));
            // Pushed in step with texts, so one index serves both; the size has to be read before
            // the surface is freed.
            sizes.push_back({0, 0, s->w, s->h});
            SDL_FreeSurface(s);
        }
        TTF_CloseFont(font);
    }
    // Textures go before the renderer they belong to, and the renderer before the surface it draws
    // into.
    ~BareBoard() {
        for (SDL_Texture* t : texts)
            SDL_DestroyTexture(t);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        TTF_Quit();
    }
    void Frame() {
        SDL_SetRenderDrawColor(renderer, 250, 247, 242, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, 186, 173, 161, 255);
        const int board = static_cast<int>(kStep) * kSide;
        // The board is 130 * 8 = 1040 wide, which puts its corner at (20, 440).
        const SDL_Rect back{(kW - board) / 2, (kH - board) / 2, board, board};
        SDL_RenderFillRect(renderer, &back);
        SDL_SetRenderDrawColor(renderer, 237, 227, 217, 255);
        for (int i = 0; i < kSide * kSide; ++i) {
            // The 5 is half the gap between tiles, (kStep - kTile) / 2.
            const int x = back.x + 5 + (i % kSide) * static_cast<int>(kStep);
            // Rows are counted from the bottom, as SDL's y grows downwards: tile 0 gets y = 440 +
            // 5 + 7 * 130 = 1355.
            const int y = back.y + 5 + (kSide - 1 - i / kSide) * static_cast<int>(kStep);
            const SDL_Rect r{x, y, static_cast<int>(kTile), static_cast<int>(kTile)};
            SDL_RenderFillRect(renderer, &r);
            SDL_Rect t = sizes[static_cast<size_t>(i)];
            t.x = x + (r.w - t.w) / 2;
            t.y = y + (r.h - t.h) / 2;
            SDL_RenderCopy(renderer, texts[static_cast<size_t>(i)], nullptr, &t);
        }
        SDL_RenderPresent(renderer);
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Texture*> texts;
    std::vector<SDL_Rect> sizes;
};

void BM_EngineFrame(benchmark::State& state) {
    EngineBoard board;
    if (!board.ok) state.SkipWithError("headless engine did not start");
    board.Frame(); // fills the caches, as the first frame of a game does
    for (auto _ : state)
        board.Frame();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);

void BM_BareSdlFrame(benchmark::State& state) {
    BareBoard board;
    for (auto _ : state)
        board.Frame();
}
BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMillisecond);

// Both frames run in every iteration, so a change in machine speed tends to touch both sums. The
// time the benchmark itself reports is that of the two frames together.
void BM_RenderRatio(benchmark::State& state) {
    EngineBoard engineBoard;
    BareBoard bare;
    if (!engineBoard.ok) state.SkipWithError("headless engine did not start");
    engineBoard.Frame();
    bare.Frame();
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{}, bareTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        engineBoard.Frame();
        const auto t1 = Clock::now();
        bare.Frame();
        engineTime += t1 - t0;
        bareTime += Clock::now() - t1;
    }
    // A quotient of the summed times, so the iteration count cancels out: 30 ms against 20 ms
    // gives 1.5.
    state.counters["ratio"] = static_cast<double>(engineTime.count()) / static_cast<double>(bareTime.count());
}
BENCHMARK(BM_RenderRatio)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
