/*
 * Checks that a colour text is a hash sign followed by exactly six hex digits in either case, and
 * nothing more. Accepted texts become channels from 0 to 1 with full alpha; the others must give
 * an empty optional.
 */
#include "engine/widgets/ColorText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ColorText, ReadsSixHexDigitsAsAnOpaqueColour) {
    struct Case {
        const char* text;
        int r, g, b;
    };
    for (const Case& c :
         {Case{"#000000", 0, 0, 0}, Case{"#FFFFFF", 255, 255, 255}, Case{"#ffffff", 255, 255, 255},
          Case{"#EDC22E", 0xED, 0xC2, 0x2E}, Case{"#776e65", 0x77, 0x6E, 0x65}, Case{"#0a0B0c", 10, 11, 12}}) {
        const auto color = eng::ParseColorText(c.text);
        ASSERT_TRUE(color.has_value()) << c.text;
        // Each pair of digits is divided by 255, so the ED of "#EDC22E" is 237 / 255, about 0.93.
        EXPECT_FLOAT_EQ(color->r, static_cast<float>(c.r) / 255.f) << c.text;
        EXPECT_FLOAT_EQ(color->g, static_cast<float>(c.g) / 255.f) << c.text;
        EXPECT_FLOAT_EQ(color->b, static_cast<float>(c.b) / 255.f) << c.text;
        EXPECT_FLOAT_EQ(color->a, 1.f) << c.text;
    }
}

TEST(ColorText, RejectsEverythingElse) {
    // Texts such as "#-12345" and "#0x1234" have the right seven characters, so a length check
    // alone lets them through; a number parser that takes signs, blanks or prefixes would as well.
    for (const std::string text : {"", "#", "#12345", "#1234567", "123456", " #123456", "#123456 ", "#12345G",
                                   "#-12345", "#+12345", "#0x1234", "#12 456", "##12345", "#FFFFFFFF"}) {
        EXPECT_FALSE(eng::ParseColorText(text).has_value()) << '"' << text << '"';
    }
    // Bytes that are not ASCII (and a NUL inside the digits) are not digits either.
    EXPECT_FALSE(eng::ParseColorText(std::string("#12\0"
                                                 "456",
                                                 7))
                     .has_value());
    // Three two-byte letters after the hash also make seven bytes, so this has to fail on the
    // digits and not on the length.
    EXPECT_FALSE(eng::ParseColorText("#\xc3\xa9\xc3\xa9\xc3\xa9").has_value());
}

} // namespace
