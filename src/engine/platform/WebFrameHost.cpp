// The browser's frame host: the page's animation frames run the game's frames, the loop rests
// while nothing changes (no animation frame is asked for) and wakes on input (SDL's events: keys,
// pointer, touch, resize, visibility), a timer for the next timed routine, a worker's Wake or the
// page's harness; with a gamepad plugged in a light timer reads it while the loop rests. The
// page's window.tesk reaches the script harness and the scene dump through the functions exported
// at the end.
#if defined(__EMSCRIPTEN__)

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/threading.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "engine/platform/FrameHost.h"
#include "engine/platform/ShareSheet.h"
#include "engine/platform/WebShareSheet.h"

namespace {

// Calls into the page (web/page.js); each is a no-op when the page has no such hook.
EM_JS(void, TeskPageFirstFrame, (), {
    if (Module.teskHost) Module.teskHost.firstFrame();
});
EM_JS(void, TeskPageScriptDone, (int id, int ok, const char* message), {
    if (Module.teskHost) Module.teskHost.scriptDone(id, ok, UTF8ToString(message));
});
EM_JS(void, TeskPageQuit, (), {
    if (Module.teskHost) Module.teskHost.quit();
});

// The GL context SDL makes next (through emscripten's EGL) keeps its drawing buffer after the
// page shows it, instead of starting each frame cleared, and has no depth buffer: SDL asks for one
// by default, the 2D renderer never tests depth, and every frame the browser would carry a second
// buffer the canvas's size through its passes.
EM_JS(void, TeskKeepDrawingBuffer, (), {
    if (typeof EGL != 'object') return;
    EGL.contextAttributes['preserveDrawingBuffer'] = true;
    EGL.contextAttributes['depth'] = false;
});

struct Host {
    eng::FrameDriver* driver = nullptr;
    int scriptId = 0;
    int nextScriptId = 1;
    bool announced = false;
    bool breather = false; // the next animation frame passes without a frame of the game
    bool resting = false;
    long wakeTimer = 0;
    double wakeAt = 0;   // emscripten_get_now() when the resting loop is due, infinite for never
    double padSlice = 0; // milliseconds between reads of the gamepads while resting, 0 for none
    int rafInterval = 0;
    std::string text; // the last dump or refusal handed to the page, kept until the next one
};

Host host;

void WakeLoop() {
    if (!host.resting) return;
    host.resting = false;
    if (host.wakeTimer != 0) emscripten_clear_timeout(host.wakeTimer);
    host.wakeTimer = 0;
    emscripten_resume_main_loop();
}

// The resting loop's timer: the nearest timed routine is due, or it is time to read the pads (a
// press queues an event, which wakes the loop through WakeOnEvent).
void WakeFromTimer(void* /*unused*/) {
    host.wakeTimer = 0;
    const double now = emscripten_get_now();
    if (host.padSlice > 0 && now < host.wakeAt) {
        SDL_GameControllerUpdate();
        if (!host.resting) return;
        host.wakeTimer = emscripten_set_timeout(WakeFromTimer, std::min(host.padSlice, host.wakeAt - now), nullptr);
        return;
    }
    WakeLoop();
}

// A worker's Wake, run on the page's thread.
std::atomic<bool> wakePosted{false};
void WakeFromWorker() {
    wakePosted.store(false);
    WakeLoop();
}

// Called by SDL for every event it queues (input, resize, focus): a resting loop wakes for it.
int WakeOnEvent(void* /*unused*/, SDL_Event* /*event*/) {
    WakeLoop();
    return 0;
}

void Tick(void* /*unused*/) {
    // The browser is still putting the first frame on screen (its first showing costs the most), and
    // it hands the page input that came meanwhile (the tap that skips the launch) only between
    // frames: one animation frame without drawing lets that input in before the next frame, instead
    // of after the next one or two. The launch's fade runs by the clock, so it looks the same.
    if (std::exchange(host.breather, false)) return;
    eng::FrameDriver& driver = *host.driver;
    const bool going = driver.RunFrame();
    std::string error;
    const auto st = driver.TakeScriptState(error);
    if (st == eng::FrameDriver::ScriptState::Finished || st == eng::FrameDriver::ScriptState::Failed) {
        const int id = std::exchange(host.scriptId, 0);
        TeskPageScriptDone(id, st == eng::FrameDriver::ScriptState::Finished ? 1 : 0, error.c_str());
    }
    if (!going) {
        emscripten_cancel_main_loop();
        TeskPageQuit();
        return;
    }
    if (!host.announced && driver.Drawn()) {
        host.announced = true;
        host.breather = true;
        TeskPageFirstFrame();
    }
    // Every animation frame at 60 Hz or more, every second one for a 30 fps game.
    const int fps = std::max(1, driver.TargetFps());
    const int interval = std::clamp(static_cast<int>(std::lround(60.0 / fps)), 1, 4);
    if (interval != host.rafInterval) {
        host.rafInterval = interval;
        emscripten_set_main_loop_timing(EM_TIMING_RAF, interval);
    }
    // Nothing due before the nearest timed routine: rest until then (or for good when nothing is
    // timed) or until an event or a Wake. No animation frame is asked for while resting.
    const double idle = driver.IdleSeconds();
    if (idle > 1.0 / fps) {
        host.resting = true;
        emscripten_pause_main_loop();
        const double now = emscripten_get_now();
        host.wakeAt = std::isfinite(idle) ? now + idle * 1000.0 : std::numeric_limits<double>::infinity();
        // The browser tells of a gamepad's buttons only when asked: read them a frame apart.
        host.padSlice = SDL_NumJoysticks() > 0 ? 1000.0 / fps : 0.0;
        const double first = host.padSlice > 0 ? std::min(host.padSlice, host.wakeAt - now) : host.wakeAt - now;
        if (std::isfinite(first)) host.wakeTimer = emscripten_set_timeout(WakeFromTimer, first, nullptr);
    }
}

} // namespace

namespace eng::FrameHost {

bool Paces() {
    return true;
}

void Run(FrameDriver& driver) {
    host.driver = &driver;
    ShareSheet::Install(std::make_unique<WebShareSheet>());
    SDL_AddEventWatch(WakeOnEvent, nullptr);
    // The browser's own frames, after this call returns. Not simulate_infinite_loop: the stack it
    // unwinds runs its destructors under WebAssembly's exceptions, which would end the engine.
    emscripten_set_main_loop_arg(Tick, nullptr, 0, 0);
    // The first frame now, as soon as the game is built: the page shows it with its next paint,
    // instead of waiting for an animation frame to begin drawing it.
    Tick(nullptr);
}

bool KeepDrawnFrames() {
    TeskKeepDrawingBuffer();
    return true;
}

void Wake() {
    if (emscripten_is_main_runtime_thread()) {
        WakeLoop();
        return;
    }
    // From a worker: once on the page's thread, however many wakes come before it runs.
    if (!wakePosted.exchange(true)) emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_V, WakeFromWorker);
}

} // namespace eng::FrameHost

// For the page's window.tesk.
extern "C" {

// Starts harness script lines; returns the script's id (its end reaches the page's scriptDone), or
// 0 with the reason in tesk_message() when they do not parse or a script still runs.
EMSCRIPTEN_KEEPALIVE int tesk_run(const char* text) {
    if (!host.driver) return 0;
    host.text.clear();
    if (host.scriptId != 0 || !host.driver->StartScript(text ? text : "", host.text)) {
        if (host.text.empty()) host.text = "a script is still running";
        return 0;
    }
    host.scriptId = host.nextScriptId++;
    WakeLoop();
    return host.scriptId;
}

// The reason the last tesk_run refused.
EMSCRIPTEN_KEEPALIVE const char* tesk_message() {
    return host.text.c_str();
}

// The scene as the harness's dump writes it, its rects in CSS pixels of the page.
EMSCRIPTEN_KEEPALIVE const char* tesk_dump() {
    if (!host.driver) return "";
    host.text = host.driver->Dump(emscripten_get_device_pixel_ratio());
    return host.text.c_str();
}

// The page hidden or left (1) or shown again (0): the game saves what it plays before the page
// writes its files out.
EMSCRIPTEN_KEEPALIVE void tesk_pause(int paused) {
    if (host.driver) host.driver->Pause(paused != 0);
}

// The browser's back gesture: the back key.
EMSCRIPTEN_KEEPALIVE void tesk_back() {
    if (!host.driver) return;
    host.driver->Back();
    WakeLoop();
}
}

#endif
