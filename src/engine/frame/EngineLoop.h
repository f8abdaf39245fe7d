#pragma once
// The frame loop's private state: the devices, the input as it arrives, the keyboard focus, the
// registered scenes. Shared by the frame room's sources only.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/EngineImpl.h"
#include "engine/frame/Actions.h"
#include "engine/frame/FrameClock.h"
#include "engine/frame/Gamepads.h"
#include "engine/platform/FrameHost.h"
#include "engine/render/Renderer.h"

namespace eng {

// Input as it arrives from the platform (or a script), applied at the next frame's event step.
struct PointerInput {
    enum class Kind : std::uint8_t { Down, Move, Up };
    Kind kind = Kind::Down;
    Vec2 windowPx;
};

class Button;

// The keyboard focus (Focus.cpp).
struct FocusState {
    GameObject* focused = nullptr;
    // Controls focused before, the latest last: closing a pop-up gives the focus back to where it was.
    std::vector<GameObject*> earlier;
    bool ringShown = false;
    std::function<bool()> arrowsBelongToGame;
    FocusRing* ring = nullptr;
    // The controls the pointer could press now, in reading order (reused, so settling allocates nothing
    // once warm).
    struct Control {
        GameObject* object = nullptr;
        Button* button = nullptr;
        Vec2 min, max; // canvas units
        int row = 0;
    };
    std::vector<Control> controls;
};

struct Engine::Loop final : WorldObserver {
    explicit Loop(Engine& e) : engine(e), world(e.impl()) {}
    // Drops the press and the focus held on objects about to be freed.
    void BeforeFreeing() override;

    Engine& engine;
    Engine::Impl& world;

    std::map<std::string, SceneBuilder> scenes;
    std::string pendingScene;

    // Input.
    std::vector<PointerInput> pendingPointer;
    std::vector<PointerInput> laterPointer; // a release that arrived in the frame of its press
    std::vector<Key> pendingKeys;
    std::array<bool, static_cast<size_t>(Key::Count)> keyDown{};
    bool touchActive = false;
    bool touchEndedThisFrame = false;
    Touch touch{};
    Vec2 lastTouchWindowPx{};
    Component* pressTarget = nullptr;
    GameObject* pressObject = nullptr;

    FocusState focus;
    Gamepads pads;

    bool focusAnnounced = false;

    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Audio> audio;
    FrameClock clock;
    double idleLimit = -1;                   // LimitIdle for this frame; negative when none
    std::unique_ptr<FrameDriver> hostDriver; // what a host that paces the frames drives

    // Output pixels per window point (2 on a HiDPI display), for mouse positions.
    Vec2 pointsToPixels{1.f, 1.f};
    // Takes the renderer's output size as the engine's, after opening or any resize.
    void UpdateOutputSize();
    [[nodiscard]] Vec2 ToOutput(Sint32 x, Sint32 y) const;

    // Frame steps.
    void PollPlatformEvents();
    void ApplyInput();
    void DeliverPointer(const PointerInput& p);
    void DoSceneLoad(const std::string& name);
    // Whether a key standing for the action went down this frame.
    [[nodiscard]] bool ActionDown(Action a) const;

    // Focus (Focus.cpp).
    void CollectFocusable();
    // Keeps the focus on a control that can be pressed: else an earlier one, else the main action.
    void SettleFocus();
    // Tab, Shift+Tab, the arrows, Enter and Space of this frame.
    void HandleFocusKeys();
    void OnPointerPressForFocus();
    // Before drawing: the ring follows the focus.
    void PlaceFocusRing();
    // Before destroyed objects are freed.
    void ForgetDestroyedFocus();
    void ResetFocus();
};

} // namespace eng
