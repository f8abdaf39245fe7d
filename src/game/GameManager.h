#pragma once
// The board controller: owns the board screen and the board model, the only copy of the tiles and
// the score. A move asks the model what happens and plays its answer out on the tile views in four
// timed phases; losses and milestones go to the screen flow.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/GameObject.h"
#include "game/EngineTileSource.h"
#include "game/GameRecorder.h"
#include "rules/BoardModel.h"
#include "rules/BoardType.h"
#include "rules/NewTileSource.h"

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

    // The board: tiles, score and the biggest tile made while this board screen lives (a new game
    // keeps it, so a milestone comes once). The views only show it.
    BoardModel model;
    BoardType type = BoardType::All()[0];
    std::int32_t length = 0;
    std::int32_t numberOfCells = 0;
    bool isMoving = false;
    bool merge = false;
    bool special_merge = false;
    bool gamelost = false;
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
    // The move pass: the model takes the move and the views are told, tile by tile, what to play;
    // true when at least one tile slid or merged.
    bool ManageMoveCells(int move);
    // The view of square `to` takes the tile of square `from`, which merges into it.
    void MergeCells(int from, int to, std::int32_t value);
    // The view of square `to` takes the tile of square `from`, which slides there.
    void ShiftCell(int from, int to, std::int32_t value);
    // Whether a move in that direction would change the board.
    [[nodiscard]] bool CheckThisMove(int move) const;
    // The loss test; sets gamelost.
    void CheckIfLost();
    // A copy of the board (what the hint searches and what a move would give).
    [[nodiscard]] BoardModel ToModel() const { return model; }
    // The score as the move cycle has counted it so far: a move's points come in at its phases
    // (see BoardModel), the model's score once the board is at rest.
    [[nodiscard]] std::int32_t Score() const { return shownScore_; }
    // Whether square (i, j) holds a tile.
    [[nodiscard]] bool ThereIsCell(int i, int j) const { return model.At(i, j) != 0; }
    // Puts a board on screen between moves, as a loaded record does: tiles, score and the biggest
    // tile, all taken from `board`.
    void LayOut(const BoardModel& board);
    // Where new tiles come from (the engine's generator unless set; a ranked game sets its own).
    // The source must outlive this controller or be reset to null.
    void SetTileSource(NewTileSource* source) { tileSource_ = source; }

    // Move cycle.
    eng::Routine ManageGridAnimation(int move);
    eng::Routine MoveTheCellToItsPosition(size_t i, size_t j, float delay);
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
    // The page's save of a move, made two frames on, once the move has drawn its last.
    eng::Routine SaveNextFrame();

    // Board record string.
    [[nodiscard]] std::string RegisterGrid() const;
    // Reads savedgrid of the current type into the freshly built board; false (nothing read, the
    // text kept aside) when it is not a valid record for this board.
    bool LoadGrid();

    // The game in play was helped: a hint was shown, or the built-in player moved.
    void NoteHintShown() { recorder_.HintShown(); }
    void NoteAutoplay() { recorder_.Autoplayed(); }
    // The record of the game in play (what the leaderboard gets when it ends).
    [[nodiscard]] const GameRecorder& Recorder() const { return recorder_; }

private:
    // Scales the two containers to the canvas height; returns the scale.
    float ScaleContainers();
    // Leaves the board as between moves: routines stopped, marks and copies cleared.
    void StopMoveCycle();
    // Puts the chosen new tile on the board now if its short wait has not done so yet.
    void PlacePendingNewCell();
    // Glides a view from offset p0 to its square's centre along ac over delay seconds. With a
    // cover (the tile it merges with, drawn above it), its number hides while the two overlap.
    eng::Routine GlideToCentre(eng::RectTransform& view, eng::Vec2 p0, float delay,
                               const eng::RectTransform* cover = nullptr, eng::Text* number = nullptr);
    // Hides the static copy of square (i, j), back at the square's centre for its next use.
    void HideStaticCopy(size_t i, size_t j);

    NewTileSource& Tiles() {
        if (rankedTiles_) return *rankedTiles_;
        return tileSource_ ? *tileSource_ : engineTiles_;
    }
    // A new game takes an online ticket when the service has one: its tiles come from its seed.
    void TakeTicket();
    // A restored game on a ticket goes on drawing where it left off, or goes on as a local game.
    void ResumeTicket();

    EngineTileSource engineTiles_;
    NewTileSource* tileSource_ = nullptr;
    // The ranked game's source, while the game in play is on a ticket.
    std::optional<SeededTileSource> rankedTiles_;
    std::string rankedTicket_;
    // What the move being played did, for the phases that play it.
    BoardModel::MoveResult lastMove_;
    std::int32_t shownScore_ = 0;
    // The new tile chosen in phase 2 while it waits to appear (order -1: none).
    int pendingCell_ = -1;
    int pendingNumber_ = 0;
    eng::RoutineHandle pendingWait_{};
    float adaptedHeight_ = 0;
    GameRecorder recorder_;
};
