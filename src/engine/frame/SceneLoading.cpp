// Scene loading: a registered builder makes every object of the scene, then the wakes run in
// creation order; the starts follow in the next frame.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/frame/EngineLoop.h"

namespace eng {

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    loop_->scenes[name] = std::move(builder);
}

void Engine::LoadScene(const std::string& name) {
    loop_->pendingScene = name;
}

void Engine::LoadFirstScene() {
    loop_->DoSceneLoad(config_.firstScene);
}

void Engine::LoadSceneNow(const std::string& name) {
    loop_->DoSceneLoad(name);
}

void Engine::Loop::DoSceneLoad(const std::string& name) {
    const auto it = scenes.find(name);
    if (it == scenes.end()) {
        Log::Error("no scene named '" + name + "'");
        return;
    }
    // Everything not kept goes now (its routines stop), then the builder creates the new scene.
    for (GameObject* r : std::vector<GameObject*>(world.roots))
        if (!r->keptAcrossLoads() && !r->destroyed()) world.MarkDestroyed(r);
    world.FreeDestroyed();
    pressTarget = nullptr;
    pressObject = nullptr;
    ResetFocus();
    engine.currentScene_ = name;

    const size_t firstNew = world.objects.size();
    ++world.deferWakes;
    it->second();
    --world.deferWakes;
    // Wakes in creation order, once every object of the scene exists.
    world.WakeCreatedFrom(firstNew);
    Engine::MarkDirty();
}

namespace Scenes {
void Load(const std::string& name) {
    Engine::Current().LoadScene(name);
}
} // namespace Scenes

} // namespace eng
