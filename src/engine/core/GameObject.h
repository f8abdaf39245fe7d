#pragma once
// A scene object: name, tag, active flag, ordered children, components and a rectangle.
// Objects are owned by the engine; game code holds plain pointers, valid until the end of the
// frame in which the object is destroyed.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"

namespace eng {

class GameObject;

// A template builds a fresh copy of an object (with its subtree) under the given parent and
// returns its root. Scene builders hand these to components ("CellTemplate", particles ...).
using Template = std::function<GameObject*(GameObject* parent)>;

class GameObject {
public:
    GameObject(std::string name, GameObject* parent);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }

    // Activation. Activating wakes components that never woke; deactivating stops the routines
    // of every component that leaves the active hierarchy.
    void SetActive(bool active);
    [[nodiscard]] bool activeSelf() const { return active_; }
    [[nodiscard]] bool activeInHierarchy() const;

    // Hierarchy. SetParent appends as the last child (drawn on top of its siblings).
    [[nodiscard]] GameObject* parent() const { return parent_; }
    void SetParent(GameObject* newParent);
    [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
    [[nodiscard]] GameObject* child(int i) const { return children_.at(static_cast<size_t>(i)); }
    [[nodiscard]] const std::vector<GameObject*>& children() const { return children_; }
    [[nodiscard]] int siblingIndex() const;
    void SetSiblingIndex(int index);
    // First descendant (depth first, self excluded) with that name, active or not.
    [[nodiscard]] GameObject* FindChild(const std::string& childName) const;

    // Survive scene loads (only meaningful for top-level objects).
    void KeepAcrossLoads() { keep_ = true; }
    [[nodiscard]] bool keptAcrossLoads() const { return keep_; }
    [[nodiscard]] bool destroyed() const { return destroyed_; }

    [[nodiscard]] RectTransform& rect() { return rect_; }
    [[nodiscard]] const RectTransform& rect() const { return rect_; }

    // Components.
    template <class T, class... Args> T& Add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        // &T::Update names Component's own empty one unless T or a class between overrides it.
        c->updates_ = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        Attach(std::move(c));
        return ref;
    }
    template <class T> [[nodiscard]] T* Get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // The component of type T that the code which built this object put on it; its absence is a
    // mistake in that code, reported as std::logic_error rather than a null pointer.
    template <class T> [[nodiscard]] T& Require() const {
        if (auto* t = Get<T>()) return *t;
        throw std::logic_error("object '" + name_ + "' lacks a component it was built with");
    }
    // First component of type T on this object or below it, in hierarchy order.
    template <class T> [[nodiscard]] T* GetInChildren(bool includeInactive = true) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = Get<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->GetInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // Every component of type T on this object and below, in hierarchy order.
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive = true) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto* ch : children_)
            ch->CollectInChildren<T>(out, includeInactive);
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend struct Engine::Impl;
    void Attach(std::unique_ptr<Component> c);

    std::string name_;
    std::string tag_;
    bool active_ = true;
    bool keep_ = false;
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform rect_{*this};
    std::uint64_t creationIndex_ = 0;
    int updaters_ = 0; // components here with an Update of their own
};

// Create an object under parent (nullptr: top level of the current scene), active.
GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
// Build a copy from a template under parent; its components wake at once (if active).
GameObject* Instantiate(const Template& tmpl, GameObject* parent);
// Destroy an object and its subtree: it leaves look-ups at once, memory goes at the end of frame.
void Destroy(GameObject* obj);
// Look-ups among active objects: kept objects first, then the scene's, in creation order.
GameObject* Find(const std::string& name);
GameObject* FindWithTag(const std::string& tag);

} // namespace eng
