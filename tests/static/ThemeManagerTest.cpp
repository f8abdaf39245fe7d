#include "static/ThemeManager.h"

#include <gtest/gtest.h>

#include <string_view>

#include "engine/widgets/ColorText.h"
#include "static/StaticData.h"

namespace {

eng::Color Parsed(std::string_view text) {
    const auto c = eng::ParseColorText(text);
    EXPECT_TRUE(c.has_value()) << text;
    return c.value_or(eng::Color{0, 0, 0, 0});
}

class ThemeManagerTest : public ::testing::Test {
protected:
    void TearDown() override { StaticData::themeChosen = 0; }

    static void Choose(int theme) {
        StaticData::themeChosen = theme;
        ThemeManager::Initialize();
    }
};

TEST_F(ThemeManagerTest, EveryColourTextOfEveryThemeParsesAsAnOpaqueColour) {
    for (const auto* table : {&ThemeManager::classicTheme, &ThemeManager::blueTheme, &ThemeManager::purpleTheme,
                              &ThemeManager::brownTheme, &ThemeManager::greenTheme})
        for (std::string_view text : *table)
            EXPECT_EQ(Parsed(text).a, 1.f) << text;
    for (std::string_view text : ThemeManager::colorForText)
        EXPECT_EQ(Parsed(text).a, 1.f) << text;
}

TEST_F(ThemeManagerTest, InitializeResolvesThirtyTileColoursAndTwoNumberColours) {
    StaticData::numberOfCellColor = 0;
    Choose(0);
    EXPECT_EQ(StaticData::numberOfCellColor, 30);
    // "#EFE5DA": each pair over 255.
    EXPECT_FLOAT_EQ(StaticData::colorCell[0].r, 0xEF / 255.f);
    EXPECT_FLOAT_EQ(StaticData::colorCell[0].g, 0xE5 / 255.f);
    EXPECT_FLOAT_EQ(StaticData::colorCell[0].b, 0xDA / 255.f);
    EXPECT_EQ(StaticData::colorCell[0].a, 1.f);
    EXPECT_EQ(StaticData::colorText[0], Parsed("#614B4B"));
    EXPECT_EQ(StaticData::colorText[1], Parsed("#FFFFFF"));
}

struct ThemeCase {
    int theme;
    int entry;
    const char* colour;
};

class ThemeManagerColours : public ThemeManagerTest, public ::testing::WithParamInterface<ThemeCase> {};

TEST_P(ThemeManagerColours, ThemeNumberPicksItsTable) {
    Choose(GetParam().theme);
    EXPECT_EQ(StaticData::colorCell[static_cast<size_t>(GetParam().entry)], Parsed(GetParam().colour));
}

INSTANTIATE_TEST_SUITE_P(Entries, ThemeManagerColours,
                         ::testing::Values(
                             // Classic: tile 2, tile 8 and the last tile.
                             ThemeCase{0, 0, "#EFE5DA"}, ThemeCase{0, 2, "#F1B179"}, ThemeCase{0, 29, "#2C2B26"},
                             // Brown is 2 and purple is 3, not their order of declaration.
                             ThemeCase{2, 2, "#CEB6A3"}, ThemeCase{2, 10, "#673814"}, ThemeCase{3, 2, "#D199FF"},
                             ThemeCase{3, 10, "#6303B0"}, ThemeCase{1, 2, "#99BDFF"}, ThemeCase{4, 2, "#B5DDB9"},
                             // Themes 1 to 4 run from white to black.
                             ThemeCase{1, 0, "#FFFFFF"}, ThemeCase{2, 0, "#FFFFFF"}, ThemeCase{3, 0, "#FFFFFF"},
                             ThemeCase{4, 0, "#FFFFFF"}, ThemeCase{1, 29, "#000000"}, ThemeCase{2, 29, "#000000"},
                             ThemeCase{3, 29, "#000000"}, ThemeCase{4, 29, "#000000"},
                             // A theme number that was never offered gives the classic colours.
                             ThemeCase{5, 0, "#EFE5DA"}, ThemeCase{-1, 2, "#F1B179"}, ThemeCase{1000, 29, "#2C2B26"}));

TEST_F(ThemeManagerTest, ApplyingAnotherThemeRewritesEveryTileColourAndKeepsTheNumberColours) {
    Choose(0);
    StaticData::themeChosen = 4;
    ThemeManager::ApplyTheme();
    for (size_t i = 0; i < 30; ++i)
        EXPECT_EQ(StaticData::colorCell[i], Parsed(ThemeManager::greenTheme[i])) << i;
    EXPECT_EQ(StaticData::colorText[0], Parsed("#614B4B"));
    EXPECT_EQ(StaticData::colorText[1], Parsed("#FFFFFF"));
}

} // namespace
