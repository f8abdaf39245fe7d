#pragma once
// What a key stands for, wherever it is read. The board's moves and the keyboard focus read this one
// table, so a move is Left, A, the d-pad's left and the stick's left alike (a pad's buttons and its
// stick arrive as the keys they stand for, see PadButton).

#include <cstdint>

#include "engine/core/Engine.h"

namespace eng {

enum class Action : std::uint8_t {
    MoveLeft,  // Left, A
    MoveRight, // Right, D
    MoveDown,  // Down, S
    MoveUp,    // Up, W
    Press,     // Enter, Space (the pad's A)
    Back,      // Escape (the phone's back key, the pad's B)
    Next,      // Tab (the pad's right shoulder)
    Previous,  // Shift+Tab (the pad's left shoulder)
    None,      // keys read by themselves: Q, F11, H, Start
};

// The action a key stands for.
[[nodiscard]] Action ActionOf(Key k);

namespace Input {
// Whether a key standing for the action went down this frame.
[[nodiscard]] bool GetActionDown(Action a);
} // namespace Input

} // namespace eng
