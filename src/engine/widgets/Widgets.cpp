// Setters of the user-interface components: each visible change marks the frame for drawing.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace eng {

// Repainting may call this freely: an equal colour returns before the frame is marked, so nothing
// is redrawn for it.
void Graphic::SetColor(Color c) {
    if (c == color_) return;
    color_ = c;
    Engine::MarkDirty();
}

void Image::SetSprite(Sprite s) {
    if (s == sprite_) return;
    sprite_ = std::move(s);
    Engine::MarkDirty();
}

void Image::Paint(Painter& painter, float alpha) const {
    const Color col = color();
    // The two alphas multiply: a colour at 0.5 painted with alpha 0.5 goes out at 0.25. At zero
    // nothing reaches the painter.
    if (col.a * alpha <= 0.f) return;
    painter.Shape(sprite_, col.WithAlpha(col.a * alpha));
}

void Text::Paint(Painter& painter, float alpha) const {
    const Color col = color();
    if (col.a * alpha <= 0.f || text_.empty()) return;
    painter.Words({text_, font_, fontSize_, hAlign_, vAlign_, wrap_, shrinkToFit_, balanced_},
                  col.WithAlpha(col.a * alpha));
}

void Text::SetText(std::string s) {
    if (s == text_) return;
    text_ = std::move(s);
    // The renderer's cache is keyed on this number, so it must move with the text; an equal string
    // returned above and keeps its cached raster.
    ++version_;
    Engine::MarkDirty();
}

void Text::SetFont(Font f) {
    if (f == font_) return;
    font_ = f;
    ++version_;
    Engine::MarkDirty();
}

void Text::SetFontSize(float s) {
    if (s == fontSize_) return;
    fontSize_ = s;
    ++version_;
    Engine::MarkDirty();
}

void Text::SetAlignment(HAlign h, VAlign v) {
    if (h == hAlign_ && v == vAlign_) return;
    hAlign_ = h;
    vAlign_ = v;
    // No version bump here, unlike the text, font, size and wrapping setters: Paint passes the
    // alignment on with every call.
    Engine::MarkDirty();
}

void Text::SetWrap(bool w) {
    if (w == wrap_) return;
    wrap_ = w;
    ++version_;
    Engine::MarkDirty();
}

void Text::SetBalanced(bool b) {
    if (b == balanced_) return;
    balanced_ = b;
    ++version_;
    Engine::MarkDirty();
}

void Text::SetShrinkToFit(bool on) {
    if (on == shrinkToFit_) return;
    shrinkToFit_ = on;
    ++version_;
    Engine::MarkDirty();
}

void CanvasGroup::SetAlpha(float a) {
    if (a == alpha_) return;
    alpha_ = a;
    Engine::MarkDirty();
}

void Button::Click() {
    // Actions may add actions or destroy this button's object: run over a copy.
    const auto actions = actions_;
    for (const auto& a : actions)
        if (a) a();
}

void Button::OnPointerDown(const PointerEvent&) {
    // A refused press leaves pressed_ false, so the release that follows cannot click.
    if (!interactable_ || !enabled()) return;
    pressed_ = true;
    if (pressFeedback_) rect().SetDrawScale(0.94f);
}

void Button::OnPointerUp(const PointerEvent& e) {
    // The press is cleared and the scale restored before Click, whose actions may destroy this
    // object; no member is touched after it. A button made non-interactable while held returns to
    // full size without clicking.
    const bool wasPressed = pressed_;
    pressed_ = false;
    rect().SetDrawScale(1.f);
    if (wasPressed && e.overPressedObject && interactable_ && isActiveAndEnabled()) Click();
}

} // namespace eng
