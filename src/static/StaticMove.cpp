#include "static/StaticMove.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace {

// A tween on an object that lacks what it animates is a scene mistake; say so and do nothing.
bool Missing(const eng::GameObject* target, const void* carrier, const char* what) {
    if (target && carrier) return false;
    eng::Log::Warn(std::string("tween: ") + (target ? target->name() : std::string("(no object)")) + " has no " + what);
    return true;
}

// A tween given no curve (an empty one, left unset in the scene) runs linearly instead of sitting
// at its start value until the last step.
float Blend(const eng::Curve& curve, float u) {
    return curve.keys().empty() ? std::clamp(u, 0.f, 1.f) : curve.Evaluate(u);
}

// Objects go at the end of the frame they are destroyed in, after the end-of-frame routines; a
// tween whose target was destroyed stops there, before the memory goes.
bool Gone(const eng::GameObject* target) {
    return target->destroyed();
}

// Opacity tweens share one shape; Carrier reads and writes the value of one component type that
// holds the alpha (a colour, or a group's single opacity). The value is read once: red, green and
// blue stay as they were at the first step, and only the alpha moves.
// Time is normalised (t reaches 1 after s seconds) and advances before each blend, so the first
// applied value is already one frame into the fade. A duration of 0 or less jumps to the end.
float& AlphaOf(eng::Color& c) {
    return c.a;
}
float& AlphaOf(float& a) {
    return a;
}

template <class Carrier> eng::Routine Fade(eng::GameObject* target, bool appear, float a, float s, const char* what) {
    auto* carrier = target ? target->Get<typename Carrier::Component>() : nullptr;
    if (Missing(target, carrier, what)) co_return;
    auto c = Carrier::Get(*carrier);
    float& alpha = AlphaOf(c);
    float t = 0;
    if (appear) {
        alpha = 0;
        Carrier::Set(*carrier, c);
        target->SetActive(true);
    }
    while (s > 0 && t < 1) {
        t += eng::Time::deltaTime() / s;
        alpha += (a - alpha) * std::clamp(t, 0.f, 1.f);
        Carrier::Set(*carrier, c);
        co_await eng::EndOfFrame();
        if (Gone(target)) co_return;
    }
    alpha = a;
    Carrier::Set(*carrier, c);
    if (!appear) Carrier::Finish(*carrier, *target);
}

template <class G> struct GraphicAlpha {
    using Component = G;
    static eng::Color Get(const G& g) { return g.color(); }
    static void Set(G& g, eng::Color c) { g.SetColor(c); }
    static void Finish(G&, eng::GameObject& target) { target.SetActive(false); }
};

struct GroupAlpha {
    using Component = eng::CanvasGroup;
    static float Get(const eng::CanvasGroup& g) { return g.alpha(); }
    static void Set(eng::CanvasGroup& g, float alpha) { g.SetAlpha(alpha); }
    // Opacity back to 1 so that the next activation shows the group fully. It is set before the
    // deactivation (nothing is drawn in between) because the routine may belong to a component
    // under the target, and deactivating stops it.
    static void Finish(eng::CanvasGroup& g, eng::GameObject& target) {
        g.SetAlpha(1.f);
        target.SetActive(false);
    }
};

eng::Vec2 WorldPosition(const eng::GameObject& obj) {
    return obj.rect().LocalToCanvas().Apply({0, 0});
}

// Shifts the anchored position so that the pivot lands on a canvas point, whatever the parents'
// scale and rotation. A parent scaled to 0 cannot be undone; the position stays as it is.
void SetWorldPosition(eng::GameObject& obj, eng::Vec2 world) {
    const eng::Vec2 delta = world - WorldPosition(obj);
    eng::Vec2 local = delta;
    if (const eng::GameObject* parent = obj.parent()) {
        bool ok = false;
        const eng::Affine inv = parent->rect().LocalToCanvas().Inverse(&ok);
        if (!ok) return;
        local = inv.Apply(delta) - inv.Apply({0, 0});
    }
    obj.rect().SetAnchoredPosition(obj.rect().anchoredPosition() + local);
}

// Scale and move tweens count seconds and apply the curve before advancing, so the first applied
// value is the curve at 0 and there are always at least two steps. A duration of 0 or less jumps to
// the end value. Motion reads its start value at the first step (Begin), sets the value for the
// time normalised to 0..1 (Step) and the exact end value last (End).
template <class Motion> eng::Routine Tween(eng::GameObject* target, float s, Motion motion) {
    if (Missing(target, target, "rectangle")) co_return;
    motion.Begin(*target);
    float t = 0;
    while (s > 0 && t <= s) {
        motion.Step(*target, t / s);
        t += eng::Time::deltaTime();
        co_await eng::EndOfFrame();
        if (Gone(target)) co_return;
    }
    motion.End(*target);
}

// The anchored position, x eased by one curve and y by another.
struct AnchoredMove {
    eng::Vec2 to;
    eng::Curve curveX, curveY;
    eng::Vec2 from{}, path{};
    void Begin(eng::GameObject& o) {
        from = o.rect().anchoredPosition();
        path = to - from;
    }
    void Step(eng::GameObject& o, float u) const {
        o.rect().SetAnchoredPosition({from.x + path.x * Blend(curveX, u), from.y + path.y * Blend(curveY, u)});
    }
    void End(eng::GameObject& o) const { o.rect().SetAnchoredPosition(to); }
};

// The pivot in canvas units.
struct WorldMove {
    eng::Vec2 to;
    eng::Curve curve;
    eng::Vec2 from{}, path{};
    void Begin(eng::GameObject& o) {
        from = WorldPosition(o);
        path = to - from;
    }
    void Step(eng::GameObject& o, float u) const { SetWorldPosition(o, from + path * Blend(curve, u)); }
    void End(eng::GameObject& o) const { SetWorldPosition(o, to); }
};

// The scale, from its x: uniform on every axis, or (v, v, 0) as the scene's world-scale tweens set it.
struct Scale {
    float to;
    eng::Curve curve;
    bool flat;       // z set to 0
    bool deactivate; // the target switched off at the end
    float from = 0, path = 0;
    void Begin(const eng::GameObject& o) {
        from = o.rect().localScale().x;
        path = to - from;
    }
    void Step(eng::GameObject& o, float u) const { Set(o, from + path * Blend(curve, u)); }
    void End(eng::GameObject& o) const {
        Set(o, to);
        if (deactivate) o.SetActive(false);
    }
    void Set(eng::GameObject& o, float v) const {
        if (flat)
            o.rect().SetLocalScale({v, v, 0});
        else
            o.rect().SetUniformScale(v);
    }
};

} // namespace

eng::Routine StaticMove::ChangeUIObjectOpacity(eng::GameObject* target, bool appear, float a, float s) {
    return Fade<GraphicAlpha<eng::Image>>(target, appear, a, s, "image");
}

eng::Routine StaticMove::ChangeUIAlphaOpacity(eng::GameObject* target, bool appear, float a, float s) {
    return Fade<GroupAlpha>(target, appear, a, s, "opacity group");
}

eng::Routine StaticMove::ChangeUITextOpacity(eng::GameObject* target, bool appear, float a, float s) {
    return Fade<GraphicAlpha<eng::Text>>(target, appear, a, s, "text");
}

eng::Routine StaticMove::ChangeObjectOpacity(eng::GameObject* target, bool appear, float a, float s) {
    return Fade<GraphicAlpha<eng::Image>>(target, appear, a, s, "sprite");
}

eng::Routine StaticMove::MoveUIObjectFromAToB(eng::GameObject* target, eng::Vec2 targetPos, eng::Curve ac, float s) {
    // One curve for both axes is the two-curve move with the same curve twice.
    return MoveUIObjectFromAToBWithTwoCurves(target, targetPos, ac, ac, s);
}

eng::Routine StaticMove::MoveUIObjectFromAToBWithTwoCurves(eng::GameObject* target, eng::Vec2 targetPos, eng::Curve acX,
                                                           eng::Curve acY, float s) {
    return Tween(target, s, AnchoredMove{targetPos, std::move(acX), std::move(acY)});
}

eng::Routine StaticMove::ChangeUIObjectScale(eng::GameObject* target, float target_scale, eng::Curve ac, float s,
                                             bool deactivate) {
    return Tween(target, s, Scale{target_scale, std::move(ac), false, deactivate});
}

eng::Routine StaticMove::MoveObjectFromAToB(eng::GameObject* target, eng::Vec3 targetPos, eng::Curve ac, float s) {
    return Tween(target, s, WorldMove{{targetPos.x, targetPos.y}, std::move(ac)});
}

eng::Routine StaticMove::ChangeObjectScale(eng::GameObject* target, float target_scale, eng::Curve ac, float s) {
    return Tween(target, s, Scale{target_scale, std::move(ac), true, false});
}
