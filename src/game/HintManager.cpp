#include "game/HintManager.h"

#include <algorithm>
#include <iterator>

#include "engine/core/Engine.h"
#include "game/GameManager.h"
#include "game/GridManager.h"
#include "game/ScreenFlow.h"

namespace {

// The arrow's turn for each direction code, counter-clockwise from pointing right.
constexpr float kTurn[] = {180.f, 0.f, 270.f, 90.f};

// The arrow's line in the scene dump says which way it points.
class ArrowNote : public eng::Component {
public:
    int move = -1;
    [[nodiscard]] std::string DumpNote() const override {
        return move < 0 ? std::string{} : std::string(" dir=") + HintManager::DirectionName(move);
    }
};

} // namespace

HintManager::HintManager() : worker_([this] { Work(); }) {}

HintManager::~HintManager() {
    cancel_ = true;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined here, before the search it uses goes.
    worker_.join();
}

const char* HintManager::DirectionName(int move) {
    static constexpr const char* names[] = {"left", "right", "down", "up"};
    return move >= 0 && move < 4 ? names[move] : "none";
}

void HintManager::Update() {
    if (!gm) return;
    // The board has changed since the arrow was shown: it no longer applies.
    if (shownMove_ >= 0 && gm->boardVersion != shownVersion_) Hide();
    if (asked_ && gm->boardVersion != askedVersion_) cancel_ = true; // that search is for a board that is gone
    if (eng::Input::GetKeyDown(eng::Key::H) && gm->mm && gm->mm->BoardInFront()) ShowHint();
    if (wanted_ && !gm->isMoving) {
        wanted_ = false;
        Ask();
    }
    // On the test clock a frame takes no time, so an answer would land at a frame that depends on
    // the machine; there the frame waits for it, and every run shows it at the same frame.
    if (asked_ && answerEveryFrame) WaitForWorker();
    std::optional<Answer> answer;
    {
        const std::lock_guard lock(mutex_);
        answer.swap(answer_);
    }
    if (!answer) return;
    asked_ = false;
    if (answer->version != gm->boardVersion || gm->isMoving) return; // for an older board: dropped
    Show(answer->move);
}

void HintManager::ShowHint() {
    if (!gm || gm->length == 0) return;
    if (gm->isMoving) {
        wanted_ = true;
        return;
    }
    Ask();
}

void HintManager::Ask() {
    Request r;
    r.board = gm->ToModel();
    r.levels = gm->type.RandLevel();
    r.version = gm->boardVersion;
    {
        const std::lock_guard lock(mutex_);
        request_ = std::move(r);
        cancel_ = true; // a search still running is for an earlier request
    }
    asked_ = true;
    askedVersion_ = gm->boardVersion;
    wake_.notify_one();
}

void HintManager::Show(int move) {
    if (move < 0) return; // no move changes the board: the game is over, nothing to point at
    shownMove_ = move;
    shownVersion_ = gm->boardVersion;
    gm->NoteHintShown();
    if (!HintArrow) return;
    ArrowNote* note = HintArrow->Get<ArrowNote>();
    if (!note) note = &HintArrow->Add<ArrowNote>();
    note->move = move;
    // A hint built with one side per direction shows that side; a single arrow is turned.
    static constexpr const char* kSides[] = {"HintArrowLeft", "HintArrowRight", "HintArrowDown", "HintArrowUp"};
    const auto isSide = [](const eng::GameObject* o) {
        return std::any_of(std::begin(kSides), std::end(kSides), [o](const char* n) { return o->name() == n; });
    };
    const auto& sides = HintArrow->children();
    if (std::any_of(sides.begin(), sides.end(), isSide)) {
        for (eng::GameObject* side : sides)
            if (isSide(side)) side->SetActive(side->name() == kSides[move]);
    } else {
        HintArrow->rect().SetRotation(kTurn[move]);
    }
    HintArrow->SetActive(true);
}

void HintManager::Hide() {
    shownMove_ = -1;
    if (HintArrow) HintArrow->SetActive(false);
}

void HintManager::WaitForWorker() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !request_ && !working_; });
}

void HintManager::Work() {
    for (;;) {
        Request r;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return request_.has_value() || stopping_; });
            if (stopping_) return;
            r = std::move(*request_);
            request_.reset();
            working_ = true;
            cancel_ = false;
        }
        const HintSearch::Answer a = search_.Find(r.board, r.levels, HintSearch::LimitsForSide(r.board.side), &cancel_);
        {
            const std::lock_guard lock(mutex_);
            working_ = false;
            // A newer request waits: this answer is already out of date.
            if (!request_) answer_ = Answer{a.move, r.version};
            // The frame takes the answer: a loop at rest is woken for it (before anyone waiting
            // for the worker sees it done).
            eng::Engine::Wake();
        }
        idle_.notify_all();
    }
}
