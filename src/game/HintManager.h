#pragma once
// The hint: on the hint control or the key H, the board as it stands goes to a search on a worker
// thread of its own, so no frame waits for it; its answer shows as an arrow over the board. An
// answer for a board that has changed meanwhile (a move, a new game) is dropped, and the arrow goes
// at the next move or new game.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/HintSearch.h"
#include "rules/BoardModel.h"

class GameManager;

class HintManager : public eng::Component {
public:
    // Scene settings.
    GameManager* gm = nullptr;
    // The arrow over the board; its rotation points the way (0 degrees: right).
    eng::GameObject* HintArrow = nullptr;
    // Each frame waits for an answer asked for (the headless test clock only: a real frame never waits).
    bool answerEveryFrame = false;

    HintManager();
    ~HintManager() override;
    HintManager(const HintManager&) = delete;
    HintManager& operator=(const HintManager&) = delete;

    void Update() override;

    // Asks for a hint on the board as it stands; while a move plays out, on the board it leaves.
    void ShowHint();
    // Shows the arrow for a direction code (as a found answer does) until the board changes.
    void Show(int move);
    // The direction the arrow shows (0 left, 1 right, 2 down, 3 up), or -1 when it is hidden.
    [[nodiscard]] int shownMove() const { return shownMove_; }
    // A search is asked for or running.
    [[nodiscard]] bool searching() const { return asked_; }
    // Blocks until the worker has no request left; for tests and the autoplayer, never a frame.
    void WaitForWorker();
    // The name of a direction code as the scene dump writes it ("left", "right", "down", "up").
    [[nodiscard]] static const char* DirectionName(int move);

private:
    struct Request {
        BoardModel board;
        std::array<std::int32_t, 4> levels{};
        std::uint64_t version = 0;
    };
    struct Answer {
        int move = -1;
        std::uint64_t version = 0;
    };

    void Ask();
    void Hide();
    void Work();

    int shownMove_ = -1;
    std::uint64_t shownVersion_ = 0;
    std::uint64_t askedVersion_ = 0;
    bool wanted_ = false; // asked for during a move: ask once the board is at rest
    bool asked_ = false;  // a request is out and its answer has not come back

    // Shared with the worker, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Request> request_;
    std::optional<Answer> answer_;
    bool working_ = false;
    bool stopping_ = false;
    std::atomic<bool> cancel_{false};

    HintSearch search_;  // used by the worker only
    std::thread worker_; // last: starts once everything it uses is built
};
