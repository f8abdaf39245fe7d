#pragma once
// UTF-8 text laid out in its rectangle, rasterised at its final pixel size.

#include <string>

#include "engine/platform/Font.h"
#include "engine/render/TextRun.h"
#include "engine/widgets/Graphic.h"

namespace eng {

class Text : public Graphic {
public:
    Text() = default;
    Text(std::string s, Font f, float size, Color c = {}, HAlign h = HAlign::Center, VAlign v = VAlign::Middle)
        : text_(std::move(s)), font_(f), fontSize_(size), hAlign_(h), vAlign_(v) {
        SetColor(c);
    }

    [[nodiscard]] const std::string& text() const { return text_; }
    void SetText(std::string s);
    [[nodiscard]] Font font() const { return font_; }
    void SetFont(Font f);
    // Font size in canvas units (the height of a line, as the designer would set it).
    [[nodiscard]] float fontSize() const { return fontSize_; }
    void SetFontSize(float s);
    [[nodiscard]] HAlign hAlign() const { return hAlign_; }
    [[nodiscard]] VAlign vAlign() const { return vAlign_; }
    void SetAlignment(HAlign h, VAlign v);
    // Wrap lines at the rectangle's width (long bodies).
    [[nodiscard]] bool wrap() const { return wrap_; }
    void SetWrap(bool w);
    // Wrapped lines are made as even as the words allow, in as few lines as the width needs, so a
    // short last word never hangs alone on a line of its own.
    [[nodiscard]] bool balanced() const { return balanced_; }
    void SetBalanced(bool b);
    // A single line wider than the rectangle is drawn at the smaller size that fits it (numbers
    // that keep growing); the font size stays what was set.
    [[nodiscard]] bool shrinkToFit() const { return shrinkToFit_; }
    void SetShrinkToFit(bool on);
    // Bumped whenever what the text rasterises to changes (the renderer's cache key).
    [[nodiscard]] std::uint32_t version() const { return version_; }
    // Its characters as they are set, in its colour (nothing when empty).
    void Paint(Painter& painter, float alpha) const override;

private:
    std::string text_;
    Font font_ = Font::InterBold;
    float fontSize_ = 40;
    HAlign hAlign_ = HAlign::Center;
    VAlign vAlign_ = VAlign::Middle;
    bool wrap_ = false;
    bool balanced_ = false;
    bool shrinkToFit_ = false;
    std::uint32_t version_ = 1;
};

} // namespace eng
