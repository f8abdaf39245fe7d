/*
 * Maps a font's file or family name to an embedded font by searching a small constant table.
 */
#include "engine/platform/Font.h"

#include <array>
#include <utility>

namespace eng {

Font FontByName(std::string_view name) {
    // Platform font names as the game asks for them; the built-in "Arial" is Liberation Sans
    // (metric-compatible).
    static constexpr std::array<std::pair<std::string_view, Font>, 12> kNames{{
        {"Arial.ttf", Font::BuiltinRegular},
        {"Arial", Font::BuiltinRegular},
        {"Arial Bold.ttf", Font::BuiltinBold},
        {"Arial-Bold.ttf", Font::BuiltinBold},
        {"LiberationSans-Regular.ttf", Font::BuiltinRegular},
        {"LiberationSans-Bold.ttf", Font::BuiltinBold},
        {"Inter-Regular.otf", Font::InterRegular},
        {"Inter-Bold.otf", Font::InterBold},
        {"Inter-ExtraBold.otf", Font::InterExtraBold},
        {"Inter", Font::InterRegular},
        {"DejaVuSans.ttf", Font::Fallback},
        {"DejaVu Sans", Font::Fallback},
    }};
    // The match is exact and case-sensitive: "Arial.ttf" hits the first row and gives
    // BuiltinRegular, while "arial.ttf" hits none and falls through to InterRegular.
    for (const auto& [n, f] : kNames)
        if (n == name) return f;
    return Font::InterRegular;
}

} // namespace eng
