/*
 * Checks that theme numbers turn into the right tile and number colours and that the numbers can
 * be read on their tiles. The fixture's tests set fields of StaticData::state, call Initialize or
 * ApplyTheme and read the resolved colours back from the same state, which TearDown resets. The
 * contrast tests need no fixture, because the functions they call take the theme and tile as
 * arguments. An entry i stands for the tile 2^(i+1), so entry 0 is the 2 and entry 6 the 128.
 */
#include "static/ThemeManager.h"

#include <gtest/gtest.h>

#include <string_view>

#include "engine/widgets/ColorText.h"
#include "static/StaticData.h"
#include "support/ProcessState.h"

namespace {

eng::Color Parsed(std::string_view text) {
    const auto c = eng::ParseColorText(text);
    // A non-fatal check, as fatal ones work only in functions returning void. The fallback has
    // alpha 0, so a text that does not parse also fails the checks for opacity.
    EXPECT_TRUE(c.has_value()) << text;
    return c.value_or(eng::Color{0, 0, 0, 0});
}

class ThemeManagerTest : public ::testing::Test {
protected:
    void TearDown() override { test::ResetProcessState(); }

    static void Choose(int theme) {
        StaticData::state.theme = theme;
        ThemeManager::Initialize();
    }
};

TEST_F(ThemeManagerTest, EveryColourTextOfEveryThemeParsesAsAnOpaqueColour) {
    // Goes over the addresses of the tables, which avoids copying them.
    for (const auto* table : {&ThemeManager::classicTheme, &ThemeManager::blueTheme, &ThemeManager::purpleTheme,
                              &ThemeManager::brownTheme, &ThemeManager::greenTheme})
        for (std::string_view text : *table)
            EXPECT_EQ(Parsed(text).a, 1.f) << text;
    for (std::string_view text : ThemeManager::colorForText)
        EXPECT_EQ(Parsed(text).a, 1.f) << text;
}

TEST_F(ThemeManagerTest, InitializeResolvesThirtyTileColoursAndTwoNumberColours) {
    // Cleared first, so the 30 has to be written by Initialize.
    StaticData::state.cellColorCount = 0;
    Choose(0);
    EXPECT_EQ(StaticData::state.cellColorCount, 30);
    // "#EFE5DA": each pair over 255.
    EXPECT_FLOAT_EQ(StaticData::state.cellColors[0].r, 0xEF / 255.f);
    EXPECT_FLOAT_EQ(StaticData::state.cellColors[0].g, 0xE5 / 255.f);
    EXPECT_FLOAT_EQ(StaticData::state.cellColors[0].b, 0xDA / 255.f);
    EXPECT_EQ(StaticData::state.cellColors[0].a, 1.f);
    EXPECT_EQ(StaticData::state.textColors[0], Parsed("#614B4B"));
    EXPECT_EQ(StaticData::state.textColors[1], Parsed("#FFFFFF"));
}

// A theme number, an index into its table and the colour expected there.
struct ThemeCase {
    int theme;
    int entry;
    const char* colour;
};

class ThemeManagerColours : public ThemeManagerTest, public ::testing::WithParamInterface<ThemeCase> {};

TEST_P(ThemeManagerColours, ThemeNumberPicksItsTable) {
    Choose(GetParam().theme);
    EXPECT_EQ(StaticData::state.cellColors[static_cast<size_t>(GetParam().entry)], Parsed(GetParam().colour));
}

// Tile 8 tells every table apart; brown is 2 and purple is 3, not their order of declaration, and
// a theme number that was never offered gives the classic colours.
INSTANTIATE_TEST_SUITE_P(Entries, ThemeManagerColours,
                         ::testing::Values(ThemeCase{0, 2, "#F1B179"}, ThemeCase{1, 2, "#99BDFF"},
                                           ThemeCase{2, 2, "#CEB6A3"}, ThemeCase{3, 2, "#D199FF"},
                                           ThemeCase{4, 2, "#B5DDB9"}, ThemeCase{5, 0, "#EFE5DA"},
                                           ThemeCase{-1, 29, "#2C2B26"}));

// Initialize has resolved theme 0 before the switch, so a tile that ApplyTheme skipped would keep
// its classic colour and fail the comparison with the green table.
TEST_F(ThemeManagerTest, ApplyingAnotherThemeRewritesEveryTileColourAndKeepsTheNumberColours) {
    Choose(0);
    StaticData::state.theme = 4;
    ThemeManager::ApplyTheme();
    for (size_t i = 0; i < 30; ++i)
        EXPECT_EQ(StaticData::state.cellColors[i], Parsed(ThemeManager::greenTheme[i])) << i;
    EXPECT_EQ(StaticData::state.textColors[0], Parsed("#614B4B"));
    EXPECT_EQ(StaticData::state.textColors[1], Parsed("#FFFFFF"));
}

// High-contrast numbers.

TEST(ThemeContrast, RatiosFollowTheWcagFormula) {
    struct Case {
        const char* a;
        const char* b;
        double ratio;
    };
    // Reference values: the extremes, and greys either side of the 4.5:1 line on white.
    for (const Case& c :
         {Case{"#FFFFFF", "#000000", 21.0}, Case{"#000000", "#FFFFFF", 21.0}, Case{"#FFFFFF", "#FFFFFF", 1.0},
          Case{"#767676", "#FFFFFF", 4.54}, Case{"#777777", "#FFFFFF", 4.48}, Case{"#FFFFFF", "#F4D86D", 1.41}})
        EXPECT_NEAR(ThemeManager::ContrastRatio(Parsed(c.a), Parsed(c.b)), c.ratio, 0.01) << c.a << " on " << c.b;
}

// Goes through the five themes tile by tile with high contrast on, so a new or changed tile colour
// is checked without adding a case. The failure message names the tile by its number: entry 2
// prints 1 << 3 = 8.
TEST(ThemeContrast, EveryNumberOnEveryTileOfEveryThemeReadsAtFourAndAHalfToOne) {
    for (int theme = 0; theme < 5; ++theme)
        for (int entry = 0; entry < ThemeManager::numberOfCellColor; ++entry) {
            const eng::Color tile = Parsed(ThemeManager::ThemeTable(theme)[static_cast<size_t>(entry)]);
            const eng::Color number = ThemeManager::NumberColor(theme, entry, true);
            EXPECT_GE(ThemeManager::ContrastRatio(number, tile), ThemeManager::minimumContrast)
                << "theme " << theme << ", tile " << (1 << (entry + 1));
        }
}

// Without high contrast, entries 0 and 1, the tiles 2 and 4, use the dark brown and the others
// white. With it, a colour is replaced only where it does not read well enough, as the last three
// checks show.
TEST(ThemeContrast, OffEveryNumberKeepsItsUsualColourAndOnAReadableUsualColourStays) {
    for (int theme = 0; theme < 5; ++theme)
        for (int entry = 0; entry < ThemeManager::numberOfCellColor; ++entry)
            EXPECT_EQ(ThemeManager::NumberColor(theme, entry, false), Parsed(entry < 2 ? "#614B4B" : "#FFFFFF"))
                << "theme " << theme << ", entry " << entry;
    // The dark brown of the 2 and the white of the deep blues already read well: they stay.
    EXPECT_EQ(ThemeManager::NumberColor(0, 0, true), Parsed("#614B4B"));
    EXPECT_EQ(ThemeManager::NumberColor(1, 20, true), Parsed("#FFFFFF"));
    // White on the classic 128 is 1.4:1: it goes dark.
    EXPECT_EQ(ThemeManager::NumberColor(0, 6, true), Parsed(ThemeManager::darkNumberColor));
}

// The setting takes effect when the theme is applied, so it is changed before Choose and again
// before ApplyTheme. Entry 6 suits the test because its usual white is replaced under high
// contrast, which makes the two results differ.
TEST_F(ThemeManagerTest, ApplyingTheThemeResolvesTheNumberColoursOfTheContrastSetting) {
    StaticData::state.highContrast = true;
    Choose(0);
    EXPECT_EQ(StaticData::state.numberColors[6], ThemeManager::NumberColor(0, 6, true));
    StaticData::state.highContrast = false;
    ThemeManager::ApplyTheme();
    EXPECT_EQ(StaticData::state.numberColors[6], Parsed("#FFFFFF"));
}

} // namespace
