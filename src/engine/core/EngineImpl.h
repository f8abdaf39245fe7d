#pragma once
// The engine's object world: every live object, the wakes and starts due, the routines. Shared by
// the engine's own sources only (core's bookkeeping, and the frame loop that drives it).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace eng {

// One started routine. The entry owns the coroutine frame.
struct RoutineEntry {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    Routine::Handle handle{};
    bool running = false; // inside a resume right now (stopping must wait for its next wait)
    bool stopRequested = false;
};

// Hears of destroyed objects before their memory goes, to drop what it holds of them (the frame
// loop: the press in progress, the focus).
class WorldObserver {
public:
    virtual ~WorldObserver() = default;
    virtual void BeforeFreeing() = 0;
};

struct Engine::Impl {
    explicit Impl(Engine& e) : engine(e) {}

    Engine& engine;

    // Every live object in creation order (owned here), and the top-level ones in sibling order.
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<GameObject*> roots;
    std::uint64_t nextCreationIndex = 1;
    bool anyDestroyed = false;

    // Wakes are held back while a scene builder or a template runs, then run in creation order.
    int deferWakes = 0;
    std::vector<Component*> startQueue;

    std::vector<std::unique_ptr<RoutineEntry>> routines;
    std::uint64_t nextRoutineId = 1;

    WorldObserver* observer = nullptr;
    bool pauseDelivered = false;
    int exitCode = 0;

    // Scratch lists reused every frame so a steady frame allocates nothing.
    std::vector<Component*> scratchComponents;
    std::vector<std::uint64_t> scratchRoutines;

    // Object bookkeeping.
    GameObject* Create(std::string name, GameObject* parent);
    void WakeTree(GameObject* root);
    void WakeComponent(Component* c);
    void StopRoutinesOf(Component* c);
    void StopRoutinesInTree(GameObject* root);
    void MarkDestroyed(GameObject* root);
    void FreeDestroyed();
    [[nodiscard]] bool IsKept(const GameObject* o) const;

    // Routines.
    RoutineHandle Start(Component* owner, Routine r);
    void Resume(RoutineEntry& e);
    void Stop(std::uint64_t id);
    void RunRoutines(WaitKind kind);

    // Hooks.
    void RunStarts();
    [[nodiscard]] bool StartDue() const;
    void RunUpdates();
    void ForEachAwakeComponent(void (*hook)(Component&, bool), bool value);
    void DeliverPause(bool paused);
    void DeliverFocus(bool focused);
    // Wakes, in creation order, the components of every object created from `firstNew` on.
    void WakeCreatedFrom(size_t firstNew);
};

} // namespace eng
