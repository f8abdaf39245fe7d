#pragma once
// The real "Board" scene, headless and in-process, for the tests of the screens around the board:
// process-wide state back to its defaults, the recording audio backend, and small readers of
// what the player would see.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "global/QuorManager.h"
#include "scene/Scenes.h"
#include "static/SaveManager.h"
#include "static/StaticData.h"
#include "support/ProcessState.h"
#include "support/TestEngine.h"
#include "ui/MenuManager.h"

namespace screens {

struct Options {
    std::string dataDir = "-"; // "-": an in-memory store, so a first start ever
    // Records taken as already loaded in this process: no welcome pop-up, the logo plays, sound on.
    bool laterStart = false;
    // Runs on the fresh process state, before the scene is built (e.g. to put a saved board in).
    std::function<void()> before;
    int width = 540;
    int height = 960;
    // The language of the run (--lang): English unless a test asks for another, whatever the
    // machine's own; empty: the stored choice, else the system's.
    std::string language = "en";
};

// A later start: records taken as loaded, the logo plays; before runs on the fresh state.
inline Options Later(std::function<void()> before = {}) {
    Options o;
    o.laterStart = true;
    o.before = std::move(before);
    return o;
}
// A start on the store in that folder.
inline Options OnStore(const std::string& dataDir) {
    Options o;
    o.dataDir = dataDir;
    return o;
}

class Game {
public:
    // A fresh process that loads the "Board" scene and runs its first frame.
    explicit Game(const Options& o = {}) {
        test::ResetProcessState();
        if (o.laterStart) {
            StaticData::state.recordsLoaded = true;
            StaticData::state.soundOn = true;
        }
        if (o.before) o.before();
        eng::EngineConfig config = test::HeadlessConfig(o.dataDir, o.width, o.height);
        config.language = o.language;
        t = std::make_unique<test::TestEngine>(config);
        t->engine.audio().Open(true, true);
        // The publisher's consent dialog would cover every screen here; it has its own tests.
        eng::Prefs::SetInt(SaveManager::consentKey, 1);
        RegisterScenes(t->engine);
        t->engine.LoadSceneNow("Board");
        t->Frames(1);
    }
    ~Game() {
        t.reset();
        test::ResetProcessState();
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    [[nodiscard]] MenuManager& mm() const {
        eng::GameObject* o = eng::Find("MenuManager");
        EXPECT_NE(o, nullptr);
        return o->Require<MenuManager>();
    }
    void Run(double seconds) { t->RunFor(seconds); }
    // Lets a later start's logo animation (4 s) finish.
    void PastTheLogo() { Run(4.3); }
    // Clicks the active control; fails the test when it is not there.
    void Click(const std::string& name) { EXPECT_TRUE(t->Click(name)) << name << " is not on screen"; }
    void Key(eng::Key k) {
        t->engine.InjectKey(k);
        t->Frames(1);
    }

    [[nodiscard]] static bool Shown(const std::string& name) { return eng::Find(name) != nullptr; }
    [[nodiscard]] static eng::GameObject* Object(const std::string& name) { return eng::Find(name); }
    [[nodiscard]] static std::string TextOf(const std::string& name) {
        eng::GameObject* o = eng::Find(name);
        auto* text = o ? o->GetInChildren<eng::Text>() : nullptr;
        return text ? text->text() : "(no text " + name + ")";
    }
    [[nodiscard]] static float ImageAlpha(eng::GameObject* o) {
        auto* img = o ? o->Get<eng::Image>() : nullptr;
        return img ? img->color().a : -1.f;
    }
    [[nodiscard]] static float Scale(eng::GameObject* o) { return o ? o->rect().localScale().x : -1.f; }

    // Effects played so far, by name.
    [[nodiscard]] int Plays(const std::string& clip, float volume = -1.f) const {
        int n = 0;
        for (const auto& e : t->engine.audio().recording()->plays())
            n += e.clip == clip && (volume < 0 || std::abs(e.volume - volume) < 1e-4f) ? 1 : 0;
        return n;
    }
    void ClearSounds() const { t->engine.audio().recording()->Clear(); }

    std::unique_ptr<test::TestEngine> t;
};

} // namespace screens
