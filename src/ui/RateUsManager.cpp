/*
 * Handles the rating pop-up from the first star to the thanks message. UpdateStars stores the rank
 * and brings in the button, then Rate acts on that rank. After a good rating, good_rank turns the
 * same button into a way out.
 */
#include "ui/RateUsManager.h"

#include <algorithm>
#include <string>

#include "config/Deployment.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Catalog.h"
#include "engine/platform/Platform.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "static/StaticMove.h"
#include "ui/MenuManager.h"

void RateUsManager::Initialize(float scale) {
    if (RateBody) RateBody->rect().SetLocalScale({scale, scale, 1});
}

void RateUsManager::UpdateStars(int a) {
    if (a < 0 || a > 4) {
        eng::Log::Warn("rate-us: star " + std::to_string(a) + " does not exist; held to 0..4");
        a = std::clamp(a, 0, 4);
    }
    // These images are the empty stars, so the ones above a stay on: a = 2 turns off 0 to 2 and
    // leaves three stars filled.
    for (int k = 0; k < 5; ++k)
        if (eng::Image* img = no_star_img[static_cast<size_t>(k)]) img->SetEnabled(k > a);
    if (!rated) {
        rated = true;
        ShowRateButton();
    }
    rank = a;
}

void RateUsManager::ShowRateButton() {
    if (!RateButton) return;
    // Set to 0 before activation, so the button is not seen at full size before it grows.
    RateButton->rect().SetLocalScale({0, 0, 0});
    RateButton->SetActive(true);
    StartRoutine(StaticMove::ChangeUIObjectScale(RateButton, 1, ac, buttonGrowDuration, false));
}

void RateUsManager::Rate() {
    if (mm) mm->PlaySound("pop", 1.f);
    if (good_rank) {
        if (mm) mm->CloseRatePopUp(true);
    } else if (rank >= 3) {
        // Set before the thanks message's delay, so a second press meanwhile closes the pop-up
        // instead of opening the store again.
        good_rank = true;
        eng::Platform::OpenURL(Deployment::storePageUrl);
        StartRoutine(ShowThanksMessage());
    } else {
        if (mm) mm->CloseRatePopUp(false);
    }
}

eng::Routine RateUsManager::ShowThanksMessage() {
    co_await eng::Seconds(thanksDelay);
    if (StarBody) StarBody->SetActive(false);
    if (Text) Text->SetActive(false);
    if (ThanksText) ThanksText->SetActive(true);
    if (RateButton)
        if (auto* label = RateButton->GetInChildren<eng::Text>()) label->SetText(eng::Tr("RETURN"));
}
