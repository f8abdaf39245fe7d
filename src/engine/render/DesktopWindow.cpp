#include "engine/render/DesktopWindow.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Assets.h"
#include "engine/platform/BuildInfo.h"

namespace eng {

void NameWindowForDesktop() {
    setenv("SDL_VIDEO_X11_WMCLASS", TESK_APP_ID, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", TESK_APP_ID, 0);
}

void SetWindowIcon(SDL_Window* window) {
#if defined(__EMSCRIPTEN__)
    // A page's icon is its manifest's, and SDL has no window icon there: nothing to draw for it.
    (void)window;
    return;
#else
    if (!window) return;
    const auto png = IconPng("app_icon");
    SDL_Surface* icon =
        png.empty() ? nullptr : IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
    if (!icon) {
        Log::Warn(std::string("window: no icon (") + (png.empty() ? "not embedded" : IMG_GetError()) + ")");
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
#endif
}

} // namespace eng
