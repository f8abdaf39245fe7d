#pragma once
// The engine's frame loop as a host that paces the frames sees it (FrameHost.h): one frame at a
// time, how long it may wait, the scene dump and harness script lines for the page.

#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/frame/Script.h"
#include "engine/platform/FrameHost.h"

namespace eng {

class EngineFrameDriver final : public FrameDriver {
public:
    explicit EngineFrameDriver(Engine& engine) : engine_(engine) {}

    bool RunFrame() override;
    [[nodiscard]] double IdleSeconds() const override;
    [[nodiscard]] int TargetFps() const override { return engine_.config().targetFps; }
    [[nodiscard]] bool Drawn() const override { return engine_.framesDrawn() > 0; }
    [[nodiscard]] std::string Dump(double pixelsPerPoint) const override;
    void Back() override { engine_.InjectKey(Key::Escape); }
    void Pause(bool paused) override { engine_.DeliverPause(paused); }
    bool StartScript(const std::string& lines, std::string& error) override;
    ScriptState TakeScriptState(std::string& error) override;

private:
    Engine& engine_;
    std::optional<Script> script_;
    ScriptState state_ = ScriptState::None;
    std::string error_;
};

} // namespace eng
