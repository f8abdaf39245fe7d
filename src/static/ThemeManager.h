#pragma once
// The five colour themes of the board and their resolution into StaticData's colour arrays.
// Theme numbers (StaticData::state.theme): 0 classic, 1 blue, 2 brown, 3 purple, 4 green.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"

class ThemeManager {
public:
    ThemeManager() = delete;

    // Number colours shared by every theme: entry 0 for the tiles 2 and 4, entry 1 for the rest.
    static constexpr std::array<std::string_view, 2> colorForText{"#614B4B", "#FFFFFF"};
    // Tile colours; entry k is for the tile of value 2^(k+1).
    static constexpr std::array<std::string_view, 30> classicTheme{
        "#EFE5DA", "#ECE0C9", "#F1B179", "#EC8D52", "#F57C61", "#E95937", "#F4D86D", "#F1D04C", "#E5C02B", "#ECC501",
        "#EDC33C", "#38CF53", "#64C00B", "#5CB901", "#54A802", "#4B8A0F", "#5989F7", "#4A7EF3", "#386EE9", "#265FDF",
        "#154FD1", "#AC3DAC", "#A031A0", "#942694", "#8A1D8A", "#7E147E", "#5B5747", "#4F4C40", "#3C3A32", "#2C2B26",
    };
    static constexpr std::array<std::string_view, 30> blueTheme{
        "#FFFFFF", "#E5EEFF", "#99BDFF", "#7FADFF", "#669CFF", "#4C8CFF", "#337BFF", "#196BFF", "#005BFF", "#0051E3",
        "#0047C7", "#0043BC", "#003FB2", "#003BA7", "#00389D", "#003492", "#003088", "#002C7D", "#002973", "#002568",
        "#00215E", "#001D53", "#001A49", "#00163E", "#001234", "#000E29", "#000B1F", "#000714", "#00030A", "#000000",
    };
    static constexpr std::array<std::string_view, 30> purpleTheme{
        "#FFFFFF", "#F3E5FF", "#D199FF", "#C67FFF", "#BB66FF", "#AF4CFF", "#A433FF", "#9919FF", "#8E00FF", "#7801D7",
        "#6303B0", "#5D02A6", "#58029D", "#530294", "#4E028A", "#480281", "#430278", "#3E016F", "#390165", "#34015C",
        "#2E0153", "#29014A", "#240140", "#1F0037", "#1A002E", "#140025", "#0F001B", "#0A0012", "#050009", "#000000",
    };
    static constexpr std::array<std::string_view, 30> brownTheme{
        "#FFFFFF", "#F2ECE8", "#CEB6A3", "#C2A48C", "#B69175", "#AA7F5E", "#9E6D47", "#925B30", "#864919", "#764016",
        "#673814", "#613512", "#5C3211", "#562F10", "#512C0F", "#4B290E", "#46260D", "#41230C", "#3B200B", "#361D0A",
        "#301A09", "#2B1708", "#251407", "#201106", "#1B0E05", "#150B04", "#100803", "#0A0502", "#050201", "#000000",
    };
    static constexpr std::array<std::string_view, 30> greenTheme{
        "#FFFFFF", "#F2FAF0", "#B5DDB9", "#95CE9B", "#76C07D", "#66B96E", "#56B15F", "#47AA50", "#37A341", "#279C32",
        "#189524", "#168D22", "#158520", "#147D1E", "#12751C", "#116D1A", "#106518", "#0F5E16", "#0D5614", "#0C4E12",
        "#0B4611", "#0A3E0F", "#08360D", "#072F0B", "#062709", "#051F07", "#031705", "#020F03", "#010701", "#000000",
    };
    static constexpr std::int32_t numberOfCellColor = 30;
    static constexpr std::int32_t numberOfTextColor = 2;

    // Resets the resolved colour arrays and applies the chosen theme; run at every board scene start.
    static void Initialize();
    // Converts the chosen theme into StaticData::state.cellColors and StaticData::state.textColors.
    static void ApplyTheme();
    // The table of a theme number; numbers outside 0..4 give the classic theme.
    [[nodiscard]] static const std::array<std::string_view, 30>& ThemeTable(std::int32_t theme);

    // Contrast a number needs against its tile with high contrast on (the WCAG 2 level for text).
    static constexpr double minimumContrast = 4.5;
    // The dark number colour tried after the usual one: the deepest cocoa of the game's palette.
    static constexpr std::string_view darkNumberColor = "#1E150E";
    // WCAG 2 relative luminance of an sRGB colour, 0 (black) to 1 (white).
    [[nodiscard]] static double RelativeLuminance(eng::Color c);
    // WCAG 2 contrast ratio of two colours, 1 to 21.
    [[nodiscard]] static double ContrastRatio(eng::Color a, eng::Color b);
    // The colour of the number on tile entry `entry` of `theme`. Without high contrast it is the usual one;
    // with it, the first of the usual colour, the dark cocoa and black or white (whichever is further) that
    // reaches minimumContrast on the tile. Black or white always does: one of them is at least 4.58:1.
    [[nodiscard]] static eng::Color NumberColor(std::int32_t theme, int entry, bool highContrast);
};
