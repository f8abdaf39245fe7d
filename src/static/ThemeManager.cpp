#include "static/ThemeManager.h"

#include "engine/core/Math.h"
#include "engine/widgets/ColorText.h"
#include "static/StaticData.h"

static_assert(ThemeManager::numberOfCellColor == std::tuple_size_v<decltype(StaticData::colorCell)>);
static_assert(ThemeManager::numberOfTextColor == std::tuple_size_v<decltype(StaticData::colorText)>);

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

void ThemeManager::Initialize() {
    StaticData::numberOfCellColor = numberOfCellColor;
    StaticData::colorCell = {};
    StaticData::colorText = {};
    ApplyTheme();
}

void ThemeManager::ApplyTheme() {
    const auto& table = ThemeTable(StaticData::themeChosen);
    for (int i = 0; i < numberOfCellColor; ++i)
        StaticData::colorCell[static_cast<size_t>(i)] = ToColor(table[static_cast<size_t>(i)]);
    for (int i = 0; i < numberOfTextColor; ++i)
        StaticData::colorText[static_cast<size_t>(i)] = ToColor(colorForText[static_cast<size_t>(i)]);
}
