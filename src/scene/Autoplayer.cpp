#include "scene/Autoplayer.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "engine/core/GameObject.h"
#include "game/GameManager.h"
#include "game/GridManager.h"
#include "static/StaticData.h"

namespace {

using Clock = std::chrono::steady_clock;

GameManager* Board() {
    eng::GameObject* o = eng::FindWithTag("GameController");
    return o ? o->Get<GameManager>() : nullptr;
}

} // namespace

Autoplayer::Autoplayer(eng::Engine& engine, Options options, std::function<void(const std::string&)> out)
    : engine_(engine), options_(std::move(options)), out_(std::move(out)) {}

std::string Autoplayer::GameLine(int k, std::int32_t score, std::int32_t largest, int moves, double searchMs) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "game %d score %d largest %d moves %d ms_per_move %.2f", k, score, largest, moves,
                  moves > 0 ? searchMs / moves : 0.0);
    return buf;
}

std::string Autoplayer::SummaryLine(int games, double meanScore, const std::map<std::int32_t, int>& byLargest) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "summary games %d mean_score %.0f largest", games, meanScore);
    std::string line = buf;
    for (const auto& [tile, n] : byLargest)
        line += " " + std::to_string(tile) + ":" + std::to_string(n);
    return line;
}

void Autoplayer::LoadNewGame() {
    // As the start screen's new game loads it: a fresh board of the type, not the saved one.
    StaticData::state.boardType = options_.type;
    StaticData::state.restoreSavedBoard = false;
    StaticData::state.launching = false;
    engine_.LoadSceneNow("Board");
}

int Autoplayer::Run() {
    int played = 0;
    double scores = 0;
    std::map<std::int32_t, int> byLargest;
    int moves = 0;
    double searchMs = 0;
    int code = 0;
    // A board that neither moves nor ends would be a fault of the game: after this many frames
    // without a move the run stops instead of spinning.
    int idleFrames = 0;

    engine_.LoadFirstScene();
    engine_.Frame(); // the records are read as at any start
    LoadNewGame();
    while (played < options_.games) {
        if (!engine_.Frame()) {
            code = 1; // the window was closed: the games so far still count
            break;
        }
        GameManager* gm = Board();
        if (!gm || gm->length == 0 || gm->isMoving) {
            if (++idleFrames > 600) {
                std::fprintf(stderr, "tesk: autoplay: the board stopped answering\n");
                code = 1;
                break;
            }
            continue;
        }
        idleFrames = 0;
        const BoardModel board = gm->ToModel();
        HintSearch::Answer a;
        const bool ended = gm->gamelost || (options_.movesPerGame > 0 && moves >= options_.movesPerGame);
        if (!ended) {
            const auto began = Clock::now();
            if (options_.choose)
                a.move = options_.choose(board);
            else
                a = search_.Find(board, gm->type.RandLevel(),
                                 options_.limits.value_or(HintSearch::LimitsForSide(gm->length)));
            searchMs += std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        }
        // No move left: the move cycle's loss test has said so (or the game was cut short).
        if (a.move < 0) {
            ++played;
            out_(GameLine(played, board.score, board.Largest(), moves, searchMs));
            scores += board.score;
            ++byLargest[board.Largest()];
            moves = 0;
            searchMs = 0;
            if (played < options_.games) LoadNewGame();
            continue;
        }
        gm->NoteAutoplay();
        gm->MoveCells(a.move);
        ++moves;
    }
    out_(SummaryLine(played, played > 0 ? scores / played : 0.0, byLargest));
    // Leave as the player would: the pause hook saves, then the engine stops.
    if (!engine_.quitting()) {
        engine_.RequestQuit(0);
        while (engine_.Frame()) {
        }
    }
    return code;
}
