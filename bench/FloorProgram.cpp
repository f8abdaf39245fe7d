// The floor the whole-process benchmark (bench/process_bench.py) measures the game against: a bare
// SDL2 + SDL_ttf + SDL_mixer + SDL_image program that opens the same window on the same renderer
// path, draws one text and plays one short sound. Modes:
//   bench_floor start [--gl]        first frame, then quit
//   bench_floor idle SECONDS [--gl] first frame, then waits for events that long
//   bench_floor frames N [--gl]     first frame, then N frames of 64 numbered tiles (the frame probe)
// Without --gl it takes the path the game takes when GL is only a rasteriser on the CPU: SDL's
// software renderer with framebuffer acceleration off.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Assets.h"

namespace {

constexpr int kW = 540, kH = 960;

bool OpenAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
    // No sound card: SDL's dummy driver, so that the short sound is still really mixed.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
}

SDL_Texture* TextTexture(SDL_Renderer* r, TTF_Font* font, const char* text) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text, {119, 110, 101, 255});
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    return t;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "start";
    const double amount = argc > 2 ? std::atof(argv[2]) : 0.0;
    bool gl = false;
    for (int i = 1; i < argc; ++i)
        gl = gl || std::string_view(argv[i]) == "--gl";

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "bench_floor: %s\n", SDL_GetError());
        return 1;
    }
    if (!gl) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kW, kH,
                                          static_cast<Uint32>(SDL_WINDOW_RESIZABLE));
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, gl ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "bench_floor: %s\n", SDL_GetError());
        return 1;
    }
    TTF_Init();
    IMG_Init(IMG_INIT_PNG);
    const auto bytes = eng::FontData(eng::Font::InterExtraBold);
    TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, 48);

    // One short sound: a tenth of a second of a soft tone.
    std::vector<std::int16_t> tone(4410 * 2);
    for (size_t i = 0; i < tone.size() / 2; ++i) {
        const auto v = static_cast<std::int16_t>(3000 * std::sin(static_cast<double>(i) * 0.0627));
        tone[2 * i] = tone[2 * i + 1] = v;
    }
    Mix_Chunk* chunk = nullptr;
    if (OpenAudio()) {
        chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(tone.data()), static_cast<Uint32>(tone.size() * 2));
        if (chunk) Mix_PlayChannel(-1, chunk, 0);
    }

    SDL_Texture* title = TextTexture(renderer, font, "Tesk");
    SDL_SetRenderDrawColor(renderer, 250, 247, 242, 255);
    SDL_RenderClear(renderer);
    if (title) {
        int w = 0, h = 0;
        SDL_QueryTexture(title, nullptr, nullptr, &w, &h);
        const SDL_Rect at{(kW - w) / 2, kH / 3, w, h};
        SDL_RenderCopy(renderer, title, nullptr, &at);
    }
    SDL_RenderPresent(renderer);
    // The benchmark times the first frame by this line, as it does the game's.
    std::fprintf(stderr, "bench_floor: first frame drawn\n");

    if (mode == "idle") {
        // Asleep in the event wait, as an idle game should be.
        const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(amount * 1000.0);
        for (Uint64 now = SDL_GetTicks64(); now < end; now = SDL_GetTicks64()) {
            SDL_Event ev;
            if (SDL_WaitEventTimeout(&ev, static_cast<int>(end - now)) && ev.type == SDL_QUIT) break;
        }
    } else if (mode == "frames") {
        // The frame probe: 64 numbered tiles, every frame drawn whole.
        std::array<SDL_Texture*, 11> numbers{};
        for (size_t i = 0; i < numbers.size(); ++i)
            numbers[i] = TextTexture(renderer, font, std::to_string(2 << i).c_str());
        const int frames = static_cast<int>(amount);
        const int pitch = 480 / 8, tile = pitch - 8;
        for (int f = 0; f < frames; ++f) {
            SDL_PumpEvents();
            SDL_SetRenderDrawColor(renderer, 250, 247, 242, 255);
            SDL_RenderClear(renderer);
            for (int i = 0; i < 64; ++i) {
                const SDL_Rect r{30 + (i % 8) * pitch, 300 + (i / 8) * pitch, tile, tile};
                SDL_SetRenderDrawColor(renderer, 237, 227, 217, 255);
                SDL_RenderFillRect(renderer, &r);
                SDL_Texture* t = numbers[static_cast<size_t>(i + f) % numbers.size()];
                int w = 0, h = 0;
                SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
                const SDL_Rect at{r.x + (tile - w / 2) / 2, r.y + (tile - h / 2) / 2, w / 2, h / 2};
                SDL_RenderCopy(renderer, t, nullptr, &at);
            }
            SDL_RenderPresent(renderer);
        }
        for (SDL_Texture* t : numbers)
            SDL_DestroyTexture(t);
    }

    if (chunk) {
        Mix_HaltChannel(-1);
        Mix_FreeChunk(chunk);
        Mix_CloseAudio();
    }
    SDL_DestroyTexture(title);
    TTF_CloseFont(font);
    TTF_Quit();
    IMG_Quit();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
