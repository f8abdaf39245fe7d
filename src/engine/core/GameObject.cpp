/*
 * Keeps the tree of scene objects and carries objects and their components from creation through
 * waking to freeing. Impl::objects owns the objects, while parents, child lists and the roots hold
 * plain pointers that must agree with each other. An object or component that becomes active in
 * the hierarchy is woken through WakeComponent, unless deferWakes holds wakes back. Destruction
 * takes two steps: MarkDestroyed flags a whole subtree, which hides it from look-ups, and
 * FreeDestroyed later unhooks and releases it, so pointers stay valid in between.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/EngineImpl.h"
#include "engine/core/Log.h"

namespace eng {

namespace {
Engine::Impl& Impl() {
    return Engine::Current().impl();
}

// Keeps the order of the remaining siblings; a child that is not in the list changes nothing.
void EraseChild(std::vector<GameObject*>& list, GameObject* child) {
    list.erase(std::remove(list.begin(), list.end(), child), list.end());
}
} // namespace

GameObject::GameObject(std::string name, GameObject* parent) : name_(std::move(name)), parent_(parent) {}

// Releases the components only: children_ does not own its objects, so a subtree is freed because
// each object in it was flagged.
GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_ || o->destroyed_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (active == active_ || destroyed_) return;
    const bool was = activeInHierarchy();
    active_ = active;
    const bool now = activeInHierarchy();
    Engine::MarkDirty();
    // Under an inactive ancestor both values are false, so only the flag changes; the subtree
    // wakes when that ancestor is activated.
    if (!Engine::HasCurrent() || was == now) return;
    if (now)
        Impl().WakeTree(this);
    else
        Impl().StopRoutinesInTree(this);
}

void GameObject::SetParent(GameObject* newParent) {
    if (newParent == parent_ || newParent == this) return;
    // A cycle of parent links would make the upward walks in activeInHierarchy and IsKept endless,
    // so the move is refused before anything changes.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) {
            Log::Warn("SetParent: '" + name_ + "' cannot become a child of its own descendant");
            return;
        }
    auto& impl = Impl();
    // Taken before the links change, since the new parent may have a different active state.
    const bool was = activeInHierarchy();
    EraseChild(parent_ ? parent_->children_ : impl.roots, this);
    parent_ = newParent;
    (parent_ ? parent_->children_ : impl.roots).push_back(this);
    Engine::MarkDirty();
    const bool now = activeInHierarchy();
    if (now && !was) impl.WakeTree(this);
    if (!now && was) impl.StopRoutinesInTree(this);
}

int GameObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : Impl().roots;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : Impl().roots;
    const auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The size is taken after the removal, so the largest index means last: with A, B, C, moving A
    // to 5 clamps to 2 and gives B, C, A.
    const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + clamped, this);
    Engine::MarkDirty();
}

GameObject* GameObject::FindChild(const std::string& childName) const {
    for (GameObject* c : children_) {
        // Skips the whole subtree too, as destruction marks every descendant.
        if (c->destroyed_) continue;
        if (c->name_ == childName) return c;
        if (GameObject* d = c->FindChild(childName)) return d;
    }
    return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    Component* raw = c.get();
    // Add sets updates_ before calling Attach, so the count is right from here on.
    if (raw->updates_) ++updaters_;
    components_.push_back(std::move(c));
    Engine::MarkDirty();
    // A component added to a live object wakes at once, as one from a template does.
    if (Engine::HasCurrent() && Impl().deferWakes == 0 && activeInHierarchy()) Impl().WakeComponent(raw);
}

GameObject* CreateObject(std::string name, GameObject* parent) {
    return Impl().Create(std::move(name), parent);
}

GameObject* Instantiate(const Template& tmpl, GameObject* parent) {
    if (!tmpl) {
        Log::Warn("Instantiate: empty template");
        return nullptr;
    }
    auto& impl = Impl();
    // A counter rather than a flag, because templates can nest: an inner Instantiate leaves it at
    // 1 or more, and the outermost call wakes the finished tree.
    ++impl.deferWakes;
    GameObject* root = tmpl(parent);
    --impl.deferWakes;
    // The template may have ignored its parent argument. If this move already wakes the tree, the
    // call below finds the components awoken and does nothing more.
    if (root && root->parent() != parent) root->SetParent(parent);
    if (root && impl.deferWakes == 0 && root->activeInHierarchy()) impl.WakeTree(root);
    return root;
}

void Destroy(GameObject* obj) {
    if (!obj || obj->destroyed()) return;
    Impl().MarkDestroyed(obj);
}

GameObject* Find(const std::string& name) {
    auto& impl = Impl();
    // Kept objects first, then the scene's, each in creation order.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& o : impl.objects)
            if (impl.IsKept(o.get()) == (pass == 0) && o->name() == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* FindWithTag(const std::string& tag) {
    auto& impl = Impl();
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& o : impl.objects)
            if (impl.IsKept(o.get()) == (pass == 0) && o->tag() == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

// ---- Engine::Impl: object bookkeeping ----

GameObject* Engine::Impl::Create(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(std::move(name), parent);
    GameObject* raw = obj.get();
    // Indices grow in step with the list, and freeing keeps its order, so walking objects is
    // walking in creation order.
    raw->creationIndex_ = nextCreationIndex++;
    objects.push_back(std::move(obj));
    (parent ? parent->children_ : roots).push_back(raw);
    Engine::MarkDirty();
    return raw;
}

// The topmost ancestor decides; the flag on a nested object has no effect here.
bool Engine::Impl::IsKept(const GameObject* o) const {
    while (o->parent())
        o = o->parent();
    return o->keptAcrossLoads();
}

void Engine::Impl::WakeComponent(Component* c) {
    if (c->awoken_ || c->destroyed_) return;
    // Set before the hook, so an Awake that toggles its own object cannot wake the component
    // twice. Queuing before the hook also puts its start ahead of those of components woken inside
    // it.
    c->awoken_ = true;
    startQueue.push_back(c);
    c->Awake();
}

void Engine::Impl::WakeTree(GameObject* root) {
    if (deferWakes > 0) return;
    // Components and children may change under the hooks: walk by index and re-check.
    for (size_t i = 0; i < root->components_.size(); ++i) {
        // An earlier Awake may have deactivated or destroyed this object, which ends the walk.
        if (!root->activeInHierarchy()) return;
        WakeComponent(root->components_[i].get());
    }
    for (size_t i = 0; i < root->children_.size(); ++i) {
        GameObject* ch = root->children_[i];
        if (ch->activeInHierarchy()) WakeTree(ch);
    }
}

void Engine::Impl::StopRoutinesOf(Component* c) {
    for (auto& r : routines)
        if (r->owner == c && r->handle) Stop(r->id);
}

void Engine::Impl::StopRoutinesInTree(GameObject* root) {
    if (routines.empty()) return;
    for (auto& c : root->components_)
        StopRoutinesOf(c.get());
    for (GameObject* ch : root->children_)
        StopRoutinesInTree(ch);
}

void Engine::Impl::MarkDestroyed(GameObject* root) {
    StopRoutinesInTree(root);
    // A lambda cannot name itself, so it receives itself as an argument in order to recurse.
    auto mark = [](auto& self, GameObject* o) -> void {
        o->destroyed_ = true;
        for (auto& c : o->components_)
            c->destroyed_ = true;
        for (GameObject* ch : o->children_)
            self(self, ch);
    };
    mark(mark, root);
    anyDestroyed = true;
    Engine::MarkDirty();
}

void Engine::Impl::FreeDestroyed() {
    if (!anyDestroyed) return;
    // Cleared first, so a Destroy made while this runs sets it again and the next call does
    // another pass.
    anyDestroyed = false;
    if (observer) observer->BeforeFreeing();
    // Unhook every destroyed object from a live parent (or the roots) first, then free them.
    for (auto& o : objects) {
        if (!o->destroyed_) continue;
        GameObject* p = o->parent_;
        if (!p)
            EraseChild(roots, o.get());
        else if (!p->destroyed_)
            EraseChild(p->children_, o.get());
    }
    // The queue holds plain pointers, which would dangle once the components are freed.
    std::erase_if(startQueue, [](Component* c) { return c->destroyed_; });
    // Routines of destroyed objects were stopped when they were marked; any frame still held
    // (it was running then) goes now, before its owner's memory.
    for (auto& r : routines)
        if (r->owner && r->owner->destroyed_ && r->handle && !r->running) {
            r->handle.destroy();
            r->handle = {};
        }
    std::erase_if(routines, [](const std::unique_ptr<RoutineEntry>& r) { return !r->handle && !r->running; });
    // Moved out first, so destructors run when objects already holds live entries only and is no
    // longer being changed.
    std::vector<std::unique_ptr<GameObject>> dead;
    for (auto& o : objects)
        if (o->destroyed_) dead.push_back(std::move(o));
    std::erase_if(objects, [](const std::unique_ptr<GameObject>& o) { return !o; });
    dead.clear();
}

} // namespace eng
