#include "engine/frame/Gamepads.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"

namespace eng {

Gamepad::Gamepad(SDL_GameController* controller)
    : controller_(controller), id_(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))) {}

// A pad's buttons stand for keys: the d-pad is the arrows, A presses, B is the back key, the
// shoulders move the focus like Shift+Tab and Tab.
Key KeyOfPadButton(PadButton b) {
    switch (b) {
    case PadButton::A: return Key::Enter;
    case PadButton::B: return Key::Escape;
    case PadButton::Start: return Key::Start;
    case PadButton::Up: return Key::Up;
    case PadButton::Down: return Key::Down;
    case PadButton::Left: return Key::Left;
    case PadButton::Right: return Key::Right;
    case PadButton::LeftShoulder: return Key::BackTab;
    case PadButton::RightShoulder: return Key::Tab;
    }
    return Key::Enter;
}

namespace {
// The pad's buttons the game reads, as the buttons they are.
bool PadButtonOf(Uint8 sdlButton, PadButton& b) {
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A: b = PadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: b = PadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_START: b = PadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: b = PadButton::Up; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: b = PadButton::Down; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: b = PadButton::Left; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: b = PadButton::Right; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: b = PadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: b = PadButton::RightShoulder; return true;
    default: return false;
    }
}
} // namespace

void Gamepads::OnEvent(const SDL_Event& ev, std::vector<Key>& keys) {
    switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which);
        if (!c) {
            Log::Warn(std::string("gamepad does not open (SDL_GameControllerOpen): ") + SDL_GetError());
            break;
        }
        Gamepad pad(c);
        // A pad seen at start-up can be announced twice; keep one handle.
        if (std::any_of(pads_.begin(), pads_.end(), [&pad](const Gamepad& p) { return p.id() == pad.id(); })) break;
        const char* name = SDL_GameControllerName(c);
        pads_.push_back(std::move(pad));
        Log::Info(std::string("gamepad connected: ") + (name ? name : "?"));
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        std::erase_if(pads_, [&ev](const Gamepad& p) { return p.id() == ev.cdevice.which; });
        break;
    case SDL_CONTROLLERBUTTONDOWN: {
        PadButton b{};
        if (PadButtonOf(ev.cbutton.button, b)) keys.push_back(KeyOfPadButton(b));
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const bool horizontal = ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
        if (!horizontal && ev.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
        for (Gamepad& p : pads_) {
            if (p.id() != ev.caxis.which) continue;
            // A push past half way is one step; the stick must come back near the middle before the next,
            // so a stick held over counts once.
            int& at = p.stick[horizontal ? 0 : 1];
            const int v = ev.caxis.value;
            const int now = v > 16000 ? 1 : v < -16000 ? -1 : (v > -8000 && v < 8000) ? 0 : at;
            if (now != at && now != 0) {
                const PadButton b = horizontal ? (now > 0 ? PadButton::Right : PadButton::Left)
                                               : (now > 0 ? PadButton::Down : PadButton::Up);
                keys.push_back(KeyOfPadButton(b));
            }
            at = now;
        }
        break;
    }
    default: break;
    }
}

} // namespace eng
