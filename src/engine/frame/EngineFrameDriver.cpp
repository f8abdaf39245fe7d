/*
 * Ticks an optional script once ahead of each engine frame and lets the host poll for its outcome.
 * StartScript parses the lines and holds the script, RunFrame ticks it until it stops running, and
 * TakeScriptState then yields the result once. One script is held at a time, and while it is held
 * the idle time is reported as zero.
 */
#include "engine/frame/EngineFrameDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace eng {

namespace {

// " rect=x,y,w,h" in drawn pixels becomes points (CSS pixels in a page).
std::string DumpInPoints(const std::string& dump, double ratio) {
    if (ratio == 1.0 || ratio <= 0.0) return dump;
    std::string out;
    out.reserve(dump.size());
    std::size_t from = 0;
    for (std::size_t at = dump.find(" rect=", from); at != std::string::npos; at = dump.find(" rect=", from)) {
        at += 6;
        out.append(dump, from, at - from);
        const std::size_t end = std::min(dump.find('\n', at), dump.size());
        const std::string numbers = dump.substr(at, end - at);
        const char* p = numbers.c_str();
        for (int i = 0; i < 4 && *p; ++i) {
            char* next = nullptr;
            const long v = std::strtol(p, &next, 10);
            if (next == p) break;
            if (i > 0) out += ',';
            // At ratio 2, 10,21,100,50 becomes 5,11,50,25: each number is rounded by itself,
            // halves away from zero.
            out += std::to_string(std::lround(static_cast<double>(v) / ratio));
            p = *next == ',' ? next + 1 : next;
        }
        from = end;
    }
    out.append(dump, from, std::string::npos);
    return out;
}

} // namespace

bool EngineFrameDriver::RunFrame() {
    if (script_) {
        const Script::Status st = script_->Tick(engine_);
        if (st == Script::Status::Running) {
            state_ = ScriptState::Running;
        } else {
            state_ = st == Script::Status::Failed ? ScriptState::Failed : ScriptState::Finished;
            // The message is copied out before reset destroys the script that holds it.
            error_ = st == Script::Status::Failed ? script_->error() : std::string{};
            script_.reset();
        }
    }
    return engine_.Frame();
}

double EngineFrameDriver::IdleSeconds() const {
    // A running script feeds input frame by frame.
    return script_ ? 0.0 : engine_.IdleSeconds();
}

std::string EngineFrameDriver::Dump(double pixelsPerPoint) const {
    return DumpInPoints(engine_.DumpScene(), pixelsPerPoint);
}

bool EngineFrameDriver::StartScript(const std::string& lines, std::string& error) {
    if (script_) {
        error = "a script is still running";
        return false;
    }
    auto script = Script::Parse(lines, "tesk.run", error);
    if (!script) return false;
    // The page sends one batch of lines after another: the game plays on after each.
    script->SetQuitAtEnd(false);
    // Reached only after a successful parse, so rejected lines leave state_ as it was. An outcome
    // not yet taken is replaced by Running.
    script_ = std::move(script);
    state_ = ScriptState::Running;
    return true;
}

FrameDriver::ScriptState EngineFrameDriver::TakeScriptState(std::string& error) {
    const ScriptState st = state_;
    if (st == ScriptState::Finished || st == ScriptState::Failed) {
        // Taking an end state clears it, so the next call gives None; while Running, the caller's
        // error is left untouched.
        error = std::exchange(error_, {});
        state_ = ScriptState::None;
    }
    return st;
}

} // namespace eng
