#include "engine/core/Engine.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/MessageChannel.h"
#include "engine/core/Random.h"
#include "engine/frame/EngineLoop.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/render/DesktopWindow.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererChoice.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/Text.h"

namespace eng {

namespace {
// Longest frame time the game sees, so a stall (a dragged window, a debugger) does not jump
// every animation to its end.
constexpr float kMaxDeltaTime = 0.25f;
} // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)), impl_(std::make_unique<Impl>(*this)) {
    current_ = this;
    loop_ = std::make_unique<Loop>(*this);
    impl_->observer = loop_.get();
    width_ = config_.width;
    height_ = config_.height;
    deltaTime_ = 1.f / static_cast<float>(std::max(1, config_.targetFps));
    loop_->renderer = std::make_unique<Renderer>();
    loop_->audio = std::make_unique<Audio>();
    renderer_ = loop_->renderer.get();
    audio_ = loop_->audio.get();
}

Engine::~Engine() {
    // Coroutine frames first (they may refer to components), then the objects, then devices.
    for (auto& r : impl_->routines)
        if (r->handle) r->handle.destroy();
    impl_->routines.clear();
    impl_->startQueue.clear();
    MessageChannel::Clear();
    impl_->roots.clear();
    impl_->objects.clear();
    loop_->audio->Close();
    loop_->ClosePads();
    loop_->renderer.reset();
    renderer_ = nullptr;
    Prefs::Close();
    if (current_ == this) current_ = nullptr;
    SDL_Quit();
}

bool Engine::Init() {
    if (config_.headless) {
        // No display and no sound device: the offscreen renderer needs no video subsystem.
        if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            Log::Error(std::string("SDL_Init failed: ") + SDL_GetError());
            return false;
        }
    } else {
        NameWindowForDesktop();
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            Log::Error(std::string("SDL_Init(video) failed: ") + SDL_GetError());
            return false;
        }
    }
    // A window whose GL can only be a rasteriser on the CPU goes straight to SDL's software
    // renderer, without the GL context that finding out takes: when the machine tells (no GPU, or
    // a setting that forces Mesa onto the CPU), or when a GL window found it out on this display.
    std::string choiceKey;
    RendererChoice::Verdict known = RendererChoice::Verdict::Unknown;
    if (!config_.headless) {
        const char* video = SDL_GetCurrentVideoDriver();
        choiceKey = RendererChoice::EnvironmentKey(video ? video : "");
        const std::string told = RendererChoice::SoftwareWithoutAsking(RendererChoice::GlPlaces::Here());
        if (!told.empty()) {
            known = RendererChoice::Verdict::Software;
            Log::Info("renderer: no GL (" + told + ")");
        } else {
            known = RendererChoice::Recall(RendererChoice::FilePath(), choiceKey, std::time(nullptr));
        }
        if (known == RendererChoice::Verdict::Software) {
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
    }
    if (!loop_->renderer->Open(config_)) return false;
    if (!config_.headless && known == RendererChoice::Verdict::Unknown &&
        loop_->renderer->description().rfind("software", 0) == 0)
        (void)RendererChoice::Remember(RendererChoice::FilePath(), choiceKey, RendererChoice::Verdict::Software,
                                       std::time(nullptr), "the accelerated renderer was not a GPU");
    SetWindowIcon(loop_->renderer->window());
    loop_->UpdateOutputSize();
    // Gamepads, plugged in now or later (each arrives as a device-added event). SDL would read them
    // in every event wait, and with one plugged in it then waits by polling every millisecond: the
    // frame reads them itself instead (PollPlatformEvents, and the idle wait's slices).
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    if (!config_.headless && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warn(std::string("no gamepad support (SDL_InitSubSystem): ") + SDL_GetError());
    if (!loop_->audio->Open(config_.headless)) Log::Warn("audio: no device, the game runs silent");

    // The data folder and the store.
    std::string folder = config_.dataDir;
    if (folder == "-" || folder == ":memory:") {
        folder.clear();
    } else if (folder.empty()) {
        folder = Platform::PrepareUserDataFolder();
        if (folder.empty()) Log::Warn("no home folder: nothing will be kept after this run");
    }
    Platform::SetDataFolder(folder);
    Prefs::Open(folder);

    if (config_.seed) Random::Seed(*config_.seed);
    loop_->realClockLast = SDL_GetPerformanceCounter();
    return true;
}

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

int Engine::Run() {
    LoadFirstScene();
    while (Frame()) {
    }
    return impl_->exitCode;
}

void Engine::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (config_.headless) {
        if (!loop_->renderer->ResizeOffscreen(width, height)) return;
    } else if (SDL_Window* w = loop_->renderer->window()) {
        SDL_SetWindowSize(w, width, height);
        loop_->renderer->OnResize();
    }
    loop_->UpdateOutputSize();
}

// ---- input ----

int Engine::touchCount() const {
    return loop_->touchActive || loop_->touchEndedThisFrame ? 1 : 0;
}

Touch Engine::GetTouch(int i) const {
    if (i != 0 || touchCount() == 0) return {};
    return loop_->touch;
}

bool Engine::GetKeyDown(Key k) const {
    return loop_->keyDown[static_cast<size_t>(k)];
}

void Engine::InjectPointerDown(Vec2 p) {
    loop_->pendingPointer.push_back({PointerInput::Kind::Down, p});
}
void Engine::InjectPointerMove(Vec2 p) {
    loop_->pendingPointer.push_back({PointerInput::Kind::Move, p});
}
void Engine::InjectPointerUp(Vec2 p) {
    loop_->pendingPointer.push_back({PointerInput::Kind::Up, p});
}
void Engine::InjectKey(Key k) {
    loop_->pendingKeys.push_back(k);
}

void Engine::DrawPending() {
    if (!dirty_ && framesDrawn_ != 0) return;
    loop_->PlaceFocusRing();
    loop_->renderer->Draw(impl_->roots, clearColor_, PixelsPerUnit(), 0.f);
    ++framesDrawn_;
    dirty_ = false;
}

bool Engine::SaveScreenshot(const std::string& path) {
    DrawPending();
    return loop_->renderer->SavePng(path);
}

namespace {
void DumpObject(const Engine& engine, const GameObject* o, const GameObject* focused, int depth,
                std::ostringstream& out) {
    if (!o->activeSelf() || o->destroyed()) return;
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << o->name();
    if (const auto* t = o->Get<Text>(); t && t->enabled()) out << " text=\"" << t->text() << '"';
    if (const auto* g = o->Get<CanvasGroup>()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(g->alpha()));
        out << " alpha=" << buf;
    }
    const Vec3 s = o->rect().localScale();
    if (s.x != 1.f || s.y != 1.f) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(s.x));
        out << " scale=" << buf;
        if (s.y != s.x) {
            std::snprintf(buf, sizeof buf, ",%.2f", static_cast<double>(s.y));
            out << buf;
        }
    }
    for (const auto& c : o->components())
        out << c->DumpNote();
    if (o == focused) out << " focused";
    const Engine::PixelRect r = engine.WindowRectOf(*o);
    out << " rect=" << r.x << ',' << r.y << ',' << r.w << ',' << r.h << '\n';
    for (const GameObject* c : o->children())
        DumpObject(engine, c, focused, depth + 1, out);
}
} // namespace

std::string Engine::DumpScene() const {
    std::ostringstream out;
    loop_->SettleFocus();
    for (const GameObject* r : impl_->roots)
        DumpObject(*this, r, loop_->focus.focused, 0, out);
    return out.str();
}

// ---- the frame ----

bool Engine::Frame() {
    auto& im = *loop_;
    auto& world = *impl_;
    // The clock advances by the last frame's duration; routines compare against this frame.
    ++frame_;
    time_ += static_cast<double>(deltaTime_);

    // 1. Platform events (window, keys, mouse, fingers) and injected input.
    im.PollPlatformEvents();
    MessageChannel::Deliver(); // messages from the platform's plugins, on this thread
    // 2. Input state for this frame: touch phases, keys that went down, pointer events.
    im.ApplyInput();
    // 3. Start hooks due (woken components that have not started yet).
    world.RunStarts();
    // 4. Per-frame hooks.
    world.RunUpdates();
    im.audio->Update();
    // 5. Routines waiting for the next frame, for seconds or for a condition.
    world.RunRoutines(WaitKind::NextFrame);
    // 6. Drawing, only when something visible changed since the last drawn frame.
    if (dirty_) {
        im.PlaceFocusRing();
        dirty_ = false;
        im.renderer->Draw(world.roots, clearColor_, PixelsPerUnit(), 0.f);
        // The start-up benchmark times the first frame by this line (TESK_LOG=debug).
        if (++framesDrawn_ == 1) Log::Debug("first frame drawn");
    }
    // 7. Routines waiting for the end of the frame.
    world.RunRoutines(WaitKind::EndOfFrame);
    // 8. Deferred destroys, then a requested scene load.
    world.FreeDestroyed();
    if (!im.pendingScene.empty() && !quitRequested_) {
        const std::string name = std::exchange(im.pendingScene, {});
        im.DoSceneLoad(name);
    }
    // 9. Sleep to the frame boundary, or in the event wait while nothing is due, and measure the
    //    frame for the next one.
    const float target = 1.f / static_cast<float>(std::max(1, config_.targetFps));
    if (config_.headless) {
        deltaTime_ = target; // the test clock: fixed steps, never sleeps
    } else {
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        const auto elapsed = [&] { return static_cast<double>(SDL_GetPerformanceCounter() - im.realClockLast) / freq; };
        const double idle = quitRequested_ ? 0.0 : IdleSeconds();
        if (idle > static_cast<double>(target)) {
            // Nothing to do before the nearest timed routine: sleep until then or until an event.
            // With a gamepad plugged in the sleep is cut in frame-long slices, each reading the pads:
            // a press wakes the game within a frame.
            const bool pads = !im.pads.empty();
            for (double left = idle - elapsed(); left > 0; left = idle - elapsed()) {
                const double slice = pads ? std::min(left, static_cast<double>(target)) : left;
                if (SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(slice * 1000.0))) == 1 || !pads) break;
                SDL_GameControllerUpdate();
                if (SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) break;
            }
        }
        // A frame never starts before its boundary, so input does not speed the game up; the rest
        // of a frame is slept, not spun.
        const double left = static_cast<double>(target) - elapsed();
        if (left > 0.0005) SDL_Delay(static_cast<Uint32>(std::lround(left * 1000.0)));
        const std::uint64_t now = SDL_GetPerformanceCounter();
        // A sleep the loop chose counts in full, so timed routines wake on time; only a stall (a
        // dragged window, a debugger) is cut short.
        const double longest = static_cast<double>(kMaxDeltaTime) + (idle > static_cast<double>(target) ? idle : 0.0);
        deltaTime_ = static_cast<float>(std::min(longest, static_cast<double>(now - im.realClockLast) / freq));
        im.realClockLast = now;
    }
    im.idleLimit = -1;
    return !quitRequested_;
}

void Engine::LimitIdle(double seconds) {
    loop_->idleLimit = std::max(0.0, seconds);
}

double Engine::IdleSeconds() const {
    const auto& im = *loop_;
    if (dirty_ || framesDrawn_ == 0 || impl_->StartDue() || !im.pendingScene.empty() || !im.pendingPointer.empty() ||
        !im.pendingKeys.empty() || im.touchActive || im.touchEndedThisFrame || im.audio->waiting())
        return 0;
    double idle = im.idleLimit >= 0 ? std::min(kMaxIdleSeconds, im.idleLimit) : kMaxIdleSeconds;
    for (const auto& r : impl_->routines) {
        if (!r->handle) continue;
        const RoutinePromise& p = r->handle.promise();
        // A routine that waits for a frame or checks a condition needs every frame.
        if (p.wait != WaitKind::Seconds) return 0;
        idle = std::min(idle, p.wakeTime - time_);
    }
    return std::max(0.0, idle);
}

void Engine::Loop::PollPlatformEvents() {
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
            switch (k) {
            case SDLK_TAB: pendingKeys.push_back((ev.key.keysym.mod & KMOD_SHIFT) ? Key::BackTab : Key::Tab); break;
            case SDLK_ESCAPE:
            case SDLK_AC_BACK: pendingKeys.push_back(Key::Escape); break;
            case SDLK_LEFT: pendingKeys.push_back(Key::Left); break;
            case SDLK_RIGHT: pendingKeys.push_back(Key::Right); break;
            case SDLK_UP: pendingKeys.push_back(Key::Up); break;
            case SDLK_DOWN: pendingKeys.push_back(Key::Down); break;
            case SDLK_w: pendingKeys.push_back(Key::W); break;
            case SDLK_a: pendingKeys.push_back(Key::A); break;
            case SDLK_s: pendingKeys.push_back(Key::S); break;
            case SDLK_d: pendingKeys.push_back(Key::D); break;
            case SDLK_q: pendingKeys.push_back(Key::Q); break;
            case SDLK_h: pendingKeys.push_back(Key::H); break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: pendingKeys.push_back(Key::Enter); break;
            case SDLK_SPACE: pendingKeys.push_back(Key::Space); break;
            case SDLK_F11:
                renderer->ToggleFullscreen();
                UpdateOutputSize();
                break;
            default: break;
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERAXISMOTION: OnPadEvent(ev); break;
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

void Engine::Loop::ApplyInput() {
    keyDown.fill(false);
    for (Key k : pendingKeys)
        keyDown[static_cast<size_t>(k)] = true;
    pendingKeys.clear();
    HandleFocusKeys();

    // Touch 0 phases: an ended touch is seen for one frame, then goes.
    if (touchEndedThisFrame) {
        touchEndedThisFrame = false;
        touchActive = false;
    }
    const Vec2 before = lastTouchWindowPx;
    bool began = false;
    bool moved = false;
    bool deferRest = false;
    std::swap(pendingPointer, laterPointer);
    pendingPointer.clear();
    for (const PointerInput& p : laterPointer) {
        // After a release (or a release in the frame of its press) the rest waits a frame, so
        // every press and release is seen by the game on a frame of its own.
        if (deferRest) {
            pendingPointer.push_back(p);
            continue;
        }
        switch (p.kind) {
        case PointerInput::Kind::Down:
            if (touchActive) break;
            touchActive = true;
            began = true;
            lastTouchWindowPx = p.windowPx;
            DeliverPointer(p);
            break;
        case PointerInput::Kind::Move:
            if (!touchActive) break;
            moved = moved || !(p.windowPx == lastTouchWindowPx);
            lastTouchWindowPx = p.windowPx;
            break;
        case PointerInput::Kind::Up:
            if (!touchActive) break;
            deferRest = true;
            if (began) {
                pendingPointer.push_back(p);
                break;
            }
            lastTouchWindowPx = p.windowPx;
            touchEndedThisFrame = true;
            DeliverPointer(p);
            break;
        }
    }
    laterPointer.clear();

    if (touchActive) {
        const float h = static_cast<float>(engine.height_);
        touch.fingerId = 0;
        touch.position = {lastTouchWindowPx.x, h - lastTouchWindowPx.y};
        touch.deltaPosition = began ? Vec2{} : Vec2{lastTouchWindowPx.x - before.x, before.y - lastTouchWindowPx.y};
        touch.phase = began                 ? TouchPhase::Began
                      : touchEndedThisFrame ? TouchPhase::Ended
                      : moved               ? TouchPhase::Moved
                                            : TouchPhase::Stationary;
    }
}

namespace {
// Whether the point (canvas units) is inside the object's rectangle, rotation and scale included.
bool Contains(const GameObject& o, Vec2 canvas) {
    bool ok = false;
    const Affine inv = o.rect().LocalToCanvas().Inverse(&ok);
    if (!ok) return false;
    const Vec2 local = inv.Apply(canvas);
    const Vec2 min = o.rect().LocalMin();
    const Vec2 size = o.rect().Size();
    return local.x >= min.x && local.y >= min.y && local.x <= min.x + size.x && local.y <= min.y + size.y;
}

// Topmost touch-catching object under the point, in draw order (later = above).
void HitWalk(GameObject* o, Vec2 canvas, GameObject*& best) {
    if (!o->activeSelf() || o->destroyed()) return;
    if (const auto* g = o->Get<CanvasGroup>(); g && g->enabled() && (!g->interactable() || !g->blocksRaycasts()))
        return;
    if (const auto* m = o->Get<RectMask>(); m && m->enabled() && !Contains(*o, canvas)) return;
    if (const auto* gr = o->Get<Graphic>(); gr && gr->enabled() && gr->raycastTarget() && Contains(*o, canvas))
        best = o;
    for (GameObject* c : o->children())
        HitWalk(c, canvas, best);
}
} // namespace

Component* Engine::Loop::HitTest(Vec2 canvas, GameObject** hitObject) const {
    GameObject* best = nullptr;
    for (GameObject* r : world.roots)
        HitWalk(r, canvas, best);
    if (hitObject) *hitObject = best;
    for (GameObject* o = best; o; o = o->parent())
        for (auto& c : o->components())
            if (c->enabled() && c->WantsPointer()) return c.get();
    return nullptr;
}

void Engine::Loop::DeliverPointer(const PointerInput& p) {
    const Vec2 canvas = engine.WindowToCanvas(p.windowPx);
    PointerEvent e;
    e.position = {p.windowPx.x, static_cast<float>(engine.height_) - p.windowPx.y};
    if (p.kind == PointerInput::Kind::Down) {
        GameObject* hit = nullptr;
        pressTarget = HitTest(canvas, &hit);
        pressObject = pressTarget ? &pressTarget->gameObject() : nullptr;
        OnPointerPressForFocus();
        if (pressTarget) pressTarget->OnPointerDown(e);
        return;
    }
    Component* target = std::exchange(pressTarget, nullptr);
    GameObject* obj = std::exchange(pressObject, nullptr);
    if (!target || !obj || obj->destroyed()) return;
    GameObject* hit = nullptr;
    (void)HitTest(canvas, &hit);
    for (GameObject* o = hit; o; o = o->parent())
        if (o == obj) e.overPressedObject = true;
    target->OnPointerUp(e);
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

// ---- gamepads ----

void Engine::Loop::OnPadEvent(const SDL_Event& ev) {
    switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which);
        if (!c) {
            Log::Warn(std::string("gamepad does not open (SDL_GameControllerOpen): ") + SDL_GetError());
            break;
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        // A pad seen at start-up can be announced twice; keep one handle.
        if (std::any_of(pads.begin(), pads.end(), [id](const Pad& p) { return p.id == id; })) {
            SDL_GameControllerClose(c);
            break;
        }
        pads.push_back({c, id, {}});
        Log::Info(std::string("gamepad connected: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        std::erase_if(pads, [&ev](const Pad& p) {
            if (p.id != ev.cdevice.which) return false;
            SDL_GameControllerClose(p.controller);
            return true;
        });
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        switch (ev.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A: pendingKeys.push_back(KeyOfPadButton(PadButton::A)); break;
        case SDL_CONTROLLER_BUTTON_B: pendingKeys.push_back(KeyOfPadButton(PadButton::B)); break;
        case SDL_CONTROLLER_BUTTON_START: pendingKeys.push_back(KeyOfPadButton(PadButton::Start)); break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: pendingKeys.push_back(KeyOfPadButton(PadButton::Up)); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: pendingKeys.push_back(KeyOfPadButton(PadButton::Down)); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: pendingKeys.push_back(KeyOfPadButton(PadButton::Left)); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: pendingKeys.push_back(KeyOfPadButton(PadButton::Right)); break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: pendingKeys.push_back(KeyOfPadButton(PadButton::LeftShoulder)); break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            pendingKeys.push_back(KeyOfPadButton(PadButton::RightShoulder));
            break;
        default: break;
        }
        break;
    case SDL_CONTROLLERAXISMOTION: {
        const bool horizontal = ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
        if (!horizontal && ev.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
        for (Pad& p : pads) {
            if (p.id != ev.caxis.which) continue;
            // A push past half way is one step; the stick must come back near the middle before the next,
            // so a stick held over counts once.
            int& at = p.stick[horizontal ? 0 : 1];
            const int v = ev.caxis.value;
            const int now = v > 16000 ? 1 : v < -16000 ? -1 : (v > -8000 && v < 8000) ? 0 : at;
            if (now != at && now != 0) {
                const PadButton b = horizontal ? (now > 0 ? PadButton::Right : PadButton::Left)
                                               : (now > 0 ? PadButton::Down : PadButton::Up);
                pendingKeys.push_back(KeyOfPadButton(b));
            }
            at = now;
        }
        break;
    }
    default: break;
    }
}

void Engine::Loop::ClosePads() {
    for (const Pad& p : pads)
        SDL_GameControllerClose(p.controller);
    pads.clear();
}

// ---- facades ----

namespace Input {
int touchCount() {
    return Engine::Current().touchCount();
}
Touch GetTouch(int i) {
    return Engine::Current().GetTouch(i);
}
bool GetKeyDown(Key k) {
    return Engine::Current().GetKeyDown(k);
}
} // namespace Input

namespace Scenes {
void Load(const std::string& name) {
    Engine::Current().LoadScene(name);
}
} // namespace Scenes

} // namespace eng
