#pragma once
// A card's form in a landscape window. A card laid out for a phone is tall and narrow: scaled for
// a landscape window's height, the tallest ones would leave the small ones tiny beside them. So
// each card has a landscape form too, all of about one height: the tall cards set their parts
// side by side, the small ones take larger type and controls and more room between them. The
// card keeps its phone form as built; this component remembers it and switches between the two.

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
    // Takes the landscape form (or back the phone one).
    void Apply(bool wide);
    [[nodiscard]] bool wide() const { return wide_; }
    // The form is no wider than a phone's card, so it serves a square window's wide layout too.
    bool narrow = false;
    [[nodiscard]] eng::Vec2 WideSize() const { return size_; }

private:
    struct Part {
        eng::GameObject* object = nullptr;
        eng::Vec2 homePos{}, homeBox{}, pos{}, box{};
        float homeScale = 1.f, scale = 0.f;
    };
    void Add(eng::GameObject* o, eng::Vec2 pos, eng::Vec2 box, float scale);

    std::vector<Part> parts_;
    eng::Vec2 size_{}, homeSize_{};
    bool wide_ = false;
};
