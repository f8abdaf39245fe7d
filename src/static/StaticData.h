#pragma once
// Process-wide game state: everything the components share and that must outlive a reload of the
// board scene. Static members only; the defaults are in place before any code runs.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Math.h"

class StaticData {
public:
    StaticData() = delete;

    // Start-up: the start screen is shown over a board scene whose board is not built yet.
    static inline bool _launch = true;
    // No saved records existed when this run loaded them.
    static inline bool _isFirstTime = false;
    // The saved records have been read in this process.
    static inline bool _localdataLoaded = false;
    // The next board build restores the saved board of the current type.
    static inline bool _loadSaved = true;
    static inline std::int32_t _session = 0;
    static inline std::int32_t _number_of_losses = 0;
    static inline std::int32_t _number_of_grids = 4;
    static inline bool _rated = false;
    // Both stay off until the records are loaded.
    static inline bool _hasSound = false;
    static inline bool _hasMusic = false;
    static inline std::int32_t _currentScore = 0;
    static inline std::array<std::int32_t, 4> _bestScore{};
    static inline std::array<std::int32_t, 4> _cloud_bestScore{};
    // Board record string of the unfinished game per board type, empty when there is none.
    static inline std::array<std::string, 4> savedgrid{};
    // The last board record string that was not a lost board (for taking the losing move back).
    static inline std::string previousgrid{};
    // 0 until the themes are initialised, then the size of colorCell in use.
    static inline std::int32_t numberOfCellColor = 0;
    static inline std::int32_t themeChosen = 0;
    // Resolved colours of the chosen theme (filled by ThemeManager::Initialize).
    static inline std::array<eng::Color, 30> colorCell{};
    static inline std::array<eng::Color, 2> colorText{};
    // High-contrast numbers (stored as "highcontrast"): each tile's number takes colorNumber[entry].
    static inline bool _highContrast = false;
    static inline std::array<eng::Color, 30> colorNumber{};
    // Board type 0..3; indexes every per-type array.
    static inline std::int32_t _gridType = 0;
    static inline std::int32_t _gridLength = 0;
    static inline bool no_best_score_anim = false;
    static inline std::array<std::string, 4> _gridSize{"4x4", "5x5", "6x6", "8x8"};
    // "board" or "start"; empty before the screen flow sets it.
    static inline std::string _current_scene{};
};
