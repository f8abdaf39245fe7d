// What of the engine the object world needs: the current engine, the dirty flag, the canvas, the
// hooks every component gets, and quitting. The frame loop and the devices are in engine/frame.

#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/EngineImpl.h"

namespace eng {

namespace {
constexpr float kCanvasWidth = 1080.f;
// Set by Wake from any thread, cleared as a frame begins: the next frame is due at once.
std::atomic<bool> wakeAsked{false};
// Ends the loop's wait (the frame loop installs it while a loop waits for events).
std::atomic<void (*)()> waker{nullptr};
} // namespace

Engine& Engine::Current() {
    return *current_;
}
bool Engine::HasCurrent() {
    return current_ != nullptr;
}

void Engine::SetTargetFrameRate(int fps) {
    config_.targetFps = std::clamp(fps, 1, 240);
}

void Engine::RequestQuit(int exitCode) {
    if (quitRequested_) return;
    quitRequested_ = true;
    impl_->exitCode = exitCode;
    // The game in progress must reach the store before the process goes.
    impl_->DeliverPause(true);
}

void Engine::DeliverPause(bool paused) {
    impl_->DeliverPause(paused);
}

void Engine::SetClearColor(Color c) {
    if (c == clearColor_) return;
    clearColor_ = c;
    MarkDirty();
}

void Engine::MarkDirty() {
    dirty_ = true;
}

void Engine::Wake() {
    wakeAsked.store(true);
    if (void (*const w)() = waker.load()) w();
}

bool Engine::WakeAsked() {
    return wakeAsked.load();
}

void Engine::ClearWake() {
    wakeAsked.store(false);
}

void Engine::SetWaker(void (*wake)()) {
    waker.store(wake);
}

// ---- the canvas ----

// The canvas covers the whole window, whatever its shape: the scene lays itself out for tall and
// wide windows alike, so dims, covers and swipes reach every pixel.
Vec2 Engine::CanvasSize() const {
    return {kCanvasWidth, kCanvasWidth * static_cast<float>(height_) / std::max(1.f, static_cast<float>(width_))};
}

float Engine::PixelsPerUnit() const {
    return static_cast<float>(width_) / kCanvasWidth;
}

Vec2 Engine::CanvasToWindow(Vec2 c) const {
    const float ppu = PixelsPerUnit();
    return {c.x * ppu, static_cast<float>(height_) - c.y * ppu};
}

Vec2 Engine::WindowToCanvas(Vec2 w) const {
    const float ppu = PixelsPerUnit();
    return {w.x / ppu, (static_cast<float>(height_) - w.y) / ppu};
}

Engine::PixelRect Engine::WindowRectOf(const GameObject& o) const {
    const RectTransform& r = o.rect();
    const Affine toCanvas = r.LocalToCanvas();
    const Vec2 lo = r.LocalMin();
    const Vec2 size = r.Size();
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (const Vec2 corner : {lo, Vec2{lo.x + size.x, lo.y}, Vec2{lo.x, lo.y + size.y}, lo + size}) {
        const Vec2 p = CanvasToWindow(toCanvas.Apply(corner));
        x0 = first ? p.x : std::min(x0, p.x);
        x1 = first ? p.x : std::max(x1, p.x);
        y0 = first ? p.y : std::min(y0, p.y);
        y1 = first ? p.y : std::max(y1, p.y);
        first = false;
    }
    const int left = static_cast<int>(std::lround(x0)), top = static_cast<int>(std::lround(y0));
    return {left, top, static_cast<int>(std::lround(x1)) - left, static_cast<int>(std::lround(y1)) - top};
}

// ---- the hooks ----

void Engine::Impl::RunStarts() {
    if (startQueue.empty()) return;
    // Starts may wake more components (which then start next frame): work on a copy.
    scratchComponents.assign(startQueue.begin(), startQueue.end());
    startQueue.clear();
    for (Component* c : scratchComponents) {
        if (c->destroyed_) continue;
        if (!c->isActiveAndEnabled()) {
            startQueue.push_back(c); // starts when it is first active and enabled
            continue;
        }
        if (c->started_) continue;
        c->started_ = true;
        c->Start();
    }
}

bool Engine::Impl::StartDue() const {
    // Components that wait to be activated stay queued; only an active one starts next frame.
    return std::any_of(startQueue.begin(), startQueue.end(),
                       [](const Component* c) { return !c->destroyed_ && !c->started_ && c->isActiveAndEnabled(); });
}

void Engine::Impl::RunUpdates() {
    // Objects created during the hooks wait for the next frame; walk by index.
    const size_t count = objects.size();
    for (size_t i = 0; i < count && i < objects.size(); ++i) {
        GameObject* o = objects[i].get();
        // Most objects hold only drawing and layout components: they are passed over at once.
        if (o->updaters_ == 0 || o->destroyed() || !o->activeInHierarchy()) continue;
        const size_t n = o->components().size();
        for (size_t k = 0; k < n && k < o->components().size(); ++k) {
            Component* c = o->components()[k].get();
            if (c->updates_ && c->started_ && c->isActiveAndEnabled()) c->Update();
        }
    }
}

void Engine::Impl::ForEachAwakeComponent(void (*hook)(Component&, bool), bool value) {
    // A hook may create objects (they get the next notice) or destroy some (skipped): walk by index.
    const size_t count = objects.size();
    for (size_t i = 0; i < count && i < objects.size(); ++i) {
        GameObject* o = objects[i].get();
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (size_t k = 0; k < o->components().size(); ++k) {
            Component* c = o->components()[k].get();
            if (c->awoken_ && c->isActiveAndEnabled()) hook(*c, value);
        }
    }
}

void Engine::Impl::DeliverPause(bool paused) {
    if (paused == pauseDelivered) return;
    pauseDelivered = paused;
    ForEachAwakeComponent([](Component& c, bool p) { c.OnApplicationPause(p); }, paused);
}

void Engine::Impl::DeliverFocus(bool focused) {
    ForEachAwakeComponent([](Component& c, bool f) { c.OnApplicationFocus(f); }, focused);
}

void Engine::Impl::WakeCreatedFrom(size_t firstNew) {
    for (size_t i = firstNew; i < objects.size(); ++i) {
        GameObject* o = objects[i].get();
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (size_t k = 0; k < o->components().size(); ++k) {
            if (!o->activeInHierarchy()) break;
            WakeComponent(o->components()[k].get());
        }
    }
}

// ---- facades ----

namespace Time {
float deltaTime() {
    return Engine::Current().deltaTime();
}
double time() {
    return Engine::Current().time();
}
} // namespace Time

namespace Application {
void SetTargetFrameRate(int fps) {
    Engine::Current().SetTargetFrameRate(fps);
}
} // namespace Application

} // namespace eng
