#pragma once
// Parser for colour texts "#RRGGBB" (opaque; digits in either case).

#include <optional>
#include <string_view>

#include "engine/core/Math.h"

namespace eng {

// nullopt unless the text is exactly '#' and six hexadecimal digits.
[[nodiscard]] std::optional<Color> ParseColorText(std::string_view text);

} // namespace eng
