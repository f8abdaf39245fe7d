#include "scene/WideForm.h"

#include "engine/core/GameObject.h"
#include "scene/SceneStyle.h"

namespace {

eng::GameObject* FindBelow(eng::GameObject* root, const std::string& name) {
    for (eng::GameObject* c : root->children()) {
        if (c->name() == name) return c;
        if (eng::GameObject* deeper = FindBelow(c, name)) return deeper;
    }
    return nullptr;
}

eng::GameObject* ShadowOf(const eng::GameObject* o) {
    if (!o->parent()) return nullptr;
    for (eng::GameObject* c : o->parent()->children())
        if (c->name() == o->name() + "Shadow") return c;
    return nullptr;
}

} // namespace

void WideForm::SetSize(eng::Vec2 size, const std::string& panel) {
    size_ = size;
    homeSize_ = gameObject().rect().sizeDelta();
    if (!panel.empty()) Put(panel, {0, 0}, size);
}

void WideForm::Put(const std::string& name, eng::Vec2 pos, eng::Vec2 box, float scale) {
    eng::GameObject* o = FindBelow(&gameObject(), name);
    if (!o) return;
    Add(o, pos, box, scale);
    if (eng::GameObject* shadow = ShadowOf(o)) {
        const eng::Vec2 blur{style::metric::shadowBlur, style::metric::shadowBlur};
        const float s = scale > 0 ? scale : 1.f;
        Add(shadow, pos + style::metric::shadowOffset * s, box.x > 0 ? box + blur : eng::Vec2{}, scale);
    }
}

void WideForm::Add(eng::GameObject* o, eng::Vec2 pos, eng::Vec2 box, float scale) {
    Part p;
    p.object = o;
    p.homePos = o->rect().anchoredPosition();
    p.homeBox = o->rect().sizeDelta();
    p.homeScale = o->rect().localScale().x;
    p.pos = pos;
    p.box = box;
    p.scale = scale;
    parts_.push_back(p);
}

void WideForm::Apply(bool wide) {
    if (wide == wide_ || size_.x <= 0) return;
    wide_ = wide;
    gameObject().rect().SetSizeDelta(wide ? size_ : homeSize_);
    for (const Part& p : parts_) {
        eng::RectTransform& r = p.object->rect();
        r.SetAnchoredPosition(wide ? p.pos : p.homePos);
        if (p.box.x > 0) r.SetSizeDelta(wide ? p.box : p.homeBox);
        if (p.scale > 0) {
            const float s = wide ? p.scale : p.homeScale;
            r.SetLocalScale({s, s, 1});
        }
    }
}
