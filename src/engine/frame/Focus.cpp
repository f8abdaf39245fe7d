// The keyboard focus. The controls it moves over are the ones a pointer could press at their
// centre right now: whatever covers the screen (a pop-up's background, the cover of a screen
// change) takes them out, so the screen or pop-up in front decides the set without being told.

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/frame/EngineLoop.h"
#include "engine/frame/FocusRing.h"
#include "engine/frame/HitTest.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"

namespace eng {

namespace {
// How many earlier focuses are remembered (one per pop-up or screen stacked over another is plenty).
constexpr size_t kEarlier = 8;
} // namespace

void Engine::Loop::CollectFocusable() {
    auto& list = focus.controls;
    list.clear();
    for (const auto& owned : world.objects) {
        GameObject* o = owned.get();
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        auto* button = o->Get<Button>();
        if (!button || !button->enabled() || !button->interactable()) continue;
        const RectTransform& r = o->rect();
        const Affine m = r.LocalToCanvas();
        const Vec2 lo = r.LocalMin();
        const Vec2 size = r.Size();
        Vec2 min{1e30f, 1e30f};
        Vec2 max{-1e30f, -1e30f};
        for (const Vec2 corner : {lo, Vec2{lo.x + size.x, lo.y}, Vec2{lo.x, lo.y + size.y}, lo + size}) {
            const Vec2 p = m.Apply(corner);
            min = {std::min(min.x, p.x), std::min(min.y, p.y)};
            max = {std::max(max.x, p.x), std::max(max.y, p.y)};
        }
        if (max.x - min.x < 1.f || max.y - min.y < 1.f) continue; // shrunk away
        const Component* hit = HitTest(world.roots, {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}, nullptr);
        if (!hit || &hit->gameObject() != o) continue;
        list.push_back({o, button, min, max, 0});
    }
    // Reading order: rows from the top, each row left to right. A control whose middle lies within
    // the height of the row's first (highest) control belongs to that row.
    std::sort(list.begin(), list.end(), [](const FocusState::Control& a, const FocusState::Control& b) {
        if (a.max.y != b.max.y) return a.max.y > b.max.y;
        return a.min.x < b.min.x;
    });
    int row = -1;
    float rowTop = 0;
    float rowBottom = 0;
    for (auto& c : list) {
        const float middle = (c.min.y + c.max.y) * 0.5f;
        if (row < 0 || middle < rowBottom || middle > rowTop) {
            ++row;
            rowTop = c.max.y;
            rowBottom = c.min.y;
        }
        c.row = row;
    }
    std::stable_sort(list.begin(), list.end(), [](const FocusState::Control& a, const FocusState::Control& b) {
        if (a.row != b.row) return a.row < b.row;
        return a.min.x < b.min.x;
    });
}

void Engine::Loop::SettleFocus() {
    CollectFocusable();
    const auto& list = focus.controls;
    const auto there = [&list](const GameObject* o) {
        return std::any_of(list.begin(), list.end(), [o](const FocusState::Control& c) { return c.object == o; });
    };
    if (focus.focused && there(focus.focused)) return;
    auto& earlier = focus.earlier;
    if (focus.focused) {
        std::erase(earlier, focus.focused);
        earlier.push_back(focus.focused);
        if (earlier.size() > kEarlier) earlier.erase(earlier.begin());
    }
    focus.focused = nullptr;
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it)
        if (there(*it)) {
            focus.focused = *it;
            earlier.erase(std::next(it).base());
            return;
        }
    for (const auto& c : list)
        if (c.button->focusDefault()) {
            focus.focused = c.object;
            return;
        }
}

void Engine::Loop::HandleFocusKeys() {
    const bool gameArrows = focus.arrowsBelongToGame && focus.arrowsBelongToGame();
    if (gameArrows && (ActionDown(Action::MoveLeft) || ActionDown(Action::MoveRight) || ActionDown(Action::MoveDown) ||
                       ActionDown(Action::MoveUp))) {
        // A move on the board: the focus goes with it, so Enter cannot press a control unseen.
        if (focus.focused || focus.ringShown) Engine::MarkDirty();
        focus.focused = nullptr;
        focus.ringShown = false;
    }
    int step = 0;    // along the reading order
    int rowStep = 0; // to the row above or below
    if (ActionDown(Action::Next))
        step = 1;
    else if (ActionDown(Action::Previous))
        step = -1;
    else if (!gameArrows) {
        if (ActionDown(Action::MoveRight)) step = 1;
        if (ActionDown(Action::MoveLeft)) step = -1;
        if (ActionDown(Action::MoveDown)) rowStep = 1;
        if (ActionDown(Action::MoveUp)) rowStep = -1;
    }
    const bool press = ActionDown(Action::Press);
    if (step == 0 && rowStep == 0 && !press) return;

    SettleFocus();
    const auto& list = focus.controls;
    if (!focus.ringShown) {
        focus.ringShown = true;
        Engine::MarkDirty();
        // The first key shows where the focus is; only the next one moves it, so the player sees
        // the ring before it goes anywhere.
        const bool placed = std::any_of(list.begin(), list.end(),
                                        [this](const FocusState::Control& c) { return c.object == focus.focused; });
        if (placed) step = rowStep = 0;
    }
    if ((step != 0 || rowStep != 0) && !list.empty()) {
        const auto at = std::find_if(list.begin(), list.end(),
                                     [this](const FocusState::Control& c) { return c.object == focus.focused; });
        const int n = static_cast<int>(list.size());
        if (at == list.end()) {
            // Nothing focused yet: forward starts at the first control, backward at the last.
            focus.focused = (step > 0 || rowStep > 0) ? list.front().object : list.back().object;
        } else if (step != 0) {
            const int i = static_cast<int>(at - list.begin());
            focus.focused = list[static_cast<size_t>((i + step + n) % n)].object;
        } else {
            const int rows = list.back().row + 1;
            const int target = (at->row + rowStep + rows) % rows;
            const float x = (at->min.x + at->max.x) * 0.5f;
            const FocusState::Control* best = nullptr;
            for (const auto& c : list)
                if (c.row == target && (!best || std::fabs((c.min.x + c.max.x) * 0.5f - x) <
                                                     std::fabs((best->min.x + best->max.x) * 0.5f - x)))
                    best = &c;
            if (best) focus.focused = best->object;
        }
        Engine::MarkDirty();
    }
    if (press && focus.focused) {
        for (const auto& c : list)
            if (c.object == focus.focused) {
                c.button->Click();
                break;
            }
    }
}

void Engine::Loop::OnPointerPressForFocus() {
    if (focus.ringShown) {
        focus.ringShown = false;
        Engine::MarkDirty();
    }
    // A press on a control takes the focus there; on the board any other press starts a swipe,
    // which clears it like a move by key.
    auto* button = pressTarget ? dynamic_cast<Button*>(pressTarget) : nullptr;
    if (button)
        focus.focused = pressObject;
    else if (focus.arrowsBelongToGame && focus.arrowsBelongToGame())
        focus.focused = nullptr;
}

namespace {
// How a control is drawn, for the ring around it (its box is `width` canvas units wide): the scale
// it is drawn at, and its face's corner radius in canvas units, so that the ring runs around it at
// the same distance everywhere. A round face gives a pill.
RingOutline OutlineOf(const GameObject& control, float width) {
    const float own = control.rect().Size().x;
    RingOutline o;
    o.scale = own > 0 ? width / own : 1.f;
    if (const Image* face = control.Get<Image>()) {
        if (face->sprite().kind == SpriteKind::RoundedRect) o.corner = face->sprite().radius * o.scale;
        if (face->sprite().kind == SpriteKind::Circle) o.corner = width;
    }
    return o;
}
} // namespace

void Engine::Loop::PlaceFocusRing() {
    if (!focus.ring) return;
    if (!focus.ringShown) {
        focus.ring->Frame(false, {}, {});
        return;
    }
    // A screen that has just come to the front brings its main action under the ring.
    SettleFocus();
    for (const auto& c : focus.controls)
        if (c.object == focus.focused) {
            // Above everything, a dialog made after the ring included.
            GameObject& ringObject = focus.ring->gameObject();
            if (!ringObject.parent() && !world.roots.empty() && world.roots.back() != &ringObject)
                ringObject.SetSiblingIndex(static_cast<int>(world.roots.size()));
            focus.ring->Frame(true, c.min, c.max, OutlineOf(*c.object, c.max.x - c.min.x));
            return;
        }
    focus.ring->Frame(false, {}, {});
}

void Engine::Loop::BeforeFreeing() {
    if (pressObject && pressObject->destroyed()) {
        pressObject = nullptr;
        pressTarget = nullptr;
    }
    ForgetDestroyedFocus();
}

void Engine::Loop::ForgetDestroyedFocus() {
    if (focus.focused && focus.focused->destroyed()) focus.focused = nullptr;
    std::erase_if(focus.earlier, [](const GameObject* o) { return o->destroyed(); });
    if (focus.ring && focus.ring->gameObject().destroyed()) focus.ring = nullptr;
    focus.controls.clear();
}

void Engine::Loop::ResetFocus() {
    // The rule belongs to the scene that set it; the ring and the focus go with their objects.
    focus.arrowsBelongToGame = {};
}

namespace Focus {
GameObject* Current() {
    auto& im = Engine::Current().loop();
    im.SettleFocus();
    return im.focus.focused;
}
bool RingShown() {
    return Engine::Current().loop().focus.ringShown;
}
void SetArrowsBelongToGame(std::function<bool()> holds) {
    Engine::Current().loop().focus.arrowsBelongToGame = std::move(holds);
}
void Clear() {
    auto& im = Engine::Current().loop();
    if (im.focus.focused) Engine::MarkDirty();
    im.focus.focused = nullptr;
}
void UseRing(FocusRing* ring) {
    Engine::Current().loop().focus.ring = ring;
}
} // namespace Focus

} // namespace eng
