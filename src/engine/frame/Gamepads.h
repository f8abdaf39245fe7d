#pragma once
// The gamepads, plugged in before or while the game runs. Their presses arrive as the keys they
// stand for (see PadButton): the d-pad and the left stick are the arrows, a stick held over counts once.

#include <SDL.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"

namespace eng {

// One open gamepad; its handle is closed when it goes.
class Gamepad {
public:
    // Takes the handle (not null).
    explicit Gamepad(SDL_GameController* controller);
    [[nodiscard]] SDL_JoystickID id() const { return id_; }
    // Where the left stick points on each axis (-1, 0, 1): a push counts once, until it comes back.
    std::array<int, 2> stick{};

private:
    struct Close {
        void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
    };
    std::unique_ptr<SDL_GameController, Close> controller_;
    SDL_JoystickID id_ = -1;
};

class Gamepads {
public:
    // A controller event: a pad plugged in or out, a button, a stick. Presses go onto `keys`.
    void OnEvent(const SDL_Event& ev, std::vector<Key>& keys);
    // Whether any pad is open (the idle wait then reads them every frame).
    [[nodiscard]] bool any() const { return !pads_.empty(); }
    // Closes every pad.
    void Close() { pads_.clear(); }

private:
    std::vector<Gamepad> pads_;
};

} // namespace eng
