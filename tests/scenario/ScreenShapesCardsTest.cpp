// The cards in landscape and square windows, through the real "Board" scene: every card of a screen takes one
// scale, the tallest at about 80% of the window's height and none under about 60%, and no card lies
// over a control of the screen behind it that its backdrop does not dim.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "global/QuorManager.h"
#include "scenario/ScreensFixture.h"
#include "static/Notices.h"
#include "static/SaveManager.h"
#include "static/StaticData.h"

namespace {

using Rect = eng::Engine::PixelRect;

struct Size {
    int w, h;
};

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

float Opacity(const eng::GameObject& o) {
    float a = 1.f;
    for (const eng::GameObject* p = &o; p; p = p->parent())
        if (const auto* cg = p->Get<eng::CanvasGroup>(); cg && cg->enabled()) a *= cg->alpha();
    return a;
}

void Walk(eng::GameObject* o, std::vector<eng::GameObject*>& out) {
    if (!o->activeSelf() || o->destroyed()) return;
    out.push_back(o);
    for (eng::GameObject* c : o->children())
        Walk(c, out);
}

// Everything drawn, in drawing order.
std::vector<eng::GameObject*> Drawn() {
    std::vector<eng::GameObject*> all;
    for (const char* root : {"Canvas", "ConsentDialog"})
        if (eng::GameObject* r = eng::Find(root)) Walk(r, all);
    return all;
}

// A card as measured: the part of the window's height it takes and its scale, in window pixels
// per unit of its own layout.
struct Card {
    float height = 0;
    float scale = 0;
};

class WideCards : public ::testing::TestWithParam<Size> {
protected:
    void Open(screens::Options o) {
        o.width = GetParam().w;
        o.height = GetParam().h;
        game = std::make_unique<screens::Game>(o);
        engine = &game->t->engine;
    }

    // Measures the card `name` (`units`: its layout units per card unit, 2 for the consent panel,
    // which is laid out in canvas units) into the screen's list, and checks what lies under it.
    void Measure(const std::string& screen, const std::string& name, float units = 1.f) {
        SCOPED_TRACE(name + " over the " + screen + " screen");
        eng::GameObject* card = eng::Find(name);
        ASSERT_NE(card, nullptr) << name << " is not shown";
        const Rect r = engine->WindowRectOf(*card);
        const float H = static_cast<float>(engine->WindowHeight());
        cards[screen][name] = {static_cast<float>(r.h) / H,
                               static_cast<float>(r.h) * units / card->rect().sizeDelta().y};
        // Every control drawn before the card and seen under it has a dim over it, drawn after it.
        const std::vector<eng::GameObject*> all = Drawn();
        const auto at = std::find(all.begin(), all.end(), card);
        ASSERT_NE(at, all.end());
        const auto covers = [&](const eng::GameObject* o) {
            const auto* img = o->Get<eng::Image>();
            const Rect d = engine->WindowRectOf(*o);
            return img && img->enabled() && img->color().a * Opacity(*o) >= 0.25f && d.x <= 0 && d.y <= 0 &&
                   d.x + d.w >= engine->WindowWidth() && d.y + d.h >= engine->WindowHeight();
        };
        // A card's own screen may hold more of it (the languages are a page of the settings card).
        const eng::GameObject* own = card;
        while (own->parent() && own->parent()->parent())
            own = own->parent();
        const auto mine = [own](const eng::GameObject* o) {
            for (; o; o = o->parent())
                if (o == own) return true;
            return false;
        };
        for (auto it = all.begin(); it != at; ++it) {
            if (mine(*it)) continue;
            const auto* b = (*it)->Get<eng::Button>();
            if (!b || !b->enabled() || !b->interactable() || Opacity(**it) < 0.01f) continue;
            if (!Overlap(engine->WindowRectOf(**it), r)) continue;
            const bool dimmed = std::any_of(it + 1, at, covers);
            EXPECT_TRUE(dimmed) << name << " lies over " << (*it)->name() << ", which nothing dims";
        }
    }

    void Click(const std::string& name) {
        game->Click(name);
        game->Run(0.6);
    }

    std::unique_ptr<screens::Game> game;
    eng::Engine* engine = nullptr;
    std::map<std::string, std::map<std::string, Card>> cards;
};

TEST_P(WideCards, EveryCardOfAScreenTakesOneScaleAndTheTallestFillsMostOfTheHeight) {
    Open(screens::Later([] {
        StaticData::state.boardType = 0;
        StaticData::state.savedBoards[0] = "2-4-2-4-4-2-4-2-2-4-2-64-0-8-16-32-1000";
    }));
    game->PastTheLogo();
    Click("StartHowToPlay");
    Measure("start", "TutoBody");
    Click("TutoClose");
    Click("StartSettings");
    Measure("start", "SettingsBody");
    Click("SettingsLanguage");
    Measure("start", "LanguageCard");
    Click("LanguageClose");
    Click("SettingsContinue");
    Click("StartLeaderboard");
    Measure("start", "LeaderboardBody");
    Click("LeaderboardClose");
    game->Key(eng::Key::Escape);
    game->Run(0.5);
    Measure("start", "QuitBody");
    Click("QuitCancel");
    Notices::Post(Notices::StoreNotKept("/home/someone/.local/share/tesk/prefs.sqlite3"));
    game->Run(0.3);
    Measure("start", "NoticeBody");
    Click("NoticeClose");

    Click("PlayButton");
    Click("BoardSettings");
    Measure("board", "SettingsBody");
    Click("SettingsHowToPlay");
    Measure("board", "TutoBody");
    Click("TutoClose");
    Click("SettingsContinue");
    game->mm().OpenMilestoneScreen();
    game->Run(0.6);
    Measure("board", "MilestoneBody");
    Click("MilestoneClose");
    game->mm().OpenLostScreen(false);
    game->Run(0.6);
    Measure("board", "LostBody");
    game->mm().OpenRatePopUp();
    game->Run(0.6);
    Measure("board", "RateBody");

    // A first start: the consent panel, then the welcome, over the start screen.
    game.reset();
    Open({});
    eng::Prefs::DeleteKey(SaveManager::consentKey);
    eng::Find(QuorManager::objectName)->Get<QuorManager>()->ShowGDPRConsent("");
    game->Run(0.2);
    Measure("start", "ConsentPanel", 2.f);
    game->Click("ConsentAccept");
    game->Run(1.5);
    Measure("start", "WelcomeBody");

    for (const auto& [screen, list] : cards) {
        SCOPED_TRACE(screen + " screen");
        float tallest = 0;
        for (const auto& [name, c] : list) {
            tallest = std::max(tallest, c.height);
            EXPECT_GE(c.height, 0.6f) << name << " is small for the window";
            EXPECT_LE(c.height, 0.9f) << name;
            EXPECT_NEAR(c.scale, list.begin()->second.scale, 0.02f * c.scale)
                << name << " is not at the scale of " << list.begin()->first;
        }
        EXPECT_NEAR(tallest, 0.8f, 0.05f) << "the tallest card";
    }
}

std::string SizeName(const ::testing::TestParamInfo<Size>& i) {
    return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
}

INSTANTIATE_TEST_SUITE_P(Landscape, WideCards, ::testing::Values(Size{1280, 720}, Size{1920, 1080}, Size{2560, 1080}),
                         SizeName);
// Square windows take the wide board layout but have no room across for the landscape forms.
INSTANTIATE_TEST_SUITE_P(Square, WideCards, ::testing::Values(Size{800, 800}, Size{800, 840}), SizeName);

} // namespace
