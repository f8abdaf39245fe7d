/*
 * Switches a card between its built layout and a wide one by moving, resizing and scaling
 * registered parts. Registering a part copies its current position, box and scale as the values to
 * return to, so SetSize and Put belong before the first switch. Apply then writes either set to
 * every entry, through plain pointers that must still be valid.
 */
#include "scene/WideForm.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "scene/SceneStyle.h"

namespace {

// Depth first, so among equal names the first child's subtree wins; root itself is not matched.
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
    if (!panel.empty()) PutPart(panel, {0, 0}, size, 0.f, true);
}

void WideForm::Put(const std::string& name, eng::Vec2 pos, eng::Vec2 box, float scale) {
    PutPart(name, pos, box, scale, false);
}

void WideForm::PutPart(const std::string& name, eng::Vec2 pos, eng::Vec2 box, float scale, bool panel) {
    eng::GameObject* o = FindBelow(&gameObject(), name);
    if (!o) return;
    Add(o, pos, box, scale, panel);
    if (eng::GameObject* shadow = ShadowOf(o)) {
        const eng::Vec2 blur{style::metric::shadowBlur, style::metric::shadowBlur};
        const float s = scale > 0 ? scale : 1.f;
        // The offset grows with the part's scale. A zero box stays zero, since adding blur to it
        // would make Apply resize the shadow.
        Add(shadow, pos + style::metric::shadowOffset * s, box.x > 0 ? box + blur : eng::Vec2{}, scale, panel);
    }
}

void WideForm::Add(eng::GameObject* o, eng::Vec2 pos, eng::Vec2 box, float scale, bool panel) {
    Part p;
    p.object = o;
    p.homePos = o->rect().anchoredPosition();
    p.homeBox = o->rect().sizeDelta();
    p.homeScale = o->rect().localScale().x;
    p.pos = pos;
    p.box = box;
    p.scale = scale;
    p.panel = panel;
    parts_.push_back(p);
}

void WideForm::Apply(Form form) {
    // Until SetSize gives a width, form_ stays Phone; this also keeps zero out of the division
    // below.
    if (form == form_ || size_.x <= 0) return;
    form_ = form;
    // A square window's form: the landscape one drawn closer across, its parts shrunk by as much.
    const float k = form == Form::Square ? std::min(1.f, squareWidth / size_.x) : 1.f;
    const auto across = [k](eng::Vec2 v) { return eng::Vec2{v.x * k, v.y}; };
    const bool phone = form == Form::Phone;
    gameObject().rect().SetSizeDelta(phone ? homeSize_ : across(size_));
    for (const Part& p : parts_) {
        eng::RectTransform& r = p.object->rect();
        r.SetAnchoredPosition(phone ? p.homePos : across(p.pos));
        // The panel and its shadow lose what the card loses across.
        const eng::Vec2 box = p.panel ? eng::Vec2{p.box.x - size_.x * (1.f - k), p.box.y} : p.box;
        // With size_.x 1000, k is 0.62: a panel 1000 wide becomes 620, while another part at x 300
        // moves to 186 at 0.62 of its scale.
        if (p.box.x > 0) r.SetSizeDelta(phone ? p.homeBox : box);
        const float s = phone ? p.homeScale : (p.scale > 0 ? p.scale : p.homeScale) * (p.panel ? 1.f : k);
        r.SetLocalScale({s, s, 1});
    }
}
