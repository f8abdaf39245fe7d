#pragma once
// What a text draws: its characters and how they are set in their rectangle.

#include <cstdint>
#include <string_view>

#include "engine/platform/Font.h"

namespace eng {

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };

struct TextRun {
    std::string_view text; // UTF-8
    Font font = Font::InterBold;
    float fontSize = 40; // canvas units
    HAlign hAlign = HAlign::Center;
    VAlign vAlign = VAlign::Middle;
    bool wrap = false;        // lines wrap at the rectangle's width
    bool shrinkToFit = false; // a single line wider than the rectangle is drawn smaller to fit
    bool balanced = false;    // wrapped lines made as even as the words allow
};

} // namespace eng
