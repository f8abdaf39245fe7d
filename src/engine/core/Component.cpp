#include "engine/core/Component.h"

#include <algorithm>
#include <exception>

#include "engine/core/EngineImpl.h"
#include "engine/core/Log.h"

namespace eng {

Component::~Component() = default;

RectTransform& Component::rect() const {
    return object_->rect();
}

void Component::SetEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    Engine::MarkDirty();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine r) {
    if (!r.valid()) return {};
    if (destroyed_ || !object_ || !object_->activeInHierarchy()) {
        Log::Warn("routine not started: '" + (object_ ? object_->name() : std::string("?")) +
                  "' is not active in the hierarchy");
        return {}; // the Routine's destructor frees the unstarted frame
    }
    return Engine::Current().impl().Start(this, std::move(r));
}

void Component::StopRoutine(RoutineHandle h) {
    if (h && Engine::HasCurrent()) Engine::Current().impl().Stop(h.id);
}

void Component::StopAllRoutines() {
    if (Engine::HasCurrent()) Engine::Current().impl().StopRoutinesOf(this);
}

// ---- routines ----

void RoutinePromise::unhandled_exception() noexcept {
    Log::Error("a routine threw; routines must not throw");
    std::terminate();
}

double RoutineClockNow() {
    return Engine::HasCurrent() ? Engine::Current().time() : 0.0;
}
std::uint64_t RoutineFrameNow() {
    return Engine::HasCurrent() ? Engine::Current().frameCount() : 0;
}

RoutineHandle Engine::Impl::Start(Component* owner, Routine r) {
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId++;
    entry->owner = owner;
    entry->handle = r.Release();
    RoutineEntry& e = *entry;
    const std::uint64_t id = e.id;
    routines.push_back(std::move(entry));
    // Runs inside the caller's call, up to the first wait.
    Resume(e);
    return RoutineHandle{id};
}

void Engine::Impl::Resume(RoutineEntry& e) {
    // The entry lives in a unique_ptr, so it stays put while the routine starts others.
    e.running = true;
    e.handle.promise().wait = WaitKind::None;
    e.handle.resume();
    e.running = false;
    if (e.handle.done() || e.stopRequested) {
        e.handle.destroy();
        e.handle = {};
    }
}

void Engine::Impl::Stop(std::uint64_t id) {
    for (auto& r : routines) {
        if (r->id != id || !r->handle) continue;
        if (r->running) {
            // A routine stopping itself (or its caller chain): its frame goes when it next waits.
            r->stopRequested = true;
        } else {
            r->handle.destroy();
            r->handle = {};
        }
        return;
    }
}

void Engine::Impl::RunRoutines(WaitKind kind) {
    // Take the ids due now; routines started or re-suspended during this pass wait for the next.
    const std::uint64_t frame = engine.frameCount();
    const double now = engine.time();
    scratchRoutines.clear();
    for (auto& r : routines) {
        if (!r->handle || r->running) continue;
        const auto& p = r->handle.promise();
        bool due = false;
        if (kind == WaitKind::EndOfFrame) {
            due = p.wait == WaitKind::EndOfFrame;
        } else if (p.suspendedFrame < frame) {
            if (p.wait == WaitKind::NextFrame)
                due = true;
            else if (p.wait == WaitKind::Seconds)
                due = now + 1e-9 >= p.wakeTime;
            else if (p.wait == WaitKind::Until)
                due = true; // condition checked below
        }
        if (due) scratchRoutines.push_back(r->id);
    }
    for (std::uint64_t id : scratchRoutines) {
        // Look it up again: an earlier resume may have stopped it.
        RoutineEntry* e = nullptr;
        for (auto& r : routines)
            if (r->id == id) {
                e = r.get();
                break;
            }
        if (!e || !e->handle || e->running) continue;
        auto& p = e->handle.promise();
        if (p.wait == WaitKind::Until && p.condition && !p.condition()) continue;
        if (!e->owner->isActiveAndEnabled() && !e->owner->gameObject().activeInHierarchy()) continue;
        Resume(*e);
    }
    std::erase_if(routines, [](const std::unique_ptr<RoutineEntry>& r) { return !r->handle && !r->running; });
}

} // namespace eng
