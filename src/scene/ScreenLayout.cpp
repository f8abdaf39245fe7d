#include "scene/ScreenLayout.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "scene/BoardScene.h"
#include "scene/FitToWindow.h"
#include "scene/SceneStyle.h"
#include "scene/WideForm.h"

namespace {

// Half the height, in the board screen's own units, that the height formula leaves a phone layout:
// any taller and the window has height to spare.
constexpr float kPhoneHalfHeight = 0.5f / (0.001953125f * 0.47976014f);
// The widest thing of the phone layout: the board's tray with its shadow.
constexpr float kPhoneWidth = BoardScene::traySize + style::metric::shadowBlur;
// Of the spare height, what goes above the header (and below the lowest controls).
constexpr float kSpareToEnds = 0.5f;
// What goes between the carousel and the buttons of the start screen.
constexpr float kSpareToMiddle = 0.15f;

// A tablet's portrait window is too short for the phone layout at the scale its width allows: the
// board screen closes up its gaps (header, controls, board and hint nearer one another) and takes
// the board to this part of the width, when the phone layout would show it under kCompactBelow.
constexpr float kTabletBoard = 0.85f;
constexpr float kCompactBelow = 0.8f;
// How far the pieces move in, and the half height (from the layout's centre) the closed-up screen takes.
constexpr float kCompactHeaderDown = 18.f;
constexpr float kCompactControlsDown = 8.f;
constexpr float kCompactHintUp = 42.f;
constexpr float kCompactHalfHeight = 390.f;

// Wide board screen, in its own units: the tray, a gap, then the column.
// At least the score panels' width; wider when the row of small controls needs it.
constexpr float kColumnWidth = 292.f;
constexpr float kColumnGap = 44.f;
// The column from the top: title, score panels, New Game, the small controls, the hint.
constexpr float kTitleY = 170.f;
constexpr float kPanelsY = 67.f;
constexpr float kNewGameY = -35.f;
constexpr float kIconsY = -113.f;
constexpr float kHintY = -192.f; // clear of the icons and of the focus ring around them
constexpr float kHintHeight = 60.f;
constexpr float kPanelStep = 150.f;
constexpr float kIconStep = style::metric::buttonSize + style::metric::gap;

// Wide start screen, in its body's units: the carousel with its arrows, a gap, the buttons.
constexpr float kCarouselWidth = 496.f;
// As wide as the wordmark, the widest thing of the column.
constexpr float kStartColumnWidth = 360.f;
constexpr float kStartGap = 70.f;
constexpr float kStartWidth = kCarouselWidth + kStartGap + kStartColumnWidth;
constexpr float kCarouselX = -kStartWidth * 0.5f + kCarouselWidth * 0.5f;
constexpr float kStartColumnX = kStartWidth * 0.5f - kStartColumnWidth * 0.5f;
constexpr float kStartHeaderY = 170.f;
constexpr float kStartPlayY = 22.f;
constexpr float kStartNewGameY = -78.f;
constexpr float kStartButtonsY = -176.f;
constexpr float kStartHeight = 480.f;

// The widest landscape card (the leaderboard) with its shadow.
constexpr float kWidestWideCard = 990.f;

float Fit(float room, float size) {
    return room / size;
}

} // namespace

ScreenLayout::ScreenLayout(eng::GameObject* ui, eng::GameObject* board, eng::GameObject* startPieces,
                           eng::GameObject* canvas)
    : board_(board), startPieces_(startPieces) {
    if (canvas) {
        canvas->CollectInChildren<WideForm>(forms_);
        // The consent panel is made later, and fits itself; the milestone card takes the cards' scale.
        canvas->CollectInChildren<FitToWindow>(fitted_);
    }
    if (board_) boardHome_ = board_->rect().anchoredPosition();
    if (ui) {
        title_ = Take(ui, "BoardTitle");
        score_ = Take(ui, "ScorePanel");
        best_ = Take(ui, "BestPanel");
        newGame_ = Take(ui, "BoardNewGame");
        hint_ = Take(ui, "BoardHint");
        if (hint_.object) hintBox_ = hint_.object->rect().sizeDelta();
        // Every other control of the board screen is a small one of the row.
        for (eng::GameObject* c : ui->children())
            if (c->Get<eng::Button>() && c != newGame_.object) icons_.push_back(Take(ui, c->name()));
    }
    if (startPieces_) {
        startHeader_ = Take(startPieces_, "StartHeader");
        startCarousel_ = Take(startPieces_, "GridWindow");
        startArrows_ = Take(startPieces_, "ArrowBody");
        startPlay_ = Take(startPieces_, "PlayButton");
        startNewGame_ = Take(startPieces_, "NewGameButton");
        startButtons_ = Take(startPieces_, "ButtonBody");
        startLogo_ = Take(startPieces_, "Logo");
    }
}

ScreenLayout::Piece ScreenLayout::Take(eng::GameObject* parent, const std::string& name) const {
    Piece p;
    for (eng::GameObject* c : parent->children()) {
        if (c->name() == name) p.object = c;
        if (c->name() == name + "Shadow") p.shadow = c;
    }
    if (p.object) p.home = p.object->rect().anchoredPosition();
    return p;
}

void ScreenLayout::Put(const Piece& p, eng::Vec2 at) {
    if (!p.object) return;
    if (p.shadow) p.shadow->rect().SetAnchoredPosition(at + style::metric::shadowOffset);
    p.object->rect().SetAnchoredPosition(at);
}

GameManager::Scales ScreenLayout::Arrange(eng::Vec2 canvas, float heightScale) {
    const float room = canvas.x * (1.f - 2.f * sideMargin);
    const float phone = std::min(heightScale, Fit(room, kPhoneWidth));
    const float board = std::min(Fit(canvas.y * wideBoardHeight, BoardScene::traySize),
                                 Fit(room, WideWidth() + style::metric::shadowBlur));
    // Near the square either layout fits the window: the one that shows the larger board wins.
    if (board <= phone) {
        const float compact = std::min({Fit(room, kPhoneWidth), Fit(canvas.x * kTabletBoard, BoardScene::traySize),
                                        Fit(canvas.y * 0.5f * (1.f - 2.f * sideMargin), kCompactHalfHeight)});
        if (phone * BoardScene::traySize < kCompactBelow * canvas.x && compact > phone) {
            PlaceCompact();
            if (startPieces_) startPieces_->rect().SetLocalScale({1, 1, 1});
            for (WideForm* f : forms_)
                f->Apply(WideForm::Form::Phone);
            for (FitToWindow* f : fitted_)
                f->SetScale(0.f);
            return {compact, phone};
        }
        const float s = phone;
        const float spare = canvas.y / (2.f * s) - kPhoneHalfHeight;
        // Within a unit of the phone shape the layout stays exactly as built.
        PlacePortrait(spare > 1.f ? spare : 0.f);
        for (WideForm* f : forms_)
            f->Apply(WideForm::Form::Phone);
        for (FitToWindow* f : fitted_)
            f->SetScale(0.f);
        if (startPieces_) startPieces_->rect().SetLocalScale({1, 1, 1});
        return {s, s};
    }
    const bool landscape = Landscape(canvas);
    for (WideForm* f : forms_)
        f->Apply(landscape ? WideForm::Form::Landscape : WideForm::Form::Square);
    const float widest = landscape ? kWidestWideCard : WideForm::squareWidth + style::metric::shadowBlur;
    const float screens = std::min(Fit(canvas.y * cardHeight, tallestCard), Fit(room, widest));
    for (FitToWindow* f : fitted_)
        f->SetScale(screens);
    PlaceWide();
    // The start screen has no card to fit beside it: it may show larger than the cards.
    const float start = std::min(
        {board, Fit(room, kStartWidth + style::metric::shadowBlur), Fit(canvas.y * wideBoardHeight, kStartHeight)});
    if (startPieces_) startPieces_->rect().SetLocalScale({start / screens, start / screens, 1});
    // The board's container is placed in the canvas, so its offset is scaled there.
    const float boardX = (BoardScene::traySize - WideWidth()) * 0.5f;
    if (board_) board_->rect().SetAnchoredPosition({boardX * board, -BoardScene::boardY * board});
    return {board, screens};
}

void ScreenLayout::PlacePortrait(float extra) {
    if (board_) board_->rect().SetAnchoredPosition(boardHome_);
    const eng::Vec2 up{0, extra * kSpareToEnds};
    for (const Piece* p : {&title_, &score_, &best_, &newGame_})
        Put(*p, p->home + up);
    for (const Piece& p : icons_)
        Put(p, p.home + up);
    Put(hint_, hint_.home - up);
    if (hint_.object) {
        hint_.object->rect().SetSizeDelta(hintBox_);
        if (auto* t = hint_.object->Get<eng::Text>()) t->SetWrap(false);
    }
    if (title_.object)
        if (auto* t = title_.object->Get<eng::Text>()) t->SetAlignment(eng::HAlign::Left, eng::VAlign::Middle);

    const eng::Vec2 middle{0, extra * kSpareToMiddle};
    Put(startHeader_, startHeader_.home + up);
    for (const Piece* p : {&startCarousel_, &startArrows_, &startLogo_})
        Put(*p, p->home + middle);
    for (const Piece* p : {&startPlay_, &startNewGame_})
        Put(*p, p->home - middle);
    Put(startButtons_, startButtons_.home - up);
}

void ScreenLayout::PlaceCompact() {
    PlacePortrait(0.f);
    for (const Piece* p : {&title_, &score_, &best_})
        Put(*p, p->home - eng::Vec2{0, kCompactHeaderDown});
    Put(newGame_, newGame_.home - eng::Vec2{0, kCompactControlsDown});
    for (const Piece& p : icons_)
        Put(p, p.home - eng::Vec2{0, kCompactControlsDown});
    Put(hint_, hint_.home + eng::Vec2{0, kCompactHintUp});
}

float ScreenLayout::ColumnWidth() const {
    return std::max(kColumnWidth, kIconStep * static_cast<float>(icons_.size()) - style::metric::gap);
}

float ScreenLayout::WideWidth() const {
    return BoardScene::traySize + kColumnGap + ColumnWidth();
}

void ScreenLayout::PlaceWide() {
    const float columnX = (WideWidth() - ColumnWidth()) * 0.5f;
    Put(title_, {columnX, kTitleY});
    if (title_.object)
        if (auto* t = title_.object->Get<eng::Text>()) t->SetAlignment(eng::HAlign::Center, eng::VAlign::Middle);
    Put(score_, {columnX - kPanelStep * 0.5f, kPanelsY});
    Put(best_, {columnX + kPanelStep * 0.5f, kPanelsY});
    Put(newGame_, {columnX, kNewGameY});
    const float first = columnX - kIconStep * static_cast<float>(std::max<size_t>(icons_.size(), 1) - 1) * 0.5f;
    for (size_t i = 0; i < icons_.size(); ++i)
        Put(icons_[i], {first + kIconStep * static_cast<float>(i), kIconsY});
    Put(hint_, {columnX, kHintY});
    if (hint_.object) {
        hint_.object->rect().SetSizeDelta({ColumnWidth(), kHintHeight});
        if (auto* t = hint_.object->Get<eng::Text>()) {
            t->SetWrap(true);
            t->SetBalanced(true);
        }
    }

    // The carousel's picture at the centre height; its arrows and the launch logo with it.
    const float pictureY = startArrows_.home.y - startCarousel_.home.y;
    Put(startCarousel_, {kCarouselX, -pictureY});
    Put(startArrows_, {kCarouselX, 0});
    Put(startLogo_, {kCarouselX, 0});
    Put(startHeader_, {kStartColumnX, kStartHeaderY});
    Put(startPlay_, {kStartColumnX, kStartPlayY});
    Put(startNewGame_, {kStartColumnX, kStartNewGameY});
    Put(startButtons_, {kStartColumnX, kStartButtonsY});
}
