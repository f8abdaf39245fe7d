#pragma once
// The script harness: feeds the running game one command per line, each run when the previous
// one has finished. Used by end-to-end tests through `tesk --headless --script FILE`.
//
//   wait 1.5                 game seconds
//   click NAME               press and release at the centre of the active object NAME
//   tap X Y                  press and release at canvas units (x right, y down, from the top left)
//   swipe left|right|up|down [NAME]   drag of 200 window pixels over 4 frames from NAME's centre
//                            (default BoardTouchArea)
//   key escape|left|right|up|down|w|a|s|d|enter|space|q|f11|tab|shift+tab
//   pad a|b|start|up|down|left|right|lb|rb   a gamepad button, injected as the key it stands for
//   shot FILE.png            screen capture as the screen stands
//   dump FILE                the scene as text
//   quit                     pause hook, then quit as the player would
//
// '#' starts a comment; blank lines are skipped.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace eng {

class Script {
public:
    enum class Verb : std::uint8_t { Wait, Click, Tap, Swipe, Key, Shot, Dump, Frames, Quit };
    struct Command {
        Verb verb = Verb::Wait;
        int line = 0;
        float number = 0;   // wait seconds
        float x = 0, y = 0; // tap
        std::string text;   // object name, file name
        int direction = 0;  // swipe: 0 left, 1 right, 2 up, 3 down
        Key key = Key::Escape;
    };

    // Parses a whole script; on a malformed line returns nullopt and sets error to
    // "FILE:LINE: reason".
    [[nodiscard]] static std::optional<Script> Parse(const std::string& source, const std::string& fileName,
                                                     std::string& error);
    [[nodiscard]] static std::optional<Script> Load(const std::string& path, std::string& error);

    enum class Status : std::uint8_t { Running, Finished, Failed };
    // Called before each frame: injects this frame's input. Failed sets error().
    Status Tick(Engine& engine);
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] const std::vector<Command>& commands() const { return commands_; }
    // Whether running off the end quits the game (a script file's run) or leaves it playing (a
    // page's tesk.run, lines given one batch at a time); an explicit quit quits either way.
    void SetQuitAtEnd(bool quit) { quitAtEnd_ = quit; }

    // Runs the loaded first scene and the script to its end; returns the process exit code
    // (0, or 2 after a script error, which is printed on stderr).
    int RunToEnd(Engine& engine);

private:
    bool Fail(const Command& c, const std::string& reason);
    bool StartCommand(Engine& engine, const Command& c);

    std::string fileName_;
    std::vector<Command> commands_;
    size_t next_ = 0;
    // Progress of the running command.
    bool busy_ = false;
    int step_ = 0;
    double waitUntil_ = 0;
    Vec2 origin_{};
    std::string error_;
    bool quitAtEnd_ = true;
};

} // namespace eng
