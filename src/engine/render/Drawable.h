#pragma once
// What the renderer asks of the components it meets walking the tree, depth first. The widgets
// implement it; the renderer knows no widget type, only these questions and its own primitives.

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextRun.h"

namespace eng {

// The renderer's primitives, as a component draws itself with them: they fill its object's
// rectangle, at the scale and rotation the object is drawn at.
class Painter {
public:
    // A shape or an icon filling the rectangle, tinted by `color`.
    virtual void Shape(const Sprite& sprite, Color color) = 0;
    // A text set in the rectangle in `color`.
    virtual void Words(const TextRun& text, Color color) = 0;

protected:
    ~Painter() = default;
};

class Drawable {
public:
    virtual ~Drawable() = default;
    // The opacity this component lays over its object and everything below it, 0..1.
    [[nodiscard]] virtual float Opacity() const { return 1.f; }
    // Whether the object's children are drawn only inside its rectangle.
    [[nodiscard]] virtual bool ClipsChildren() const { return false; }
    // Draws the component with the painter's primitives at `alpha`, the opacity of its object.
    virtual void Paint(Painter& /*painter*/, float /*alpha*/) const {}
};

} // namespace eng
