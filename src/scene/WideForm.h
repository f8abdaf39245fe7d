#pragma once
// A card's form in a landscape window. A card laid out for a phone is tall and narrow: scaled for
// a landscape window's height, the tallest ones would leave the small ones tiny beside them. So
// each card has a landscape form too, all of about one height: the tall cards set their parts
// side by side, the small ones take larger type and controls and more room between them. The
// card keeps its phone form as built; this component remembers it and switches between the two.
// A square window takes the landscape form narrowed: a wider card's columns drawn closer and its
// parts smaller, to squareWidth across, at the same height (a form that narrow already is kept).

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {
class GameObject;
}

class WideForm : public eng::Component {
public:
    // The card's size in its landscape form (its own rectangle, and the panel drawn for it, if
    // named).
    void SetSize(eng::Vec2 size, const std::string& panel = "");
    // A part (a child of the card, or of one of its children, found by name) placed at pos in the
    // landscape form, with its drop shadow; a box of zero keeps its size, a scale of zero its scale.
    void Put(const std::string& name, eng::Vec2 pos, eng::Vec2 box = {}, float scale = 0.f);
    enum class Form { Phone, Landscape, Square };
    // Takes that form.
    void Apply(Form form);
    [[nodiscard]] bool wide() const { return form_ != Form::Phone; }
    // The widest card of a square window (design units, without its shadow).
    static constexpr float squareWidth = 620.f;
    [[nodiscard]] eng::Vec2 WideSize() const { return size_; }

private:
    struct Part {
        eng::GameObject* object = nullptr;
        eng::Vec2 homePos{}, homeBox{}, pos{}, box{};
        float homeScale = 1.f, scale = 0.f;
        bool panel = false; // the card's panel (or its shadow): narrowed, not shrunk
    };
    void Add(eng::GameObject* o, eng::Vec2 pos, eng::Vec2 box, float scale, bool panel);
    void PutPart(const std::string& name, eng::Vec2 pos, eng::Vec2 box, float scale, bool panel);

    std::vector<Part> parts_;
    eng::Vec2 size_{}, homeSize_{};
    Form form_ = Form::Phone;
};
