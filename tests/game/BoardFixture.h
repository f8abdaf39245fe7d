#pragma once
// The real "Board" scene on a headless engine, for tests of the board screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/platform/Prefs.h"
#include "game/CellStaticManager.h"
#include "game/CellToMoveManager.h"
#include "game/GameManager.h"
#include "scene/BoardScene.h"
#include "static/SaveManager.h"
#include "static/StaticData.h"
#include "support/ProcessState.h"
#include "support/Square.h"
#include "support/TestEngine.h"

namespace boardtest {

class BoardFixture : public ::testing::Test {
protected:
    // Opens the board scene on a fresh engine (in-memory store unless dataDir is given).
    void Open(bool recordAudio = false, eng::EngineConfig config = test::HeadlessConfig()) {
        test::ResetProcessState();
        te.reset(); // one engine at a time
        te = std::make_unique<test::TestEngine>(std::move(config));
        if (recordAudio) te->engine.audio().Open(true, true);
        // The terms were accepted on an earlier run: no consent dialog over the board.
        eng::Prefs::SetInt("gdprconsent", 1);
        // Straight onto the board, as after the first entry from the start screen; the records
        // are read as at start-up.
        StaticData::state.launching = false;
        SaveManager::Load();
        te->Load([] { BoardScene::Build(); }, "Board");
        te->Frames(1);
        Refind();
    }
    // Enters the board again with `record` as the saved board of the current type.
    void Reload(const std::string& record) {
        StaticData::state.savedBoards[static_cast<size_t>(StaticData::state.boardType)] = record;
        StaticData::state.restoreSavedBoard = true;
        te->engine.LoadSceneNow("Board");
        te->Frames(1);
        Refind();
    }
    void Refind() {
        eng::GameObject* o = eng::FindWithTag("GameController");
        ASSERT_NE(o, nullptr);
        gm = o->Get<GameManager>();
    }
    // Lets the move cycle (and anything it started) finish.
    void Settle() {
        for (int k = 0; k < 60 && gm->isMoving; ++k)
            te->Frames(1);
        te->Frames(4);
    }
    // Tiles on screen: a new tile counts once it shows, a little after the model has it.
    [[nodiscard]] int Occupied() const {
        int n = 0;
        for (const auto& column : gm->CellToMove)
            for (const eng::GameObject* view : column)
                n += view->activeSelf() ? 1 : 0;
        return n;
    }
    // The value square (i, j) shows (0 for no tile in view).
    [[nodiscard]] int Value(int i, int j) const {
        return test::Square(gm->CellToMove, i, j)->activeSelf() ? test::Square(gm->CellToMoveMg, i, j)->number : 0;
    }
    [[nodiscard]] eng::RecordingAudioBackend* Recording() const { return te->engine.audio().recording(); }

    std::unique_ptr<test::TestEngine> te;
    GameManager* gm = nullptr;
};

// Joins values into a board record string: rows from the bottom, then the score.
inline std::string Record(const std::vector<std::vector<int>>& rowsFromBottom, int score) {
    std::string s;
    for (const auto& row : rowsFromBottom)
        for (int v : row)
            s += std::to_string(v) + "-";
    return s + std::to_string(score);
}

} // namespace boardtest
