// The platform's events, translated: the window, the keys the game reads, the mouse, fingers
// and gamepads.

#include <algorithm>
#include <optional>

#include "engine/core/QuitSignals.h"
#include "engine/frame/EngineLoop.h"

namespace eng {

namespace {
// The keys of the keyboard the game reads (F11 and Ctrl+Q are the engine's own). The phone's back
// key is Escape.
std::optional<Key> KeyOfSdl(SDL_Keycode k, bool shift) {
    switch (k) {
    case SDLK_TAB: return shift ? Key::BackTab : Key::Tab;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_w: return Key::W;
    case SDLK_a: return Key::A;
    case SDLK_s: return Key::S;
    case SDLK_d: return Key::D;
    case SDLK_q: return Key::Q;
    case SDLK_h: return Key::H;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_SPACE: return Key::Space;
    default: return std::nullopt;
    }
}
} // namespace

void Engine::Loop::PollPlatformEvents() {
    // A signal asking the process to end is the close button: the game is saved, then it quits.
    if (QuitSignals::Received() != 0) engine.RequestQuit(0);
    if (engine.config().headless) {
        // No window to gain focus: a headless run counts as focused from its first frame.
        if (!focusAnnounced) {
            focusAnnounced = true;
            world.DeliverFocus(true);
        }
        return;
    }
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) SDL_GameControllerUpdate();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT: engine.RequestQuit(0); break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                renderer->OnResize();
                UpdateOutputSize();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                // The window lost what it showed: frames push only what changed, so this one is whole.
                renderer->RedrawWhole();
                Engine::MarkDirty();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: world.DeliverFocus(true); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: world.DeliverFocus(false); break;
            case SDL_WINDOWEVENT_MINIMIZED: world.DeliverPause(true); break;
            case SDL_WINDOWEVENT_RESTORED: world.DeliverPause(false); break;
            default: break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND: world.DeliverPause(true); break;
        case SDL_APP_DIDENTERFOREGROUND: world.DeliverPause(false); break;
        case SDL_KEYDOWN: {
            if (ev.key.repeat) break;
            const SDL_Keycode k = ev.key.keysym.sym;
            const bool ctrl = (ev.key.keysym.mod & KMOD_CTRL) != 0;
            if (ctrl && k == SDLK_q) {
                engine.RequestQuit(0);
                break;
            }
            if (k == SDLK_F11) {
                renderer->ToggleFullscreen();
                UpdateOutputSize();
                break;
            }
            if (const auto key = KeyOfSdl(k, (ev.key.keysym.mod & KMOD_SHIFT) != 0)) pendingKeys.push_back(*key);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERAXISMOTION: pads.OnEvent(ev, pendingKeys); break;
        // Mouse made from a finger is dropped: the finger events below carry it.
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                pendingPointer.push_back({PointerInput::Kind::Down, ToOutput(ev.button.x, ev.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which != SDL_TOUCH_MOUSEID && (ev.motion.state & SDL_BUTTON_LMASK))
                pendingPointer.push_back({PointerInput::Kind::Move, ToOutput(ev.motion.x, ev.motion.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                pendingPointer.push_back({PointerInput::Kind::Up, ToOutput(ev.button.x, ev.button.y)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            const Vec2 p{ev.tfinger.x * float(engine.width_), ev.tfinger.y * float(engine.height_)};
            const auto kind = ev.type == SDL_FINGERDOWN ? PointerInput::Kind::Down
                              : ev.type == SDL_FINGERUP ? PointerInput::Kind::Up
                                                        : PointerInput::Kind::Move;
            pendingPointer.push_back({kind, p});
            break;
        }
        default: break;
        }
    }
}

void Engine::Loop::UpdateOutputSize() {
    engine.width_ = std::max(1, renderer->width());
    engine.height_ = std::max(1, renderer->height());
    // On a HiDPI display the window is measured in points and the drawing in pixels: mouse
    // positions arrive in points and are scaled to the pixels everything else uses.
    pointsToPixels = {1.f, 1.f};
    if (SDL_Window* w = renderer->window()) {
        int pw = 0, ph = 0;
        SDL_GetWindowSize(w, &pw, &ph);
        if (pw > 0 && ph > 0)
            pointsToPixels = {static_cast<float>(engine.width_) / static_cast<float>(pw),
                              static_cast<float>(engine.height_) / static_cast<float>(ph)};
    }
    Engine::MarkDirty();
}

Vec2 Engine::Loop::ToOutput(Sint32 x, Sint32 y) const {
    return {static_cast<float>(x) * pointsToPixels.x, static_cast<float>(y) * pointsToPixels.y};
}

} // namespace eng
