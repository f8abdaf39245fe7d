/*
 * Pages the tutorial by a zero-based step that picks the upper text and the example board of the
 * same index. Initialize has to fill both lists before the other methods can switch pages, and
 * closing is left to MenuManager.
 */
#include "ui/TutoManager.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "ui/MenuManager.h"

void TutoManager::Initialize(float scale) {
    if (totalPageText) totalPageText->SetText(std::to_string(pageNumber));
    if (TutoBody) TutoBody->rect().SetLocalScale({scale, scale, 1});
    upperText.assign(static_cast<size_t>(pageNumber), nullptr);
    grid.assign(static_cast<size_t>(pageNumber), nullptr);
    // A scene with fewer pages than pageNumber leaves the missing ones empty rather than failing.
    for (int i = 0; i < pageNumber; ++i) {
        if (UpperTextBody && i < UpperTextBody->childCount())
            upperText[static_cast<size_t>(i)] = UpperTextBody->child(i);
        if (GridBody && i < GridBody->childCount()) grid[static_cast<size_t>(i)] = GridBody->child(i);
    }
}

void TutoManager::Activate() {
    step = 0;
    UpdateSwipeDisplay();
    DisplayPage();
}

void TutoManager::UpdateSwipeDisplay() {
    if (leftArrow) leftArrow->SetEnabled(step != 0);
    // Counts with pageNumber while ChangePage and DisplayPage use lastPage, so the two must agree:
    // with 3 pages the right arrow goes at step 2, shown as page 3.
    if (rightArrow) rightArrow->SetEnabled(step + 1 != pageNumber);
    if (pageText) pageText->SetText(std::to_string(step + 1));
}

void TutoManager::DisplayPage() {
    for (size_t i = 0; i < upperText.size(); ++i) {
        const bool shown = static_cast<std::int32_t>(i) == step;
        if (upperText[i]) upperText[i]->SetActive(shown);
        if (i < grid.size() && grid[i]) grid[i]->SetActive(shown);
    }
    if (PlayBody) PlayBody->SetActive(step == lastPage);
}

void TutoManager::ChangePage(bool up) {
    // Tested before anything changes, so a press past either end makes no sound. From step 1, up
    // moves to 2 and DisplayPage then shows PlayBody.
    if ((up && step == lastPage) || (!up && step == 0)) return;
    step += up ? 1 : -1;
    if (mm) mm->PlaySound("change", 0.5f);
    DisplayPage();
    UpdateSwipeDisplay();
}

void TutoManager::Play() {
    if (mm) mm->CloseTutoPopUp(true);
}

void TutoManager::CloseTuto() {
    if (mm) mm->CloseTutoPopUp(false);
}
