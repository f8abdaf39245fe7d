/*
 * Turns script text into a list of commands and plays them against the engine as injected pointer
 * and key input. Parse checks the whole text up front, so a malformed line is reported before
 * anything runs. Tick is called before each frame: StartCommand makes a command's first move,
 * later ticks carry it on, and next_, busy_ and step_ hold the place between them. RunToEnd pairs
 * each Tick with the Frame that handles its input, and ends with code 2 when a command fails.
 */
#include "engine/frame/Script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/WholeFile.h"

namespace eng {

namespace {

// Script.h quotes both numbers to script writers, so they change together.
constexpr float kSwipePixels = 200.f;
constexpr int kSwipeFrames = 4;

// Words between blanks (space, tab, and the other C whitespace), whatever the locale.
std::vector<std::string> SplitWords(const std::string& line) {
    // With \r among the blanks, a line ending in CR LF gives the same words as one ending in LF.
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    std::vector<std::string> words;
    for (std::size_t at = line.find_first_not_of(kBlanks); at != std::string::npos;
         at = line.find_first_not_of(kBlanks, at)) {
        // The last word may have no blank after it, and find_first_of then gives npos; min turns
        // that into the line's length, which keeps both substr and the next search in range.
        const std::size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// A plain decimal ("2", "-0.25", "1.5e2"), read the same whatever the C locale says and by every
// standard library we build with (not all of them read floating point with from_chars).
bool ParseFloat(const std::string& s, float& out) {
    std::size_t i = 0;
    // ++i > 0 is true whenever it is reached; it is there to step past the minus. A leading plus
    // isn't accepted: it leaves digits at 0.
    const bool negative = i < s.size() && s[i] == '-' && ++i > 0;
    double value = 0;
    // Counts digits on both sides of the point, so ".5" and "2." are numbers while "-" and "." are
    // not.
    int digits = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits)
        value = value * 10 + (s[i] - '0');
    if (i < s.size() && s[i] == '.') {
        // For "-0.25" the loop adds 2 * 0.1 and then 5 * 0.01; the sign is applied at the end.
        double scale = 0.1;
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits, scale /= 10)
            value += (s[i] - '0') * scale;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool down = i < s.size() && (s[i] == '-' || s[i] == '+') && s[i++] == '-';
        int exponent = 0, expDigits = 0;
        // The cap keeps a long run of digits from overflowing the int. 400 is already beyond a
        // double's range, so 1e999 becomes infinity and is refused below, while 1e-999 becomes 0.
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++expDigits)
            exponent = std::min(exponent * 10 + (s[i] - '0'), 400);
        if (expDigits == 0) return false;
        value *= std::pow(10.0, down ? -exponent : exponent);
    }
    if (i != s.size()) return false;
    out = static_cast<float>(negative ? -value : value);
    // Also refuses a value that fits a double but not a float, such as 1e39.
    return std::isfinite(out);
}

std::optional<Key> KeyByName(const std::string& name) {
    static const std::pair<const char*, Key> keys[] = {
        {"escape", Key::Escape}, {"back", Key::Escape}, {"left", Key::Left}, {"right", Key::Right},
        {"up", Key::Up},         {"down", Key::Down},   {"w", Key::W},       {"a", Key::A},
        {"s", Key::S},           {"d", Key::D},         {"q", Key::Q},       {"enter", Key::Enter},
        {"space", Key::Space},   {"f11", Key::F11},     {"tab", Key::Tab},   {"shift+tab", Key::BackTab},
        {"h", Key::H},
    };
    for (auto& [n, k] : keys)
        if (name == n) return k;
    return std::nullopt;
}

std::optional<PadButton> PadButtonByName(const std::string& name) {
    static const std::pair<const char*, PadButton> buttons[] = {
        {"a", PadButton::A},
        {"b", PadButton::B},
        {"start", PadButton::Start},
        {"up", PadButton::Up},
        {"down", PadButton::Down},
        {"left", PadButton::Left},
        {"right", PadButton::Right},
        {"lb", PadButton::LeftShoulder},
        {"rb", PadButton::RightShoulder},
    };
    for (auto& [n, b] : buttons)
        if (name == n) return b;
    return std::nullopt;
}

// Window-pixel direction of a swipe: left, right, up, down (window y grows downward).
Vec2 SwipeStep(int direction) {
    constexpr float step = kSwipePixels / kSwipeFrames;
    switch (direction) {
    case 0: return {-step, 0};
    case 1: return {step, 0};
    case 2: return {0, -step};
    default: return {0, step};
    }
}

} // namespace

std::optional<Script> Script::Parse(const std::string& source, const std::string& fileName, std::string& error) {
    Script script;
    script.fileName_ = fileName;
    int lineNo = 0;
    std::size_t at = 0;
    for (std::string raw; NextLine(source, at, raw);) {
        ++lineNo;
        // The cut comes before the words are split, so an object or file name can't contain '#'.
        // Blank and comment lines were already counted above, which keeps reported line numbers
        // true to the file.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        const auto w = SplitWords(raw);
        if (w.empty()) continue;
        const auto fail = [&](const std::string& why) {
            error = fileName + ":" + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        Command c;
        c.line = lineNo;
        const std::string& verb = w[0];
        const size_t args = w.size() - 1;
        if (verb == "wait") {
            c.verb = Verb::Wait;
            // The count is tested first, so w[1] is read just when it exists; the same order holds
            // in the commands below.
            if (args != 1 || !ParseFloat(w[1], c.number) || c.number < 0)
                return fail("wait needs one non-negative number of seconds");
        } else if (verb == "click") {
            c.verb = Verb::Click;
            if (args != 1) return fail("click needs one object name");
            c.text = w[1];
        } else if (verb == "tap") {
            c.verb = Verb::Tap;
            if (args != 2 || !ParseFloat(w[1], c.x) || !ParseFloat(w[2], c.y))
                return fail("tap needs two numbers: X Y in canvas units from the top left");
        } else if (verb == "swipe") {
            c.verb = Verb::Swipe;
            static const char* dirs[] = {"left", "right", "up", "down"};
            // "swipe up Board" gives args 2 and d 2; d stays -1 for a missing or unknown
            // direction.
            int d = -1;
            for (int i = 0; i < 4; ++i)
                if (args >= 1 && w[1] == dirs[i]) d = i;
            if (d < 0 || args > 2) return fail("swipe needs left, right, up or down, and optionally an object name");
            c.direction = d;
            c.text = args == 2 ? w[2] : "BoardTouchArea";
        } else if (verb == "key") {
            c.verb = Verb::Key;
            const auto k = args == 1 ? KeyByName(w[1]) : std::nullopt;
            if (!k)
                return fail("key needs one of escape, left, right, up, down, w, a, s, d, q, enter, space, f11, h, "
                            "tab, shift+tab");
            c.key = *k;
        } else if (verb == "pad") {
            // A gamepad button arrives as the key it stands for.
            c.verb = Verb::Key;
            const auto b = args == 1 ? PadButtonByName(w[1]) : std::nullopt;
            if (!b) return fail("pad needs one of a, b, start, up, down, left, right, lb, rb");
            c.key = KeyOfPadButton(*b);
        } else if (verb == "shot") {
            c.verb = Verb::Shot;
            if (args != 1) return fail("shot needs one file name");
            c.text = w[1];
        } else if (verb == "dump") {
            c.verb = Verb::Dump;
            if (args != 1) return fail("dump needs one file name");
            c.text = w[1];
        } else if (verb == "frames") {
            c.verb = Verb::Frames;
            if (args != 1) return fail("frames needs one file name");
            c.text = w[1];
        } else if (verb == "quit") {
            c.verb = Verb::Quit;
            if (args != 0) return fail("quit takes no arguments");
        } else {
            return fail("unknown command '" + verb + "'");
        }
        script.commands_.push_back(std::move(c));
    }
    return script;
}

std::optional<Script> Script::Load(const std::string& path, std::string& error) {
    // Opening a FIFO would wait for a writer, and a folder reads as an empty script.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = path + ": the script is not a regular file";
        return std::nullopt;
    }
    const auto text = ReadAllText(path);
    if (!text) {
        error = path + ": cannot read the script file";
        return std::nullopt;
    }
    return Parse(*text, path, error);
}

namespace {

// `text` into `path`, whole or not at all.
bool WriteText(const std::string& path, const std::string& text, std::string& why) {
    return eng::WriteWholeText(path, text, why);
}

} // namespace

bool Script::Fail(const Command& c, const std::string& reason) {
    error_ = fileName_ + ":" + std::to_string(c.line) + ": " + reason;
    return false;
}

// Begins a command; returns false on failure. Commands that finish at once clear busy_.
bool Script::StartCommand(Engine& engine, const Command& c) {
    busy_ = true;
    step_ = 0;
    switch (c.verb) {
    case Verb::Wait: waitUntil_ = engine.time() + static_cast<double>(c.number); return true;
    case Verb::Click:
    case Verb::Swipe: {
        // Looked up when the command starts, so the object may be one that earlier commands
        // brought up.
        GameObject* obj = Find(c.text);
        if (!obj) return Fail(c, "no active object named '" + c.text + "'");
        // The window point is kept for the whole command: if the object moves after the press, the
        // drag and the release are still measured from here.
        origin_ = engine.CanvasToWindow(obj->rect().CanvasCenter());
        engine.InjectPointerDown(origin_);
        return true;
    }
    // On a canvas 1000 units high, "tap 50 200" aims at canvas point (50, 800).
    case Verb::Tap: {
        // Script taps count y down from the top, like a screenshot; the canvas counts y up.
        origin_ = engine.CanvasToWindow({c.x, engine.CanvasSize().y - c.y});
        engine.InjectPointerDown(origin_);
        return true;
    }
    case Verb::Key: engine.InjectKey(c.key); return true;
    case Verb::Shot: {
        // Cleared at once, so Tick goes on to the next command without waiting for a frame.
        busy_ = false;
        std::string why;
        if (!eng::WriteWhole(
                c.text, [&engine](const std::string& temp) { return engine.SaveScreenshot(temp); }, why))
            return Fail(c, "cannot write the screenshot: " + why);
        return true;
    }
    case Verb::Dump: {
        busy_ = false;
        std::string why;
        if (!WriteText(c.text, engine.DumpScene(), why)) return Fail(c, "cannot write the dump: " + why);
        return true;
    }
    case Verb::Frames: {
        // What a benchmark divides by: frames run, and frames drawn (a frame with nothing new is not).
        busy_ = false;
        std::string why;
        const std::string line =
            std::to_string(engine.frameCount()) + ' ' + std::to_string(engine.framesDrawn()) + '\n';
        if (!WriteText(c.text, line, why)) return Fail(c, "cannot write the frame count: " + why);
        return true;
    }
    // busy_ stays set, so the next Tick lands in its Quit case and reports Finished; commands
    // after a quit aren't started.
    case Verb::Quit: engine.RequestQuit(0); return true;
    }
    return true;
}

// Loops so that commands which finish at once share a frame with the one after them; it returns as
// soon as a command needs a frame to act on its input.
Script::Status Script::Tick(Engine& engine) {
    while (true) {
        if (!busy_) {
            if (next_ >= commands_.size()) {
                // Running off the end quits as the player would.
                if (quitAtEnd_) engine.RequestQuit(0);
                return Status::Finished;
            }
            if (!StartCommand(engine, commands_[next_])) return Status::Failed;
            if (!busy_) {
                ++next_;
                continue;
            }
            return Status::Running; // the frame now processes what was injected
        }
        const Command& c = commands_[next_];
        ++step_;
        bool done = false;
        switch (c.verb) {
        // The small allowance keeps rounding in the time from costing one more frame.
        case Verb::Wait: done = engine.time() + 1e-6 >= waitUntil_; break;
        case Verb::Click:
        case Verb::Tap:
            // Comes a tick after the press, so the game gets a frame with the pointer held before
            // the release.
            engine.InjectPointerUp(origin_);
            busy_ = false;
            ++next_;
            return Status::Running; // let the frame see the release before going on
        case Verb::Swipe:
            if (step_ <= kSwipeFrames) {
                const Vec2 d = SwipeStep(c.direction);
                // Measured from origin_ rather than the last point: a swipe right from x 300 moves
                // to 350, 400, 450 and 500 on ticks 1 to 4, and tick 5 releases at 500.
                engine.InjectPointerMove(origin_ + d * static_cast<float>(step_));
                return Status::Running;
            }
            engine.InjectPointerUp(origin_ + SwipeStep(c.direction) * static_cast<float>(kSwipeFrames));
            busy_ = false;
            ++next_;
            return Status::Running;
        // One frame has run since the key was injected, so the next command can start in this same
        // tick; two key lines land on successive frames.
        case Verb::Key: done = true; break;
        case Verb::Quit: return Status::Finished;
        case Verb::Shot:
        case Verb::Dump:
        case Verb::Frames: done = true; break;
        }
        if (!done) return Status::Running;
        busy_ = false;
        ++next_;
    }
}

int Script::RunToEnd(Engine& engine) {
    engine.LoadFirstScene();
    while (true) {
        const Status st = Tick(engine);
        if (st == Status::Failed) {
            std::fprintf(stderr, "tesk: script error: %s\n", error_.c_str());
            return 2;
        }
        // A window run may sleep while the script waits, but no longer than the wait.
        const bool waiting = busy_ && next_ < commands_.size() && commands_[next_].verb == Verb::Wait;
        // With waitUntil_ at 12.5 and the time at 12.1 the limit is 0.4; any other command gives
        // 0.
        engine.LimitIdle(waiting ? waitUntil_ - engine.time() : 0.0);
        if (!engine.Frame()) break;
        // Finished alone doesn't end the run: with quitAtEnd_ off and no quit command, frames go
        // on until Frame returns false.
        if (st == Status::Finished && engine.quitting()) break;
    }
    return 0;
}

} // namespace eng
