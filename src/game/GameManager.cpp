#include "game/GameManager.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/widgets/ColorText.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "game/CellStaticManager.h"
#include "game/CellToMoveManager.h"
#include "game/GridManager.h"
#include "game/ScreenFlow.h"
#include "global/QuorManager.h"
#include "rules/BoardModel.h"
#include "static/BoardRecord.h"
#include "static/SaveManager.h"
#include "static/StaticData.h"
#include "static/StaticMove.h"
#include "static/ThemeManager.h"

namespace {

using Square = BoardModel::Square;

Square Ahead(int i, int j, int count, int move) {
    return BoardModel::Ahead(i, j, count, move);
}

size_t At(int k) {
    return static_cast<size_t>(k);
}

// The store's board type is checked when it is loaded; this keeps a stray value from indexing
// past the per-type arrays all the same.
size_t TypeIndex() {
    const std::int32_t t = StaticData::state.boardType;
    return t >= 0 && t < 4 ? static_cast<size_t>(t) : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Hooks

void GameManager::Awake() {
    eng::Application::SetTargetFrameRate(30);
}

void GameManager::Start() {
    AdapteSize();
    if (!StaticData::state.launching) BuildScene();
}

void GameManager::Update() {
    // A desktop window can be resized at any time: keep the board screen fitted to its height.
    if (cs && cs->rect().Size().y != adaptedHeight_) {
        const float s = ScaleContainers();
        if (mm) mm->Rescale(s);
    }
    // Time played counts while the game is in front of the player.
    if (length > 0 && !gamelost && mm && mm->BoardInFront())
        recorder_.Tick(static_cast<double>(eng::Time::deltaTime()));
    // The gamepad's Start opens the settings from the board.
    if (eng::Input::GetKeyDown(eng::Key::Start) && mm && mm->BoardInFront()) OpenSettingsScreen();
    if (!eng::Input::GetKeyDown(eng::Key::Escape)) return;
    if (mm && mm->CloseNotice()) return;
    if (mm && mm->StartScreenIsStarting()) return;
    // The consent dialog covers everything and waits for its answer: anything the back key opened
    // now would sit unseen under it and appear only after Accept.
    if (QuorManager::instance && QuorManager::instance->ConsentDialogShown()) return;
    if (mm && mm->TakeBackKey()) return;
    if (StaticData::state.screen == Screen::Board)
        OpenStartScreen();
    else if (mm)
        mm->OpenQuitPopUp();
}

void GameManager::OnApplicationPause(bool paused) {
    if (paused && StaticData::state.screen == Screen::Board) SaveGame(false);
}

// ---------------------------------------------------------------------------------------------
// Building the board screen

void GameManager::AdapteSize() {
    const float s = ScaleContainers();
    if (mm) mm->AdapteSize(s);
}

float GameManager::ScaleContainers() {
    const float h = cs ? cs->rect().Size().y : eng::Engine::Current().CanvasSize().y;
    adaptedHeight_ = h;
    float s = h * 0.001953125f * 0.47976014f;
    if (s > 1.0546875f) s = 1.0546875f;
    // The height alone would scale a tall or wide window past its width: the layout fits it.
    const Scales fitted = arrange && cs ? arrange(cs->rect().Size(), s) : Scales{s, s};
    if (BoardContainer) BoardContainer->rect().SetLocalScale({fitted.board, fitted.board, 1});
    if (UIContainer) UIContainer->rect().SetLocalScale({fitted.board, fitted.board, 1});
    return fitted.screens;
}

void GameManager::BuildScene() {
    ++boardVersion;
    if (gm) gm->SetGrid();
    DefineElements();
    const std::string& saved = StaticData::state.savedBoards[TypeIndex()];
    if (saved.empty() || !StaticData::state.restoreSavedBoard)
        PrepareGrid();
    else if (!LoadGrid())
        PrepareGrid();
    else
        recorder_.Resume(static_cast<std::int32_t>(TypeIndex()), ToModel());
    PrepareUI();
}

void GameManager::DefineElements() {
    length = StaticData::state.boardSide;
    if (!gm || static_cast<std::int32_t>(gm->Cell.size()) != length) {
        eng::Log::Error("board: the geometry has not built a board of side " + std::to_string(length));
        length = 0;
    }
    numberOfCells = length * length;
    if (gm) cellCoordinates = gm->cellCoord;
    const float f = cellCoordinates[0], d = cellCoordinates[1];

    const auto n = At(length);
    thereIsCell.assign(n, std::vector<bool>(n, false));
    Cell = length > 0 ? gm->Cell : std::vector<std::vector<eng::GameObject*>>{};
    CellToMove.assign(n, std::vector<eng::GameObject*>(n, nullptr));
    CellStatic.assign(n, std::vector<eng::GameObject*>(n, nullptr));
    CellToMoveMg.assign(n, std::vector<CellToMoveManager*>(n, nullptr));
    CellStaticMg.assign(n, std::vector<CellStaticManager*>(n, nullptr));
    scratchThere_.assign(n, std::vector<bool>(n, false));
    scratchNumber_.assign(n, std::vector<std::int32_t>(n, 0));
    emptyOrders_.clear();
    emptyOrders_.reserve(At(numberOfCells));

    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            eng::GameObject* square = Cell[i][j];
            CellToMove[i][j] = square->child(0);
            CellToMoveMg[i][j] = CellToMove[i][j]->Get<CellToMoveManager>();
            CellStatic[i][j] = square->child(1);
            CellStaticMg[i][j] = CellStatic[i][j]->Get<CellStaticManager>();
            CellStaticMg[i][j]->Initialize(gm->textSize);
            CellStaticMg[i][j]->cm = CellToMoveMg[i][j];
            CellStatic[i][j]->SetActive(false);
        }
    }
    for (std::int32_t row = 0; row < length; ++row) {
        for (std::int32_t column = 0; column < length; ++column) {
            const eng::Vec2 centre{static_cast<float>(column) * d - f, static_cast<float>(row) * d - f};
            CellToMoveMg[At(column)][At(row)]->Initialize(row * length + column, false, 2, centre, gm->textSize);
        }
    }
}

void GameManager::PrepareGrid() {
    StaticData::state.restoreSavedBoard = false;
    if (numberOfCells < 2) return;
    const int first = eng::Random::Range(0, numberOfCells);
    int second = eng::Random::Range(0, numberOfCells);
    while (second == first)
        second = eng::Random::Range(0, numberOfCells);
    const std::int32_t firstValue = rand_numb[At(eng::Random::Range(0, 5))];
    DisplayNewCell(first, firstValue);
    const std::int32_t secondValue = rand_numb[At(eng::Random::Range(0, 5))];
    DisplayNewCell(second, secondValue);
    recorder_.Begin(static_cast<std::int32_t>(TypeIndex()), {{first, firstValue}, {second, secondValue}});
}

void GameManager::PrepareUI() {
    const std::int32_t best = StaticData::state.bestScore[TypeIndex()];
    if (best == 0) StaticData::state.skipBestScoreAnimation = true;
    UpdateUI();
}

void GameManager::UpdateUI() {
    const std::int32_t best = StaticData::state.bestScore[TypeIndex()];
    if (scoreText) {
        scoreText->SetText(std::to_string(score));
        scoreText->SetFontSize(static_cast<float>(DefineFontSize(score)));
    }
    if (bestScoreText) {
        bestScoreText->SetText(std::to_string(best));
        bestScoreText->SetFontSize(static_cast<float>(DefineFontSize(best)));
    }
}

std::int32_t GameManager::DefineFontSize(std::int32_t s) {
    if (s < 100000) return 38;
    if (s < 1000000) return 34;
    if (s < 10000000) return 30;
    if (s < 100000000) return 27;
    if (s < 1000000000) return 24;
    return 22;
}

// ---------------------------------------------------------------------------------------------
// Controls

void GameManager::NewGame() {
    // No board yet (the start screen is up over an unbuilt board): nothing to restart, and an empty
    // record must not replace the saved game.
    if (length == 0) return;
    // A move still playing out would go on doubling and spawning on the new board: end it first,
    // so the button always answers.
    StopMoveCycle();
    ++boardVersion;
    for (std::int32_t i = 0; i < length; ++i) {
        for (std::int32_t j = 0; j < length; ++j) {
            thereIsCell[At(i)][At(j)] = false;
            CellToMoveManager* record = CellToMoveMg[At(i)][At(j)];
            record->number = 2;
            record->ActivateCell(false);
            record->UpdateColorAndText();
        }
    }
    // A best score made on this board is stored only by a save that still knows it is new: make
    // that save now, or the best would be lost with the flag.
    if (newBestScore) SaveGame(false);
    score = 0;
    newBestScore = false;
    gamelost = false;
    if (scoreText) scoreText->SetText(std::to_string(score));
    PrepareGrid();
    UpdateScores();
}

void GameManager::StopMoveCycle() {
    StopAllRoutines(); // the cycle, glides, the pending new tile, growths and the flash
    for (std::int32_t i = 0; i < length; ++i) {
        for (std::int32_t j = 0; j < length; ++j) {
            CellToMoveManager* record = CellToMoveMg[At(i)][At(j)];
            record->StopAllRoutines();
            record->ResetData();
            CellToMove[At(i)][At(j)]->rect().SetLocalScale({1, 1, 1});
            CellToMove[At(i)][At(j)]->rect().SetAnchoredPosition({0, 0});
            CellStaticMg[At(i)][At(j)]->StopAllRoutines();
            HideStaticCopy(At(i), At(j));
        }
    }
    if (flashImg) flashImg->SetEnabled(false);
    pendingCell_ = -1;
    isMoving = false;
    merge = false;
    special_merge = false;
}

void GameManager::OpenStartScreen() {
    if (mm) {
        mm->PlaySound("pop", 1.f);
        mm->OpenStartScreen(ScreenFlow::From::Board);
    }
    SaveGame(false);
    StaticData::state.skipBestScoreAnimation = false;
}

void GameManager::OpenSettingsScreen() {
    if (mm) {
        mm->PlaySound("pop", 1.f);
        mm->OpenSettingsScreen();
    }
    SaveGame(false);
}

void GameManager::ApplyNewTheme() {
    ThemeManager::ApplyTheme();
    for (auto& column : CellToMoveMg)
        for (CellToMoveManager* record : column)
            record->UpdateColorAndText();
}

void GameManager::TestBG() {
    const bool wasSet = colorTest;
    colorTest = !colorTest;
    const eng::Color white{1, 1, 1, 1};
    eng::Engine::Current().SetClearColor(wasSet ? white : eng::ParseColorText("#3F3F3F").value_or(white));
}

// ---------------------------------------------------------------------------------------------
// Move rules

namespace {

struct LiveBoard {
    GameManager& g;
    bool Occupied(int i, int j) const { return g.thereIsCell[At(i)][At(j)]; }
    std::int32_t Number(int i, int j) const { return g.CellToMoveMg[At(i)][At(j)]->number; }
    static bool Merges(std::int32_t value) { return TileRule::Merges(value); }
    void Merge(int i, int j, int space, int move, std::int32_t value) {
        g.merge = true;
        const std::int32_t twice = GameManager::SaturatingAdd(value, value);
        if (twice > g.biggest_cell_numb) {
            g.biggest_cell_numb = twice;
            if (twice >= 256) g.special_merge = true;
        }
        g.MergeCells(i, j, space, move);
    }
    void Shift(int i, int j, int space, int move) { g.ShiftCell(i, j, space, move); }
};

struct ScratchBoard {
    std::vector<std::vector<bool>>& there;
    std::vector<std::vector<std::int32_t>>& number;
    bool Occupied(int i, int j) const { return there[At(i)][At(j)]; }
    std::int32_t Number(int i, int j) const { return number[At(i)][At(j)]; }
    static bool Merges(std::int32_t value) { return TileRule::Merges(value); }
    void Merge(int i, int j, int space, int move, std::int32_t) {
        const Square t = Ahead(i, j, space + 1, move);
        there[At(i)][At(j)] = false;
        number[At(t.i)][At(t.j)] = number[At(i)][At(j)];
    }
    void Shift(int i, int j, int space, int move) {
        const Square t = Ahead(i, j, space, move);
        there[At(i)][At(j)] = false;
        there[At(t.i)][At(t.j)] = true;
        number[At(t.i)][At(t.j)] = number[At(i)][At(j)];
    }
};

} // namespace

void GameManager::MoveCells(int move) {
    if (move < 0 || move > 3) return; // input never makes one; a stray code must not index the tables
    if (isMoving) return;
    if (!ManageMoveCells(move)) return;
    ++boardVersion;
    isMoving = true;
    StartRoutine(ManageGridAnimation(move));
}

bool GameManager::ManageMoveCells(int move) {
    if (move < 0 || move > 3) return false;
    LiveBoard board{*this};
    return BoardModel::ScanLines(move, length, board);
}

void GameManager::MergeCells(int i, int j, int space, int move) {
    const Square t = Ahead(i, j, space + 1, move);
    CellToMoveManager* target = CellToMoveMg[At(t.i)][At(t.j)];
    thereIsCell[At(i)][At(j)] = false;
    if (target->inherit) {
        // Both tiles move into this square: the view follows the second, the static copy the first.
        target->doAnim = true;
        target->mergedOriginPos = target->originPos;
    }
    target->StoreInheritedData(*CellToMoveMg[At(i)][At(j)]);
    target->doubleUp = true;
}

void GameManager::ShiftCell(int i, int j, int space, int move) {
    const Square t = Ahead(i, j, space, move);
    thereIsCell[At(i)][At(j)] = false;
    thereIsCell[At(t.i)][At(t.j)] = true;
    CellToMoveMg[At(t.i)][At(t.j)]->StoreInheritedData(*CellToMoveMg[At(i)][At(j)]);
}

bool GameManager::CheckThisMove(int move) {
    if (move < 0 || move > 3) return false;
    const auto n = At(length);
    if (scratchThere_.size() != n) {
        scratchThere_.assign(n, std::vector<bool>(n, false));
        scratchNumber_.assign(n, std::vector<std::int32_t>(n, 0));
    }
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            scratchThere_[i][j] = thereIsCell[i][j];
            scratchNumber_[i][j] = CellToMoveMg[i][j]->number;
        }
    }
    ScratchBoard board{scratchThere_, scratchNumber_};
    return BoardModel::ScanLines(move, length, board);
}

void GameManager::CheckIfLost() {
    int occupied = 0;
    for (const auto& column : thereIsCell)
        for (bool there : column)
            occupied += there ? 1 : 0;
    if (occupied != numberOfCells) return;
    for (int move = 0; move < 4; ++move)
        if (CheckThisMove(move)) return;
    gamelost = true;
}

BoardModel GameManager::ToModel() const {
    BoardModel model(length);
    if (model.side != length) return BoardModel(0);
    for (std::int32_t i = 0; i < length; ++i)
        for (std::int32_t j = 0; j < length; ++j)
            if (thereIsCell[At(i)][At(j)]) model.Set(i, j, CellToMoveMg[At(i)][At(j)]->number);
    model.score = score;
    model.biggest = biggest_cell_numb;
    return model;
}

// ---------------------------------------------------------------------------------------------
// Move cycle

eng::Routine GameManager::ManageGridAnimation(int move) {
    const auto n = At(length);
    // Phase 1: tiles glide in from where they came; a merge onto a waiting tile shows the
    // waiting tile as a static copy above the arriving one.
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            CellToMoveManager* record = CellToMoveMg[i][j];
            if (thereIsCell[i][j]) {
                record->ActivateCell(true);
                record->UpdateColorAndText();
                if (record->toMove) StartRoutine(MoveTheCellToItsPosition(record, moveDuration));
                if (record->doubleUp && !record->doAnim) CellStaticMg[i][j]->Activate();
                // A merge of two moving tiles: one view cannot show both on their way, so the
                // static copy shows the first one gliding in beside the view.
                if (record->doAnim) {
                    CellStaticMg[i][j]->Activate();
                    StartRoutine(GlideToCentre(CellStatic[i][j]->rect(), record->mergedOriginPos, moveDuration));
                }
            } else {
                record->ActivateCell(false);
                record->UpdateColorAndText();
            }
        }
    }
    if (mm) {
        if (merge) {
            if (special_merge)
                mm->PlaySound("merge2", 0.5f);
            else
                mm->PlaySound("merge", 0.6f);
        } else {
            mm->PlaySound("move", 0.2f);
        }
    }
    merge = false;
    co_await eng::Seconds(moveDuration);

    // Phase 2: doublings, and the new tile 0.01 s into the wait.
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            if (CellToMoveMg[i][j]->doAnim) {
                // The two moving tiles have met: the copy goes and the view takes the doubling.
                HideStaticCopy(i, j);
                CellToMoveMg[i][j]->DoubleUpNumber();
            } else if (CellStatic[i][j]->activeSelf()) {
                CellStaticMg[i][j]->LaunchDoubleUpAnimation();
            } else if (CellToMoveMg[i][j]->doubleUp) {
                CellToMoveMg[i][j]->DoubleUpNumber();
            }
        }
    }
    DefineNewCellToAdd();
    if (pendingCell_ >= 0) recorder_.Moved(move, pendingCell_, pendingNumber_);
    co_await eng::Seconds(newCellWait);

    // Phase 3: the waiting tiles' points, the loss test and the milestone. A frame of 0.1 s or
    // more ends the new tile's wait in this same frame but resumes this cycle first: the tile
    // must be on the board before the loss test, so it is placed here if it is still waiting.
    PlacePendingNewCell();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            if (!CellStatic[i][j]->activeSelf()) continue;
            CellToMoveMg[i][j]->DoubleUpNumber();
            HideStaticCopy(i, j);
        }
    }
    CheckIfLost();
    if (special_merge && !gamelost) {
        StartRoutine(DoFlashAnimation());
        if (mm) mm->OpenMilestoneScreen();
    }
    special_merge = false;
    co_await eng::EndOfFrame();

    // Phase 4: the board is at rest again.
    for (auto& column : CellToMoveMg)
        for (CellToMoveManager* record : column)
            record->ResetData();
    UpdateGame();
    isMoving = false;
}

eng::Routine GameManager::MoveTheCellToItsPosition(CellToMoveManager* cellMg, float delay) {
    return GlideToCentre(cellMg->gameObject().rect(), cellMg->originPos, delay);
}

eng::Routine GameManager::GlideToCentre(eng::RectTransform& view, eng::Vec2 p0, float delay) {
    float t = 0;
    while (t < delay) {
        const float c = ac.Evaluate(t / delay);
        view.SetAnchoredPosition(p0 + (eng::Vec2{0, 0} - p0) * c);
        t += eng::Time::deltaTime();
        co_await eng::EndOfFrame();
    }
    view.SetAnchoredPosition({0, 0});
}

void GameManager::HideStaticCopy(size_t i, size_t j) {
    CellStatic[i][j]->SetActive(false);
    CellStatic[i][j]->rect().SetAnchoredPosition({0, 0});
}

eng::Routine GameManager::DoFlashAnimation() {
    if (!flashImg) co_return;
    float t = 0;
    while (t < flashDuration) {
        flashImg->SetEnabled(!flashImg->enabled());
        co_await eng::Seconds(0.1f);
        t += 0.1f;
    }
    flashImg->SetEnabled(false);
}

void GameManager::DefineNewCellToAdd() {
    emptyOrders_.clear();
    for (int order = 0; order < numberOfCells; ++order)
        if (!thereIsCell[At(order % length)][At(order / length)]) emptyOrders_.push_back(order);
    if (emptyOrders_.empty()) return; // a move always frees or leaves a square; nothing to do otherwise
    const int count = NewCellCount(score, gm ? gm->rand_level : std::array<std::int32_t, 4>{});
    const int cell = emptyOrders_[At(eng::Random::Range(0, static_cast<int>(emptyOrders_.size())))];
    const int value = rand_numb[At(eng::Random::Range(0, count))];
    pendingCell_ = cell;
    pendingNumber_ = value;
    pendingWait_ = StartRoutine(WaitToDisplayNewCell(cell, value));
}

void GameManager::PlacePendingNewCell() {
    if (pendingCell_ < 0) return;
    StopRoutine(pendingWait_);
    pendingWait_ = {};
    DisplayNewCell(std::exchange(pendingCell_, -1), pendingNumber_);
}

int GameManager::NewCellCount(std::int32_t atScore, const std::array<std::int32_t, 4>& rand_level) {
    return BoardModel::NewTileCount(atScore, rand_level);
}

eng::Routine GameManager::WaitToDisplayNewCell(int cell, int number) {
    co_await eng::Seconds(newCellDelay);
    pendingCell_ = -1;
    DisplayNewCell(cell, number);
}

void GameManager::DisplayNewCell(int cell, int numb) {
    if (cell < 0 || cell >= numberOfCells) return;
    const size_t i = At(cell % length), j = At(cell / length);
    thereIsCell[i][j] = true;
    CellToMove[i][j]->rect().SetLocalScale({0, 0, 1});
    CellToMoveMg[i][j]->UpdateCell(true, numb);
    StartRoutine(StaticMove::ChangeUIObjectScale(CellToMove[i][j], 1.f, ac, 0.1f, false));
}

void GameManager::UpdateGame() {
    StaticData::state.currentScore = score;
    UpdateScores();
    // The player left for the start screen while this move played out: its save on leaving
    // stored the board from before the move, and no later save comes unless they return.
    if (!gamelost && StaticData::state.screen != Screen::Board) SaveGame(false);
    UpdateUI();
    if (gamelost && mm) mm->OpenLostScreen(newBestScore);
}

void GameManager::UpdateScores() {
    const size_t type = TypeIndex();
    if (StaticData::state.bestScore[type] < score) {
        newBestScore = true;
        StaticData::state.bestScore[type] = score;
    }
    if (gamelost) {
        StaticData::state.savedBoards[type].clear();
        recorder_.Lost();
        SaveGame(true);
    } else {
        StaticData::state.savedBoards[type] = RegisterGrid();
        StaticData::state.takeBackBoard = StaticData::state.savedBoards[type];
    }
}

void GameManager::SaveGame(bool lost) {
    SaveManager::SaveGame(newBestScore, lost);
    recorder_.Save();
}

// ---------------------------------------------------------------------------------------------
// Board record string

std::string GameManager::RegisterGrid() const {
    std::string s;
    s.reserve(At(numberOfCells) * 3 + 8);
    for (std::int32_t row = 0; row < length; ++row) {
        for (std::int32_t column = 0; column < length; ++column) {
            const size_t i = At(column), j = At(row);
            s += thereIsCell[i][j] ? std::to_string(CellToMoveMg[i][j]->number) : "0";
            s += '-';
        }
    }
    s += std::to_string(score);
    return s;
}

bool GameManager::LoadGrid() {
    const size_t type = TypeIndex();
    const std::string& s = StaticData::state.savedBoards[type];
    const std::optional<BoardRecord::Board> board = BoardRecord::Read(s, length);
    if (!board) {
        // Kept before the new game's first move overwrites the text.
        SaveManager::KeepDamagedBoard(static_cast<int>(type), s);
        return false;
    }
    StaticData::state.takeBackBoard = s;
    for (std::int32_t order = 0; order < numberOfCells; ++order) {
        const std::int32_t value = board->squares[At(order)];
        if (value == 0) continue;
        const size_t i = At(order % length), j = At(order / length);
        thereIsCell[i][j] = true;
        CellToMoveMg[i][j]->UpdateCell(true, value);
        if (value > biggest_cell_numb) biggest_cell_numb = value;
    }
    score = board->score;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Numbers

std::int32_t GameManager::SaturatingAdd(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = std::int64_t{a} + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
