#pragma once
// The fonts embedded in the binary. Inter is the game's face; Liberation Sans is the engine's
// built-in font (asked for by the name "Arial.ttf"); DejaVu Sans covers any glyph the others lack.

#include <cstdint>
#include <string_view>

namespace eng {

enum class Font : std::uint8_t {
    InterRegular,
    InterBold,
    InterExtraBold,
    BuiltinRegular, // Liberation Sans Regular, "Arial.ttf"
    BuiltinBold,    // Liberation Sans Bold
    Fallback,       // DejaVu Sans
};

// Font by its platform name: "Arial.ttf" gives the built-in font; unknown names give InterRegular.
[[nodiscard]] Font FontByName(std::string_view name);

} // namespace eng
