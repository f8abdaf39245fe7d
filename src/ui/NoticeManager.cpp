#include "ui/NoticeManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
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

bool NoticeManager::IsOpen() const {
    return NoticeBody && NoticeBody->activeSelf();
}

void NoticeManager::SetScale(float scale) {
    if (NoticeBody) NoticeBody->rect().SetLocalScale({scale, scale, 1});
}
