/*
 * Ties the name "Board" to a callback that builds the scene.
 */
#include "scene/Scenes.h"

#include "engine/core/Engine.h"
#include "scene/BoardScene.h"

void RegisterScenes(eng::Engine& engine) {
    engine.RegisterScene("Board", [] { BoardScene::Build(); });
}
