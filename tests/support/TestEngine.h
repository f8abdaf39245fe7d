#pragma once
// A headless engine for tests: offscreen renderer, silent audio, in-memory store (unless a data
// folder is given), the test clock at 1/30 s. Frames are driven by hand; nothing sleeps.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace test {

// What a lookup found, for a test that cannot go on without it: a missing one fails the test with
// its name (thrown, so the test runner reports it) instead of a null dereference.
template <class T> T& Found(T* p, const char* what) {
    if (!p) throw std::logic_error(std::string(what) + " not found");
    return *p;
}

inline eng::EngineConfig HeadlessConfig(std::string dataDir = "-", int width = 540, int height = 960) {
    eng::EngineConfig c;
    c.headless = true;
    c.width = width;
    c.height = height;
    c.dataDir = std::move(dataDir);
    c.seed = 12345u;
    return c;
}

class TestEngine {
public:
    explicit TestEngine(eng::EngineConfig config = HeadlessConfig()) : engine(std::move(config)) {
        ok = engine.Init();
        EXPECT_TRUE(ok) << "headless engine did not start";
    }

    // Registers `builder` as the scene "Test" (or `name`) and loads it now: objects, then wakes;
    // the starts run in the next frame.
    void Load(eng::SceneBuilder builder, const std::string& name = "Test") {
        engine.RegisterScene(name, std::move(builder));
        engine.LoadSceneNow(name);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame();
    }
    // Runs frames until `seconds` of game time have passed.
    void RunFor(double seconds) {
        const double end = engine.time() + seconds - 1e-6;
        while (engine.time() < end)
            engine.Frame();
    }
    // Press and release at the centre of the active object `name`, over two frames.
    bool Click(const std::string& name) {
        eng::GameObject* o = eng::Find(name);
        if (!o) return false;
        const eng::Vec2 p = engine.CanvasToWindow(o->rect().CanvasCenter());
        engine.InjectPointerDown(p);
        engine.Frame();
        engine.InjectPointerUp(p);
        engine.Frame();
        return true;
    }
    // Drag of `pixels` window pixels from `from` (window pixels) over `steps` frames.
    void Drag(eng::Vec2 from, eng::Vec2 delta, int steps = 4) {
        engine.InjectPointerDown(from);
        engine.Frame();
        for (int i = 1; i <= steps; ++i) {
            engine.InjectPointerMove(from + delta * (static_cast<float>(i) / static_cast<float>(steps)));
            engine.Frame();
        }
        engine.InjectPointerUp(from + delta);
        engine.Frame();
    }

    eng::Engine engine;
    bool ok = false;
};

} // namespace test
