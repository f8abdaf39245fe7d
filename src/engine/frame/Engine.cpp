#include "engine/core/Engine.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>
#include <utility>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/MessageChannel.h"
#include "engine/core/QuitSignals.h"
#include "engine/core/Random.h"
#include "engine/frame/EngineFrameDriver.h"
#include "engine/frame/EngineLoop.h"
#include "engine/platform/FrameHost.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/render/DesktopWindow.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererChoice.h"

namespace eng {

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
    loop_->pads.Close();
    loop_->renderer.reset();
    renderer_ = nullptr;
    Prefs::Close();
    if (current_ == this) current_ = nullptr;
    SetWaker(nullptr);
    SDL_Quit();
}

bool Engine::Init() {
    // Our own handlers, so SIGHUP and an inherited "ignore" are covered too: the frame quits on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    QuitSignals::Catch();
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
    // What the first scene stores while it is built (a new store's creation, the session count, a
    // first start's marks) is committed in one go once the first frame is out: one durable commit
    // in place of one per value, and none before the player sees the game.
    Prefs::Open(folder, true);

    if (config_.seed) Random::Seed(*config_.seed);
    loop_->clock.Start();
    // A loop that waits for events is woken from its wait (the headless test clock never waits).
    if (!config_.headless) SetWaker(&FrameHost::Wake);
    return true;
}

int Engine::Run() {
    LoadFirstScene();
    // In the browser the page's animation frames run the frames, after this call: the engine then
    // outlives its caller (see main). The driver is the loop's own.
    if (FrameHost::Paces()) {
        loop_->hostDriver = std::make_unique<EngineFrameDriver>(*this);
        FrameHost::Run(*loop_->hostDriver);
        return 0;
    }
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

// ---- the frame ----

bool Engine::Frame() {
    auto& im = *loop_;
    auto& world = *impl_;
    // The clock advances by the last frame's duration; routines compare against this frame. A
    // host that waits between frames (the browser) waits after the frame's end: the frame that
    // follows measures from the last one's start, so a timed routine the wait was for is due.
    ++frame_;
    // The start's batch ends once the first frame is out: what the scene stored while it was built
    // (and a first start's new file) is one commit that the first frame does not wait for.
    if (frame_ == 2) Prefs::EndBatch();
    ClearWake();
    if (!config_.headless && FrameHost::Paces()) {
        const float measured = im.clock.Measure();
        if (frame_ > 1) deltaTime_ = measured;
    }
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
    //    frame for the next one (the test clock takes fixed steps and never sleeps). The desktop
    //    sleeps at most kMaxIdleSeconds at a time, so a quit signal is read within a second.
    const float target = 1.f / static_cast<float>(std::max(1, config_.targetFps));
    const double idle = quitRequested_ ? 0.0 : IdleSeconds();
    if (config_.headless)
        deltaTime_ = target;
    else if (FrameHost::Paces()) // the host waits between frames; the next frame measures it
        im.clock.AllowWait(target, idle);
    else
        deltaTime_ = im.clock.Pace(target, std::min(idle, kMaxIdleSeconds), im.pads.any());
    im.idleLimit = -1;
    return !quitRequested_;
}

void Engine::LimitIdle(double seconds) {
    loop_->idleLimit = std::max(0.0, seconds);
}

double Engine::IdleSeconds() const {
    const auto& im = *loop_;
    // Frame 2 ends the start's batch (see Frame): it comes at once.
    if (dirty_ || framesDrawn_ == 0 || frame_ == 1 || impl_->StartDue() || !im.pendingScene.empty() ||
        !im.pendingPointer.empty() || !im.pendingKeys.empty() || im.touchActive || im.touchEndedThisFrame ||
        im.audio->waiting() || WakeAsked())
        return 0;
    double idle = im.idleLimit >= 0 ? im.idleLimit : kNothingDue;
    for (const auto& r : impl_->routines) {
        if (!r->handle) continue;
        const RoutinePromise& p = r->handle.promise();
        // A routine that waits for a frame or checks a condition needs every frame.
        if (p.wait != WaitKind::Seconds) return 0;
        idle = std::min(idle, p.wakeTime - time_);
    }
    return std::max(0.0, idle);
}

} // namespace eng
