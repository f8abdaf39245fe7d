#include "ui/NoticeManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/platform/Prefs.h"
#include "engine/widgets/Text.h"
#include "static/Notices.h"
#include "static/StaticData.h"

void NoticeManager::Update() {
    // A store this run cannot keep (found at the start, or a write that failed later) is told on
    // screen, not only in the log: the player would otherwise play a run that vanishes at exit.
    const eng::Prefs::Keeping kept = eng::Prefs::Kept();
    if (!StaticData::state.storeTroubleTold &&
        (kept == eng::Prefs::Keeping::NotKept || kept == eng::Prefs::Keeping::FolderInUse)) {
        StaticData::state.storeTroubleTold = true;
        Notices::Post(kept == eng::Prefs::Keeping::FolderInUse ? Notices::FolderInUse(eng::Prefs::TroubleFile())
                                                               : Notices::StoreNotKept(eng::Prefs::TroubleFile()));
    }
    if (IsOpen()) PlaceWords();
    if (IsOpen() || !Notices::Waiting() || !NoticeBody) return;
    const Notice n = Notices::Take();
    if (title) title->SetText(n.title);
    if (text) text->SetText(n.text);
    if (detail) {
        detail->SetText(n.detail);
        detail->gameObject().SetActive(!n.detail.empty());
    }
    if (button) button->SetText(n.button);
    quitOnClose_ = n.quitOnClose;
    if (NoticeBG) NoticeBG->SetActive(true);
    NoticeBody->SetActive(true);
    PlaceWords();
    // The card is the only thing to press now: the keyboard and the pad go to its control.
    eng::Focus::Clear();
    eng::Engine::MarkDirty();
}

void NoticeManager::Close() {
    if (!IsOpen()) return;
    if (quitOnClose_) {
        eng::Engine::Current().RequestQuit(0);
        return;
    }
    if (NoticeBG) NoticeBG->SetActive(false);
    NoticeBody->SetActive(false);
    eng::Focus::Clear();
}

void NoticeManager::PlaceWords() {
    if (!words || !title || !text || !detail || !button || !button->gameObject().parent()) return;
    float drop = 0.f;
    if (!detail->gameObject().activeSelf()) {
        const auto edge = [](const eng::RectTransform& r, float side) {
            return r.anchoredPosition().y + side * 0.5f * r.Size().y * r.localScale().y;
        };
        const float titleBottom = edge(title->gameObject().rect(), -1.f);
        const float buttonTop = edge(button->gameObject().parent()->rect(), 1.f);
        drop = text->gameObject().rect().anchoredPosition().y - (titleBottom + buttonTop) * 0.5f;
    }
    words->rect().SetAnchoredPosition({0.f, -drop});
}

bool NoticeManager::IsOpen() const {
    return NoticeBody && NoticeBody->activeSelf();
}

void NoticeManager::SetScale(float scale) {
    if (NoticeBody) NoticeBody->rect().SetLocalScale({scale, scale, 1});
}
