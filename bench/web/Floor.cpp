// The floor page for the web benchmark: the least a page built with the same toolchain and the
// same libraries (SDL2, SDL2_ttf, SQLite) can do to show text. It opens the canvas at the device
// pixel ratio, opens an in-memory database, draws one line of text once and asks for no frame after.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <SDL.h>
#include <SDL_ttf.h>
#include <sqlite3.h>

#include <cstdio>

extern "C" const unsigned char tesk_floor_font[];
extern "C" const unsigned char tesk_floor_font_end[];

EM_JS(void, FloorDrawn, (), { window.floorFirstFrame = performance.now(); });

int main() {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) return 1;
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return 1;
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, static_cast<int>(w), static_cast<int>(h),
                                          SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_RWops* rw = SDL_RWFromConstMem(tesk_floor_font, static_cast<int>(tesk_floor_font_end - tesk_floor_font));
    TTF_Font* font = TTF_OpenFontRW(rw, 1, 48);
    if (!renderer || !font) return 1;
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, "Slide the tiles, merge the numbers.", {92, 83, 70, 255});
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, text);
    SDL_SetRenderDrawColor(renderer, 250, 246, 240, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect at{40, 80, text->w, text->h};
    SDL_RenderCopy(renderer, tex, nullptr, &at);
    SDL_RenderPresent(renderer);
    FloorDrawn();
    std::printf("floor: drawn\n");
    return 0;
}
