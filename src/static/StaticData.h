#pragma once
// Process-wide game state: everything the components share and that must outlive a reload of the
// board scene. The values live in one struct whose members hold the start-of-process defaults, so
// `StaticData::state = {}` puts the process back to where it started; StaticData's members name
// its fields, so the game reads and writes them as plain statics.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Math.h"

struct StaticState {
    // Start-up: the start screen is shown over a board scene whose board is not built yet.
    bool _launch = true;
    // No saved records existed when this run loaded them.
    bool _isFirstTime = false;
    // The saved records have been read in this process.
    bool _localdataLoaded = false;
    // The next board build restores the saved board of the current type.
    bool _loadSaved = true;
    std::int32_t _session = 0;
    std::int32_t _number_of_losses = 0;
    std::int32_t _number_of_grids = 4;
    bool _rated = false;
    // Both stay off until the records are loaded.
    bool _hasSound = false;
    bool _hasMusic = false;
    std::int32_t _currentScore = 0;
    std::array<std::int32_t, 4> _bestScore{};
    std::array<std::int32_t, 4> _cloud_bestScore{};
    // Board record string of the unfinished game per board type, empty when there is none.
    std::array<std::string, 4> savedgrid{};
    // The last board record string that was not a lost board (for taking the losing move back).
    std::string previousgrid{};
    // 0 until the themes are initialised, then the size of colorCell in use.
    std::int32_t numberOfCellColor = 0;
    std::int32_t themeChosen = 0;
    // Resolved colours of the chosen theme (filled by ThemeManager::Initialize).
    std::array<eng::Color, 30> colorCell{};
    std::array<eng::Color, 2> colorText{};
    // High-contrast numbers (stored as "highcontrast"): each tile's number takes colorNumber[entry].
    bool _highContrast = false;
    std::array<eng::Color, 30> colorNumber{};
    // Board type 0..3; indexes every per-type array.
    std::int32_t _gridType = 0;
    std::int32_t _gridLength = 0;
    bool no_best_score_anim = false;
    std::array<std::string, 4> _gridSize{"4x4", "5x5", "6x6", "8x8"};
    // "board" or "start"; empty before the screen flow sets it.
    std::string _current_scene{};
};

class StaticData {
public:
    StaticData() = delete;

    static inline StaticState state{};

    static inline bool& _launch = state._launch;
    static inline bool& _isFirstTime = state._isFirstTime;
    static inline bool& _localdataLoaded = state._localdataLoaded;
    static inline bool& _loadSaved = state._loadSaved;
    static inline std::int32_t& _session = state._session;
    static inline std::int32_t& _number_of_losses = state._number_of_losses;
    static inline std::int32_t& _number_of_grids = state._number_of_grids;
    static inline bool& _rated = state._rated;
    static inline bool& _hasSound = state._hasSound;
    static inline bool& _hasMusic = state._hasMusic;
    static inline std::int32_t& _currentScore = state._currentScore;
    static inline std::array<std::int32_t, 4>& _bestScore = state._bestScore;
    static inline std::array<std::int32_t, 4>& _cloud_bestScore = state._cloud_bestScore;
    static inline std::array<std::string, 4>& savedgrid = state.savedgrid;
    static inline std::string& previousgrid = state.previousgrid;
    static inline std::int32_t& numberOfCellColor = state.numberOfCellColor;
    static inline std::int32_t& themeChosen = state.themeChosen;
    static inline std::array<eng::Color, 30>& colorCell = state.colorCell;
    static inline std::array<eng::Color, 2>& colorText = state.colorText;
    static inline bool& _highContrast = state._highContrast;
    static inline std::array<eng::Color, 30>& colorNumber = state.colorNumber;
    static inline std::int32_t& _gridType = state._gridType;
    static inline std::int32_t& _gridLength = state._gridLength;
    static inline bool& no_best_score_anim = state.no_best_score_anim;
    static inline std::array<std::string, 4>& _gridSize = state._gridSize;
    static inline std::string& _current_scene = state._current_scene;
};
