#pragma once
// Process-wide game state: everything the components share and that must outlive a reload of the
// board scene. The values live in one struct whose members hold the start-of-process defaults, so
// `StaticData::state = {}` puts the process back to where it started.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "static/Notices.h"

// The screen the flow has in front: the board or the start screen (None before the flow sets it).
enum class Screen { None, Start, Board };

struct StaticState {
    // Start-up: the start screen is shown over a board scene whose board is not built yet.
    bool launching = true;
    // No saved records existed when this run loaded them.
    bool firstRun = false;
    // The saved records have been read in this process.
    bool recordsLoaded = false;
    // The next board build restores the saved board of the current type.
    bool restoreSavedBoard = true;
    // Starts of the game so far, this one included (stored as "session").
    std::int32_t sessions = 0;
    // Games lost so far; every few losses the rate-us pop-up may come.
    std::int32_t losses = 0;
    bool rated = false;
    // Both stay off until the records are loaded.
    bool soundOn = false;
    bool musicOn = false;
    // The score of the board in play after its last move (what the game-over screen shows).
    std::int32_t currentScore = 0;
    std::array<std::int32_t, 4> bestScore{};
    // Board record string of the unfinished game per board type, empty when there is none.
    std::array<std::string, 4> savedBoards{};
    // The last board record string that was not a lost board (for taking the losing move back).
    std::string takeBackBoard{};
    // 0 until the themes are initialised, then the size of cellColors in use.
    std::int32_t cellColorCount = 0;
    // The chosen colour theme (stored as "theme").
    std::int32_t theme = 0;
    // Resolved colours of the chosen theme (filled by ThemeManager::Initialize).
    std::array<eng::Color, 30> cellColors{};
    std::array<eng::Color, 2> textColors{};
    // High-contrast numbers (stored as "highcontrast"): each tile's number takes numberColors[entry].
    bool highContrast = false;
    std::array<eng::Color, 30> numberColors{};
    // Board type 0..3; indexes every per-type array.
    std::int32_t boardType = 0;
    std::int32_t boardSide = 0;
    // The board of a type with no best score yet: its first best score makes no fanfare.
    bool skipBestScoreAnimation = false;
    Screen screen = Screen::None;
    // Notices waiting for the notice card, oldest first.
    std::vector<Notice> notices{};
    // The player has been told that this run's store is not kept (once a process).
    bool storeTroubleTold = false;
    // The online leaderboard named for this run (--server or TESK_SERVER), over the settings' one.
    std::string onlineServer{};
    // The player chose a language in the settings during this run: it wins over --lang from then on.
    bool languageChosen = false;
};

class StaticData {
public:
    StaticData() = delete;

    // The one process-wide state; `StaticData::state = {}` puts the process back to its start.
    static inline StaticState state{};
};
