#pragma once
// Registration of the game's scenes with the engine.

namespace eng {
class Engine;
}

// Registers the "Board" scene, the one scene of the game.
void RegisterScenes(eng::Engine& engine);
