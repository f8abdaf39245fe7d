/*
 * Shows one square's tile and holds the marks that tell how it should move. A move first calls
 * StoreInheritedData on the receiving square, then ActivateCell puts the tile at its starting
 * offset, and DoubleUpNumber changes the value once the glide is over. ResetData must follow
 * before the next move, or old marks would place and pop tiles again. The static Paint and
 * PopScaleAt keep this tile and its static copy looking alike.
 */
#include "game/CellToMoveManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "game/GameManager.h"
#include "static/StaticData.h"

void CellToMoveManager::Initialize(std::int32_t o, bool a, std::int32_t b, eng::Vec2 c,
                                   const std::array<std::int32_t, 8>& d) {
    if (eng::GameObject* controller = eng::FindWithTag("GameController")) gm = controller->Get<GameManager>();
    img = gameObject().Get<eng::Image>();
    rect = &gameObject().rect();
    text = gameObject().GetInChildren<eng::Text>();
    textSize = d;
    active = a;
    order = o;
    position = c;
    number = b;
    gameObject().SetActive(a);
    rect->SetAnchoredPosition({0, 0});
    UpdateColorAndText();
}

void CellToMoveManager::StoreInheritedData(const CellToMoveManager& cell) {
    toMove = true;
    inherit = true;
    // An offset from this square's own centre: a tile coming from x = -150 to a square at x = 50
    // starts at -200 and glides to 0.
    originPos = cell.position - position;
    number = cell.number;
}

void CellToMoveManager::DoubleUpNumber() {
    number = BoardModel::SaturatingAdd(number, number);
    UpdateColorAndText();
    if (doAnim) StartRoutine(StartDoubleUpAnimation());
}

void CellToMoveManager::ResetData() {
    originPos = {0, 0};
    mergedOriginPos = {0, 0};
    toMove = false;
    inherit = false;
    doubleUp = false;
    doAnim = false;
}

void CellToMoveManager::UpdateCell(bool activate, std::int32_t numb) {
    // Zero keeps the old number, so hiding a tile needs no value.
    if (numb > 0) number = numb;
    ActivateCell(activate);
    UpdateColorAndText();
}

void CellToMoveManager::ActivateCell(bool activate) {
    gameObject().SetActive(activate);
    active = activate;
    // Without toMove the tile sits at its centre, which also undoes an offset left by an earlier
    // glide.
    gameObject().rect().SetAnchoredPosition(toMove ? originPos : eng::Vec2{0, 0});
}

void CellToMoveManager::UpdateColorAndText() {
    Paint(number, img, text, textSize);
}

eng::Routine CellToMoveManager::StartDoubleUpAnimation() {
    float t = 0;
    while (t < popDuration) {
        const float s = PopScaleAt(gm, t);
        gameObject().rect().SetLocalScale({s, s, 1});
        t += eng::Time::deltaTime();
        co_await eng::EndOfFrame();
    }
    gameObject().rect().SetLocalScale({1, 1, 1});
}

int CellToMoveManager::ColorIndexFor(std::int32_t value) {
    const int colours =
        std::min<int>(StaticData::state.cellColorCount, static_cast<int>(StaticData::state.cellColors.size()));
    // The search runs over powers of two: 8 stops at k = 3 and gives index 2. With 5 colours, 64
    // is not found, k ends at 5 and the last index, 4, is used.
    int k = 1;
    while (k < colours && (std::int64_t{1} << k) != value)
        ++k;
    return k - 1 < 0 ? 0 : k - 1;
}

int CellToMoveManager::TextColorIndexFor(std::int32_t value) {
    return value <= 4 ? 0 : 1;
}

int CellToMoveManager::FontColumnFor(std::int32_t value) {
    int column = 0;
    // Each further digit moves one column: 64 gives 0, 128 gives 1, 2048 gives 2. From 100000000
    // up it stays at 7.
    for (std::int64_t limit = 100; column < 7 && value >= limit; limit *= 10)
        ++column;
    return column;
}

void CellToMoveManager::Paint(std::int32_t value, eng::Image* image, eng::Text* label,
                              const std::array<std::int32_t, 8>& sizes) {
    if (label) {
        label->SetText(std::to_string(value));
        // High contrast picks the number's colour by the same index as the tile's, so the two
        // lists must line up; otherwise only the split at 4 counts.
        label->SetColor(StaticData::state.highContrast && StaticData::state.cellColorCount > 0
                            ? StaticData::state.numberColors[static_cast<size_t>(ColorIndexFor(value))]
                            : StaticData::state.textColors[static_cast<size_t>(TextColorIndexFor(value))]);
        label->SetFontSize(static_cast<float>(sizes[static_cast<size_t>(FontColumnFor(value))]));
    }
    // Before the themes are set up there is no colour to take; the scene's own tint stays.
    if (image && StaticData::state.cellColorCount > 0)
        image->SetColor(StaticData::state.cellColors[static_cast<size_t>(ColorIndexFor(value))]);
}

float CellToMoveManager::PopScaleAt(const GameManager* controller, float t) {
    // The curve adds to a scale of 1, so without a controller the tile keeps its size while the
    // pop's time still runs.
    const float b = controller ? controller->bounce.Evaluate(t / popDuration) : 0.f;
    return 1.f + b;
}
