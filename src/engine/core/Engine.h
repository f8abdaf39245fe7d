#pragma once
// The engine: owns the objects, the frame cycle, input, the renderer and the scene registry.
// Game code reaches it through the small facades below (Time, Input, Scenes, Screen), which
// stand for "the platform".

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

struct SDL_Window;

namespace eng {

class GameObject;
class Component;
class Renderer;
class Audio;
class Script;
class FocusRing;

struct EngineConfig {
    bool headless = false; // no window, no sound device, test clock, no sleeping
    int width = 540;       // window size in pixels
    int height = 960;
    bool fullscreen = false;
    std::optional<std::uint32_t> seed;
    std::string dataDir;    // empty: the per-user data folder; "-" or ":memory:": in memory
    std::string scriptPath; // run this script (see Script.h)
    std::string firstScene = "Board";
    int targetFps = 30;
    std::string language; // --lang: the language of this run, over the stored choice and the system's
};

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;      // screen pixels, origin lower left, y up
    Vec2 deltaPosition; // movement since the last frame, pixels
    TouchPhase phase = TouchPhase::Began;
};

// Keys the game reads. Tab and BackTab (Shift+Tab) move the keyboard focus; Start is the gamepad's
// Start button (a pad's other buttons arrive as the keys they stand for, see PadButton).
enum class Key : std::uint8_t {
    Escape,
    Left,
    Right,
    Up,
    Down,
    W,
    A,
    S,
    D,
    Q,
    Enter,
    Space,
    F11,
    H,
    Tab,
    BackTab,
    Start,
    Count
};

// Gamepad buttons. The d-pad and the left stick are the arrow keys, A is Enter, B is the back key
// (Escape), the shoulders move the focus like Shift+Tab and Tab.
enum class PadButton : std::uint8_t { A, B, Start, Up, Down, Left, Right, LeftShoulder, RightShoulder };
[[nodiscard]] Key KeyOfPadButton(PadButton b);

// A scene builder creates every object of a scene, in the order their wakes must run.
using SceneBuilder = std::function<void()>;

class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Opens video (or the offscreen renderer), audio and the store. False with a logged reason.
    bool Init();
    // Loads config.firstScene and runs frames until quit; returns the process exit code.
    int Run();
    // One whole frame, in the order of the frame cycle. Returns false once quitting.
    bool Frame();
    // Loads the first scene immediately (for tests that drive frames by hand).
    void LoadFirstScene();
    // Loads a registered scene immediately: objects, then wakes; starts run in the next frame.
    void LoadSceneNow(const std::string& name);

    [[nodiscard]] static Engine& Current();
    [[nodiscard]] static bool HasCurrent();
    [[nodiscard]] const EngineConfig& config() const { return config_; }

    void RegisterScene(const std::string& name, SceneBuilder builder);
    // Deferred to the end of the frame.
    void LoadScene(const std::string& name);
    [[nodiscard]] const std::string& currentSceneName() const { return currentScene_; }

    // Root canvas: 1080 units wide, height = 1080 * window height / window width; it covers the
    // whole window in every shape.
    [[nodiscard]] Vec2 CanvasSize() const;
    [[nodiscard]] float PixelsPerUnit() const;
    // Output size in pixels (the drawable: on a HiDPI display larger than the window's points).
    [[nodiscard]] int WindowWidth() const { return width_; }
    [[nodiscard]] int WindowHeight() const { return height_; }
    // Canvas units (origin lower left, y up) to window pixels (origin upper left, y down) and back.
    [[nodiscard]] Vec2 CanvasToWindow(Vec2 canvas) const;
    [[nodiscard]] Vec2 WindowToCanvas(Vec2 window) const;
    // Bounding box of an object's rectangle on screen, in window pixels, after every scale and rotation.
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    [[nodiscard]] PixelRect WindowRectOf(const GameObject& o) const;
    // Resizes the window (headless: the offscreen picture); the scene sees the new canvas next frame.
    void Resize(int width, int height);

    // Time.
    [[nodiscard]] float deltaTime() const { return deltaTime_; }
    [[nodiscard]] double time() const { return time_; }
    [[nodiscard]] std::uint64_t frameCount() const { return frame_; }
    void SetTargetFrameRate(int fps);
    // How long the loop may wait after this frame: 0 when the next frame has work (something to
    // draw, a routine that runs every frame, input, a start or a load pending, music waiting for
    // its samples, a Wake), else the game seconds to the nearest timed routine, or kNothingDue
    // when nothing is timed at all. An event or a Wake ends the wait at once.
    [[nodiscard]] double IdleSeconds() const;
    static constexpr double kNothingDue = std::numeric_limits<double>::infinity();
    // The longest sleep of the desktop loop, which also reads the quit signals when it wakes.
    static constexpr double kMaxIdleSeconds = 1.0;
    // Asks for a frame as soon as possible, from any thread: a worker calls it once it has handed
    // over a result the frame takes (a hint, the online service's answers). A waiting loop wakes.
    static void Wake();
    // Caps IdleSeconds for the end of the next frame only (a driver outside the scene, such as a
    // script, that has its own deadline).
    void LimitIdle(double seconds);

    // Input, as seen by this frame.
    [[nodiscard]] int touchCount() const;
    [[nodiscard]] Touch GetTouch(int i) const;
    [[nodiscard]] bool GetKeyDown(Key k) const;

    // Injected input, as if it came from the platform; applied at the next frame's event step.
    // Positions are window pixels (origin upper left, y down).
    void InjectPointerDown(Vec2 windowPx);
    void InjectPointerMove(Vec2 windowPx);
    void InjectPointerUp(Vec2 windowPx);
    void InjectKey(Key k);
    void InjectPad(PadButton b) { InjectKey(KeyOfPadButton(b)); }

    // Quitting: the pause hook is delivered (pause = true) first, then Run returns after this frame.
    void RequestQuit(int exitCode = 0);
    // The game goes to the background (true) or comes back (false), as a host that is not SDL's
    // own sees it (a page hidden or left): the pause hooks run now, so the game in progress reaches
    // the store. Told once per change.
    void DeliverPause(bool paused);
    [[nodiscard]] bool quitting() const { return quitRequested_; }

    // Camera background.
    void SetClearColor(Color c);
    [[nodiscard]] Color clearColor() const { return clearColor_; }

    // Visual changes bump this; a frame with no change since the last drawn one is not drawn.
    static void MarkDirty();
    // Draws now if anything is pending, without running a frame's updates or routines.
    void DrawPending();
    // Draws what is pending (the script's "shot" uses it) and saves a PNG.
    bool SaveScreenshot(const std::string& path);
    // The scene as text: one line per active object, indented by depth.
    [[nodiscard]] std::string DumpScene() const;

    [[nodiscard]] Renderer& renderer() { return *renderer_; }
    [[nodiscard]] Audio& audio() { return *audio_; }
    [[nodiscard]] int framesDrawn() const { return framesDrawn_; }

    // Internal: the object world (GameObject, Component) and the frame loop's own state.
    struct Impl;
    struct Loop;
    [[nodiscard]] Impl& impl() { return *impl_; }
    [[nodiscard]] Loop& loop() { return *loop_; }

private:
    // The Wake flag, and what ends the loop's wait (the frame loop sets it from Init to the end).
    static bool WakeAsked();
    static void ClearWake();
    static void SetWaker(void (*wake)());

    static inline Engine* current_ = nullptr;
    static inline bool dirty_ = true;

    EngineConfig config_;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Loop> loop_;
    Renderer* renderer_ = nullptr; // owned by the loop
    Audio* audio_ = nullptr;
    std::string currentScene_;
    int width_ = 540;
    int height_ = 960;
    float deltaTime_ = 1.f / 30.f;
    double time_ = 0;
    std::uint64_t frame_ = 0;
    bool quitRequested_ = false;
    Color clearColor_{0.98f, 0.97f, 0.95f, 1.f};
    int framesDrawn_ = 0;
};

// Facades for game code.
namespace Time {
[[nodiscard]] float deltaTime();
[[nodiscard]] double time();
} // namespace Time

namespace Input {
[[nodiscard]] int touchCount();
[[nodiscard]] Touch GetTouch(int i);
[[nodiscard]] bool GetKeyDown(Key k);
} // namespace Input

// The keyboard focus: one control (an object with an enabled, interactable Button) that Enter,
// Space and the pad's A press. The set it moves over is what the pointer could press right now,
// so the screen or pop-up in front decides it; Tab, Shift+Tab and the arrows move in reading order.
namespace Focus {
// The focused control, settled against the screen as it stands (nullptr: none).
[[nodiscard]] GameObject* Current();
// Whether the focus ring is drawn (after a key was used, until the pointer is).
[[nodiscard]] bool RingShown();
// While this holds, the arrow keys and WASD belong to the game (the board's moves): a press clears
// the focus instead of moving it. Reset by every scene load.
void SetArrowsBelongToGame(std::function<bool()> holds);
// Drops the focus (nothing focused until a key asks for it again).
void Clear();
// The ring the engine places before each drawn frame (a FocusRing registers itself when it wakes).
void UseRing(FocusRing* ring);
} // namespace Focus

namespace Scenes {
void Load(const std::string& name);
} // namespace Scenes

namespace Application {
void SetTargetFrameRate(int fps);
} // namespace Application

} // namespace eng
