/*
 * Activate fills in the number and shrinks it to scale 0 before switching the screen on, then
 * starts its growth; Close undoes only the switching on.
 */
#include "ui/MilestoneManager.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/widgets/Text.h"
#include "static/StaticMove.h"
#include "ui/MenuManager.h"

void MilestoneManager::Activate(std::int32_t a) {
    milestone = a;
    if (Number) {
        Number->rect().SetLocalScale({0, 0, 0});
        if (auto* text = Number->GetInChildren<eng::Text>()) {
            text->SetText(std::to_string(milestone));
            text->SetFontSize(static_cast<float>(DefineFontSize()));
        }
    }
    gameObject().SetActive(true);
    // A growth still running from an earlier opening would set the same scale as the new one.
    StopRoutine(growth_);
    if (Number)
        growth_ =
            StartRoutine(StaticMove::ChangeUIObjectScale(Number, 1, mm ? mm->ac1 : eng::Curve{}, growDuration, false));
}

int MilestoneManager::DefineFontSize() const {
    return 80;
}

void MilestoneManager::Close() {
    // Without a menu manager the screen still closes, just with no ad request.
    if (mm) mm->ShowInterstitial(false, false);
    gameObject().SetActive(false);
}
