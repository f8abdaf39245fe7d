/*
 * Turns the hex-text colour tables into eng::Color arrays in StaticData::state. Initialize sets
 * the cell count, clears the tile and text arrays and ends in ApplyTheme, which fills them for the
 * chosen theme. NumberColor measures contrast against the theme table, not the resolved arrays, so
 * it also answers for a theme that is not applied. The arrays are a snapshot: after state.theme or
 * state.highContrast changes, ApplyTheme has to run again.
 */
#include "static/ThemeManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/widgets/ColorText.h"
#include "static/StaticData.h"

static_assert(ThemeManager::numberOfCellColor == std::tuple_size_v<decltype(StaticState::cellColors)>);
static_assert(ThemeManager::numberOfTextColor == std::tuple_size_v<decltype(StaticState::textColors)>);

namespace {

// The tables are checked by the tests; white only guards against a typo slipping through.
eng::Color ToColor(std::string_view text) {
    return eng::ParseColorText(text).value_or(eng::Color{});
}

} // namespace

const std::array<std::string_view, 30>& ThemeManager::ThemeTable(std::int32_t theme) {
    // Brown is 2 and purple 3, whatever the order of the tables above.
    switch (theme) {
    case 1: return blueTheme;
    case 2: return brownTheme;
    case 3: return purpleTheme;
    case 4: return greenTheme;
    default: return classicTheme;
    }
}

double ThemeManager::RelativeLuminance(eng::Color c) {
    // The luminance weights apply to linear light, so the sRGB curve is undone first; the clamp
    // keeps the result within 0 to 1.
    const auto linear = [](float channel) {
        const double v = std::clamp(static_cast<double>(channel), 0.0, 1.0);
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double ThemeManager::ContrastRatio(eng::Color a, eng::Color b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

eng::Color ThemeManager::NumberColor(std::int32_t theme, int entry, bool highContrast) {
    const int i = std::clamp(entry, 0, numberOfCellColor - 1);
    const eng::Color usual = ToColor(colorForText[i < 2 ? 0u : 1u]);
    if (!highContrast) return usual;
    const eng::Color tile = ToColor(ThemeTable(theme)[static_cast<size_t>(i)]);
    for (const eng::Color c : {usual, ToColor(darkNumberColor)})
        if (ContrastRatio(c, tile) >= minimumContrast) return c;
    // Reached by tiles of middling luminance. At 0.20 white gives 1.05 / 0.25 = 4.2 and the cocoa
    // about 4.3, both under 4.5, while black gives 0.25 / 0.05 = 5.
    const eng::Color black{0, 0, 0, 1};
    const eng::Color white{1, 1, 1, 1};
    return ContrastRatio(black, tile) >= ContrastRatio(white, tile) ? black : white;
}

void ThemeManager::Initialize() {
    StaticData::state.cellColorCount = numberOfCellColor;
    StaticData::state.cellColors = {};
    StaticData::state.textColors = {};
    ApplyTheme();
}

void ThemeManager::ApplyTheme() {
    const auto& table = ThemeTable(StaticData::state.theme);
    for (int i = 0; i < numberOfCellColor; ++i)
        StaticData::state.cellColors[static_cast<size_t>(i)] = ToColor(table[static_cast<size_t>(i)]);
    for (int i = 0; i < numberOfTextColor; ++i)
        StaticData::state.textColors[static_cast<size_t>(i)] = ToColor(colorForText[static_cast<size_t>(i)]);
    for (int i = 0; i < numberOfCellColor; ++i)
        StaticData::state.numberColors[static_cast<size_t>(i)] =
            NumberColor(StaticData::state.theme, i, StaticData::state.highContrast);
}
