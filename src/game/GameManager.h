#pragma once
// The board controller: owns the board screen, the board model and the rules of a move (the scan
// itself is BoardModel's, shared with the hint and replays), plays a move out in four timed
// phases, keeps the score and hands losses and milestones to the screen flow.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/GameObject.h"
#include "game/GameRecorder.h"
#include "rules/BoardModel.h"

namespace eng {
class Image;
class Text;
} // namespace eng

class ScreenFlow;
class GridManager;
class CellToMoveManager;
class CellStaticManager;

class GameManager : public eng::Component {
public:
    // Scene settings.
    eng::GameObject* cs = nullptr; // the root canvas; its height sets the screen scale
    ScreenFlow* mm = nullptr;      // the screens around the board
    GridManager* gm = nullptr;
    eng::GameObject* BoardContainer = nullptr;
    eng::GameObject* UIContainer = nullptr;
    eng::Curve ac;     // glides and the growth of new tiles
    eng::Curve bounce; // tile pops, added to a scale of 1
    eng::Text* scoreText = nullptr;
    eng::Text* bestScoreText = nullptr;
    eng::Image* flashImg = nullptr;
    // The scales the board screen and the screens over it take in a window.
    struct Scales {
        float board = 1;
        float screens = 1;
    };
    // The layout for a canvas of this size: places the screens' pieces for its shape and says the
    // scales, given the one the canvas height alone would give. Unset: both take that one.
    std::function<Scales(eng::Vec2 canvas, float heightScale)> arrange;

    // Built with the board, [column][row].
    std::vector<std::vector<eng::GameObject*>> Cell;
    std::vector<std::vector<eng::GameObject*>> CellToMove;
    std::vector<std::vector<eng::GameObject*>> CellStatic;
    std::vector<std::vector<CellToMoveManager*>> CellToMoveMg;
    std::vector<std::vector<CellStaticManager*>> CellStaticMg;
    std::array<float, 2> cellCoordinates{};
    bool colorTest = false;

    // Board model.
    std::int32_t length = 0;
    std::int32_t numberOfCells = 0;
    std::vector<std::vector<bool>> thereIsCell;
    std::int32_t biggest_cell_numb = 0;
    std::int32_t score = 0;
    bool isMoving = false;
    bool merge = false;
    bool special_merge = false;
    bool gamelost = false;
    // New-tile values: one 4 among twenty; the odds come from how much of the list is drawn from.
    std::vector<std::int32_t> rand_numb{2, 2, 2, 2, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    bool newBestScore = false;
    // Goes up with every change of the board (a move, a new game, a board built or loaded), so
    // that work done for one board can tell it is out of date.
    std::uint64_t boardVersion = 0;

    static constexpr float moveDuration = 0.09f;
    static constexpr float newCellWait = 0.1f;
    static constexpr float newCellDelay = 0.01f;
    static constexpr float flashDuration = 0.3f;

    // Hooks.
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    // Scales the board screen to the canvas height and hands the scale to the screen flow.
    void AdapteSize();
    // Builds the board of the current type and restores the saved game or starts a new one.
    void BuildScene();
    // Takes the squares from the geometry and sets up every record and static copy.
    void DefineElements();
    // Lays out the two first tiles of a new game.
    void PrepareGrid();
    // Writes score and best score (and marks a board type without a best score).
    void PrepareUI();
    // Writes score and best score after a move.
    void UpdateUI();
    // Font size of a score text by its value.
    [[nodiscard]] static std::int32_t DefineFontSize(std::int32_t s);

    // Controls.
    // Starts a new game on this board; a move still playing out is stopped first.
    void NewGame();
    // Saves and goes to the start screen (also the back key on the board).
    void OpenStartScreen();
    // Saves and opens the settings screen.
    void OpenSettingsScreen();
    // Repaints every tile after a theme change.
    void ApplyNewTheme();
    // Toggles the background between dark grey and white.
    void TestBG();

    // Move rules.
    // Entry for a swipe: codes 0 left, 1 right, 2 down, 3 up; ignored during a move cycle.
    void MoveCells(int move);
    // The move pass: true when at least one tile slid or merged.
    bool ManageMoveCells(int move);
    // Merges the tile of (i, j) into the tile space + 1 squares ahead.
    void MergeCells(int i, int j, int space, int move);
    // Slides the tile of (i, j) by space squares.
    void ShiftCell(int i, int j, int space, int move);
    // Whether a move in that direction would change the board (scratch copies only).
    [[nodiscard]] bool CheckThisMove(int move);
    // The loss test; sets gamelost.
    void CheckIfLost();
    // The board as it stands, as plain values (what the hint searches and what a move would give).
    [[nodiscard]] BoardModel ToModel() const;

    // Move cycle.
    eng::Routine ManageGridAnimation(int move);
    eng::Routine MoveTheCellToItsPosition(CellToMoveManager* cellMg, float delay);
    eng::Routine DoFlashAnimation();
    // Chooses the square and value of the new tile and schedules it.
    void DefineNewCellToAdd();
    eng::Routine WaitToDisplayNewCell(int cell, int number);
    // Puts a tile of value numb on the square of that order, growing in.
    void DisplayNewCell(int cell, int numb);
    void UpdateGame();
    void UpdateScores();
    // Stores the records; lost counts a loss.
    void SaveGame(bool lost);
    // How much of rand_numb a draw uses at this score (5, 7, 10, 15 or 20).
    [[nodiscard]] static int NewCellCount(std::int32_t atScore, const std::array<std::int32_t, 4>& rand_level);

    // Board record string.
    [[nodiscard]] std::string RegisterGrid() const;
    // Reads savedgrid of the current type into the freshly built board; false (nothing read, the
    // text kept aside) when it is not a valid record for this board.
    bool LoadGrid();

    // a + b, held at the largest 32-bit value instead of overflowing.
    [[nodiscard]] static std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b);

    // The record of the game in play (what the leaderboard gets when it ends).
    [[nodiscard]] const GameRecorder& Recorder() const { return recorder_; }

private:
    // Scales the two containers to the canvas height; returns the scale.
    float ScaleContainers();
    // Leaves the board as between moves: routines stopped, marks and copies cleared.
    void StopMoveCycle();
    // Puts the chosen new tile on the board now if its short wait has not done so yet.
    void PlacePendingNewCell();
    // Glides a view from offset p0 to its square's centre along ac over delay seconds.
    eng::Routine GlideToCentre(eng::RectTransform& view, eng::Vec2 p0, float delay);
    // Hides the static copy of square (i, j), back at the square's centre for its next use.
    void HideStaticCopy(size_t i, size_t j);

    std::vector<std::vector<bool>> scratchThere_;
    std::vector<std::vector<std::int32_t>> scratchNumber_;
    std::vector<int> emptyOrders_;
    // The new tile chosen in phase 2 while it waits to appear (order -1: none).
    int pendingCell_ = -1;
    int pendingNumber_ = 0;
    eng::RoutineHandle pendingWait_{};
    float adaptedHeight_ = 0;
    GameRecorder recorder_;
};
