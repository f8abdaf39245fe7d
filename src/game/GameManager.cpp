#include "game/GameManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Catalog.h"
#include "engine/platform/FrameHost.h"
#include "engine/platform/Prefs.h"
#include "engine/widgets/ColorText.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "game/CellStaticManager.h"
#include "game/CellToMoveManager.h"
#include "game/GridManager.h"
#include "game/ScreenFlow.h"
#include "global/OnlineService.h"
#include "global/QuorManager.h"
#include "rules/BoardModel.h"
#include "rules/GameReplay.h"
#include "rules/NewTiles.h"
#include "static/BoardRecord.h"
#include "static/SaveManager.h"
#include "static/StaticData.h"
#include "static/StaticMove.h"
#include "static/ThemeManager.h"

namespace {

size_t At(int k) {
    return static_cast<size_t>(k);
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
    const std::string& saved = StaticData::state.savedBoards[At(type.Index())];
    if (saved.empty() || !StaticData::state.restoreSavedBoard)
        PrepareGrid();
    else if (!LoadGrid())
        PrepareGrid();
    else {
        recorder_.Resume(type.Index(), model);
        ResumeTicket();
    }
    PrepareUI();
}

void GameManager::DefineElements() {
    if (gm) type = gm->boardType;
    length = StaticData::state.boardSide;
    if (!gm || static_cast<std::int32_t>(gm->Cell.size()) != length) {
        eng::Log::Error("board: the geometry has not built a board of side " + std::to_string(length));
        length = 0;
    }
    numberOfCells = length * length;
    if (gm) cellCoordinates = gm->cellCoord;
    const float f = cellCoordinates[0], d = cellCoordinates[1];

    const auto n = At(length);
    // The biggest tile made so far stays across boards: only a new one is a milestone.
    const std::int32_t biggest = model.biggest;
    model = BoardModel(length);
    model.biggest = biggest;
    shownScore_ = 0;
    Cell = length > 0 ? gm->Cell : std::vector<std::vector<eng::GameObject*>>{};
    CellToMove.assign(n, std::vector<eng::GameObject*>(n, nullptr));
    CellStatic.assign(n, std::vector<eng::GameObject*>(n, nullptr));
    CellToMoveMg.assign(n, std::vector<CellToMoveManager*>(n, nullptr));
    CellStaticMg.assign(n, std::vector<CellStaticManager*>(n, nullptr));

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
    TakeTicket();
    const std::array<PlacedTile, 2> first = NewTiles::DrawFirstTiles(Tiles(), type);
    for (const PlacedTile& t : first) {
        model.cells[At(t.square)] = t.value;
        DisplayNewCell(t.square, t.value);
    }
    recorder_.Begin(type.Index(), {first[0], first[1]});
    recorder_.PlayOnTicket(rankedTicket_);
}

void GameManager::TakeTicket() {
    rankedTiles_.reset();
    rankedTicket_.clear();
    if (!OnlineService::instance) return;
    const std::optional<OnlineService::Json> ticket = OnlineService::instance->TakeTicket(type.Index());
    const std::optional<std::uint64_t> seed = ticket ? OnlineService::SeedOf(*ticket) : std::nullopt;
    if (!seed) return;
    rankedTiles_.emplace(*seed);
    rankedTicket_ = OnlineService::IdText((*ticket)["id"]);
}

void GameManager::ResumeTicket() {
    rankedTiles_.reset();
    rankedTicket_.clear();
    const GameRecord& game = recorder_.Game();
    if (game.ticket.empty()) return;
    std::optional<SeededTileSource> source;
    if (OnlineService::instance)
        if (const auto ticket = OnlineService::instance->TicketInPlay(game.ticket))
            if (const auto seed = OnlineService::SeedOf(*ticket)) source = GameReplay::RankedSourceAfter(game, *seed);
    if (!source) {
        eng::Log::Info("online: the game in play can no longer follow its ticket; it goes on unranked");
        recorder_.LeaveTicket();
        return;
    }
    rankedTiles_ = std::move(source);
    rankedTicket_ = game.ticket;
}

void GameManager::PrepareUI() {
    const std::int32_t best = StaticData::state.bestScore[At(type.Index())];
    if (best == 0) StaticData::state.skipBestScoreAnimation = true;
    UpdateUI();
}

void GameManager::UpdateUI() {
    const std::int32_t best = StaticData::state.bestScore[At(type.Index())];
    if (scoreText) {
        scoreText->SetText(eng::Number(shownScore_));
        scoreText->SetFontSize(static_cast<float>(DefineFontSize(shownScore_)));
    }
    if (bestScoreText) {
        bestScoreText->SetText(eng::Number(best));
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
            CellToMoveManager* record = CellToMoveMg[At(i)][At(j)];
            record->number = 2;
            record->ActivateCell(false);
            record->UpdateColorAndText();
        }
    }
    // A best score made on this board is stored only by a save that still knows it is new: make
    // that save now, or the best would be lost with the flag.
    if (newBestScore) SaveGame(false);
    std::fill(model.cells.begin(), model.cells.end(), 0);
    model.score = 0;
    shownScore_ = 0;
    newBestScore = false;
    gamelost = false;
    if (scoreText) scoreText->SetText(eng::Number(shownScore_));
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
            if (record->text) record->text->SetEnabled(true); // a glide into a merge cut short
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

void GameManager::MoveCells(int move) {
    if (move < 0 || move >= BoardModel::moveCount) return; // input never makes one; a stray code changes nothing
    if (isMoving) return;
    if (!ManageMoveCells(move)) return;
    ++boardVersion;
    isMoving = true;
    StartRoutine(ManageGridAnimation(move));
}

bool GameManager::ManageMoveCells(int move) {
    if (!model.CanMove(move)) return false;
    lastMove_ = model.Apply(move);
    merge = lastMove_.merged;
    special_merge = lastMove_.milestone;
    // The views take the tiles in the order the scan moved them, so each view copies a value
    // before a later step writes over its square.
    for (int k = 0; k < lastMove_.stepCount; ++k) {
        const BoardModel::TileStep& step = lastMove_.steps[At(k)];
        if (step.merged)
            MergeCells(step.from, step.to, step.value);
        else
            ShiftCell(step.from, step.to, step.value);
    }
    return true;
}

void GameManager::MergeCells(int from, int to, std::int32_t value) {
    CellToMoveManager* target = CellToMoveMg[At(to % length)][At(to / length)];
    if (target->inherit) {
        // Both tiles move into this square: the view follows the second, the static copy the first.
        target->doAnim = true;
        target->mergedOriginPos = target->originPos;
    }
    target->StoreInheritedData(*CellToMoveMg[At(from % length)][At(from / length)]);
    target->number = value;
    target->doubleUp = true;
}

void GameManager::ShiftCell(int from, int to, std::int32_t value) {
    CellToMoveManager* target = CellToMoveMg[At(to % length)][At(to / length)];
    target->StoreInheritedData(*CellToMoveMg[At(from % length)][At(from / length)]);
    target->number = value;
}

bool GameManager::CheckThisMove(int move) const {
    return model.CanMove(move);
}

void GameManager::CheckIfLost() {
    if (model.IsLost()) gamelost = true;
}

void GameManager::LayOut(const BoardModel& board) {
    if (board.side != length) return;
    model = board;
    shownScore_ = model.score;
    for (std::int32_t order = 0; order < numberOfCells; ++order) {
        const std::int32_t value = model.cells[At(order)];
        CellToMoveManager* view = CellToMoveMg[At(order % length)][At(order / length)];
        if (value != 0 || view->active) view->UpdateCell(value != 0, value);
    }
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
            if (model.At(static_cast<int>(i), static_cast<int>(j)) != 0) {
                record->ActivateCell(true);
                record->UpdateColorAndText();
                if (record->doubleUp && !record->doAnim) CellStaticMg[i][j]->Activate();
                // A merge of two moving tiles: one view cannot show both on their way, so the
                // static copy shows the first one gliding in beside the view.
                if (record->doAnim) {
                    CellStaticMg[i][j]->Activate();
                    StartRoutine(GlideToCentre(CellStatic[i][j]->rect(), record->mergedOriginPos, moveDuration));
                }
                // After the copy, whose place the view's glide reads.
                if (record->toMove) StartRoutine(MoveTheCellToItsPosition(i, j, moveDuration));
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
    // The merges onto tiles that slid have scored by now, and the new tile's odds follow them.
    shownScore_ = lastMove_.scoreAtNewTile;
    DefineNewCellToAdd();
    if (pendingCell_ >= 0) recorder_.Moved(move, {pendingCell_, pendingNumber_}, model);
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
    shownScore_ = model.score;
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

eng::Routine GameManager::MoveTheCellToItsPosition(size_t i, size_t j, float delay) {
    // A tile gliding into a merge passes under the tile it merges with (the static copy, which
    // shows the doubled value next): a part of its number peeking out from under it would read
    // as a cut-off digit, so only its colour shows there, as if the two were one tile.
    CellToMoveManager* cellMg = CellToMoveMg[i][j];
    const bool under = cellMg->doubleUp && CellStatic[i][j]->activeSelf();
    return GlideToCentre(cellMg->gameObject().rect(), cellMg->originPos, delay,
                         under ? &CellStatic[i][j]->rect() : nullptr, under ? cellMg->text : nullptr);
}

eng::Routine GameManager::GlideToCentre(eng::RectTransform& view, eng::Vec2 p0, float delay,
                                        const eng::RectTransform* cover, eng::Text* number) {
    float t = 0;
    while (t < delay) {
        const float c = ac.Evaluate(t / delay);
        view.SetAnchoredPosition(p0 + (eng::Vec2{0, 0} - p0) * c);
        if (cover && number) {
            const eng::Vec2 d = view.anchoredPosition() - cover->anchoredPosition();
            const eng::Vec2 size = view.Size();
            number->SetEnabled(std::abs(d.x) >= size.x || std::abs(d.y) >= size.y);
        }
        t += eng::Time::deltaTime();
        co_await eng::EndOfFrame();
    }
    view.SetAnchoredPosition({0, 0});
    if (number) number->SetEnabled(true);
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
    // A move always frees or leaves a square; with none there is nothing to place.
    const std::optional<PlacedTile> tile = NewTiles::DrawNewTile(Tiles(), model, lastMove_.scoreAtNewTile, type);
    if (!tile) return;
    model.cells[At(tile->square)] = tile->value;
    pendingCell_ = tile->square;
    pendingNumber_ = tile->value;
    pendingWait_ = StartRoutine(WaitToDisplayNewCell(tile->square, tile->value));
}

void GameManager::PlacePendingNewCell() {
    if (pendingCell_ < 0) return;
    StopRoutine(pendingWait_);
    pendingWait_ = {};
    DisplayNewCell(std::exchange(pendingCell_, -1), pendingNumber_);
}

eng::Routine GameManager::WaitToDisplayNewCell(int cell, int number) {
    co_await eng::Seconds(newCellDelay);
    pendingCell_ = -1;
    DisplayNewCell(cell, number);
}

void GameManager::DisplayNewCell(int cell, int numb) {
    if (cell < 0 || cell >= numberOfCells) return;
    const size_t i = At(cell % length), j = At(cell / length);
    CellToMove[i][j]->rect().SetLocalScale({0, 0, 1});
    CellToMoveMg[i][j]->UpdateCell(true, numb);
    StartRoutine(StaticMove::ChangeUIObjectScale(CellToMove[i][j], 1.f, ac, 0.1f, false));
}

void GameManager::UpdateGame() {
    StaticData::state.currentScore = model.score;
    UpdateScores();
    // The player left for the start screen while this move played out: its save on leaving
    // stored the board from before the move, and no later save comes unless they return.
    if (!gamelost && StaticData::state.screen != Screen::Board) SaveGame(false);
    UpdateUI();
    if (gamelost && mm) mm->OpenLostScreen(newBestScore);
}

void GameManager::UpdateScores() {
    const size_t t = At(type.Index());
    if (StaticData::state.bestScore[t] < model.score) {
        newBestScore = true;
        StaticData::state.bestScore[t] = model.score;
    }
    if (gamelost) {
        StaticData::state.savedBoards[t].clear();
        recorder_.Lost();
        SaveGame(true);
    } else {
        StaticData::state.savedBoards[t] = RegisterGrid();
        StaticData::state.takeBackBoard = StaticData::state.savedBoards[t];
        // A page can be reloaded or closed with no pause to save on: there every move is kept as
        // it is made (the page writes the store out right after the frame that saves).
        if (eng::FrameHost::Paces()) StartRoutine(SaveNextFrame());
    }
}

eng::Routine GameManager::SaveNextFrame() {
    // The next frame draws the move's new score, the one after it nothing: the save's work there
    // does not hold back a frame the browser has to show. Whatever ends the board before then (a
    // new game, the start screen, a pause) saves the board itself.
    co_await eng::NextFrame();
    co_await eng::NextFrame();
    SaveGame(false);
}

void GameManager::SaveGame(bool lost) {
    // The board and the game's record go in as one transaction: one lock and one journal instead
    // of one per value read and written, and never one of the two without the other.
    eng::Prefs::BeginBatch();
    SaveManager::SaveGame(newBestScore, lost);
    recorder_.Save();
    eng::Prefs::EndBatch();
}

// ---------------------------------------------------------------------------------------------
// Board record string

std::string GameManager::RegisterGrid() const {
    std::string s;
    s.reserve(At(numberOfCells) * 3 + 8);
    for (const std::int32_t value : model.cells) {
        s += std::to_string(value);
        s += '-';
    }
    s += std::to_string(model.score);
    return s;
}

bool GameManager::LoadGrid() {
    const size_t t = At(type.Index());
    const std::string& s = StaticData::state.savedBoards[t];
    const std::optional<BoardRecord::Board> board = BoardRecord::Read(s, length);
    if (!board) {
        // Kept before the new game's first move overwrites the text.
        SaveManager::KeepDamagedBoard(type.Index(), s);
        return false;
    }
    StaticData::state.takeBackBoard = s;
    BoardModel loaded(length);
    loaded.cells = board->squares;
    loaded.score = board->score;
    loaded.biggest = std::max(model.biggest, loaded.Largest());
    LayOut(loaded);
    return true;
}
