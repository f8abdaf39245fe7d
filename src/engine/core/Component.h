#pragma once
// Base of every component. The engine calls the hooks; routines started here belong to it and
// stop when its object leaves the active hierarchy, is destroyed, or its scene is unloaded.

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace eng {

class GameObject;
class RectTransform;

struct PointerEvent {
    Vec2 position; // screen pixels, origin lower left, y up
    int pointerId = 0;
    // On release: whether the pointer is still over the object that took the press.
    bool overPressedObject = false;
};

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    [[nodiscard]] GameObject& gameObject() const { return *object_; }
    [[nodiscard]] RectTransform& rect() const;

    // A disabled component gets no per-frame call and, for graphics, is not drawn.
    [[nodiscard]] bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    [[nodiscard]] bool isActiveAndEnabled() const;

    // Runs r synchronously up to its first wait, inside this call. Does nothing (and logs why)
    // when this component's object is not active in the hierarchy.
    RoutineHandle StartRoutine(Routine r);
    void StopRoutine(RoutineHandle h);
    void StopAllRoutines();

    // Hooks, called by the engine.
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    // Pointer events reach the first component, from the touched object upward, that wants them.
    [[nodiscard]] virtual bool WantsPointer() const { return false; }
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    // Words this component adds to its object's line in the scene dump (" key=value"), if any.
    [[nodiscard]] virtual std::string DumpNote() const { return {}; }
    // A plugin message addressed to this object by name (see MessageChannel.h), on the main thread.
    virtual void OnMessage(const std::string& /*method*/, const std::string& /*text*/) {}

private:
    friend class Engine;
    friend struct Engine::Impl;
    friend class GameObject;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    // Its class has an Update of its own (set when it is added): the frame calls no empty ones.
    bool updates_ = true;
};

} // namespace eng
