// The scene as text, for the script harness's `dump`: one line per active object, indented by depth.

#include <cstdio>
#include <sstream>
#include <string>

#include "engine/frame/EngineLoop.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Text.h"

namespace eng {

namespace {
void DumpObject(const Engine& engine, const GameObject* o, const GameObject* focused, int depth,
                std::ostringstream& out) {
    if (!o->activeSelf() || o->destroyed()) return;
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << o->name();
    if (const auto* t = o->Get<Text>(); t && t->enabled()) out << " text=\"" << t->text() << '"';
    if (const auto* g = o->Get<CanvasGroup>()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(g->alpha()));
        out << " alpha=" << buf;
    }
    const Vec3 s = o->rect().localScale();
    if (s.x != 1.f || s.y != 1.f) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(s.x));
        out << " scale=" << buf;
        if (s.y != s.x) {
            std::snprintf(buf, sizeof buf, ",%.2f", static_cast<double>(s.y));
            out << buf;
        }
    }
    for (const auto& c : o->components())
        out << c->DumpNote();
    if (o == focused) out << " focused";
    const Engine::PixelRect r = engine.WindowRectOf(*o);
    out << " rect=" << r.x << ',' << r.y << ',' << r.w << ',' << r.h << '\n';
    for (const GameObject* c : o->children())
        DumpObject(engine, c, focused, depth + 1, out);
}
} // namespace

std::string Engine::DumpScene() const {
    std::ostringstream out;
    loop_->SettleFocus();
    for (const GameObject* r : impl_->roots)
        DumpObject(*this, r, loop_->focus.focused, 0, out);
    return out.str();
}

} // namespace eng
