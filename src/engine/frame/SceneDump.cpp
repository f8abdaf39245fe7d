// The scene as text, for the script harness's `dump`: one line per active object, indented by depth.

#include <cstdio>
#include <string>

#include "engine/frame/EngineLoop.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Text.h"

namespace eng {

namespace {
void DumpObject(const Engine& engine, const GameObject* o, const GameObject* focused, int depth, std::string& out) {
    // Returning before the children are visited leaves out everything under an inactive or
    // destroyed object too.
    if (!o->activeSelf() || o->destroyed()) return;
    out.append(static_cast<size_t>(depth) * 2, ' ').append(o->name());
    if (const auto* t = o->Get<Text>(); t && t->enabled()) out.append(" text=\"").append(t->text()).append("\"");
    if (const auto* g = o->Get<CanvasGroup>()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(g->alpha()));
        out.append(" alpha=").append(buf);
    }
    const Vec3 s = o->rect().localScale();
    // An unscaled object gets no note, an even scale one number and an uneven one two: 1.5 by 1.5
    // gives scale=1.50, 1.5 by 2 gives scale=1.50,2.00.
    if (s.x != 1.f || s.y != 1.f) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(s.x));
        out.append(" scale=").append(buf);
        if (s.y != s.x) {
            std::snprintf(buf, sizeof buf, ",%.2f", static_cast<double>(s.y));
            out.append(buf);
        }
    }
    // Notes are joined with no separator, so a DumpNote that isn't empty has to bring its own
    // leading blank.
    for (const auto& c : o->components())
        out.append(c->DumpNote());
    if (o == focused) out.append(" focused");
    const Engine::PixelRect r = engine.WindowRectOf(*o);
    char rect[80];
    std::snprintf(rect, sizeof rect, " rect=%d,%d,%d,%d\n", r.x, r.y, r.w, r.h);
    out.append(rect);
    for (const GameObject* c : o->children())
        DumpObject(engine, c, focused, depth + 1, out);
}
} // namespace

std::string Engine::DumpScene() const {
    std::string out;
    // Has to come before loop_->focus.focused is read below, since the dump marks as focused
    // whichever object that pointer names.
    loop_->SettleFocus();
    for (const GameObject* r : impl_->roots)
        DumpObject(*this, r, loop_->focus.focused, 0, out);
    return out;
}

} // namespace eng
