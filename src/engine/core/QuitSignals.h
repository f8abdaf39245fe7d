#pragma once
// The signals that ask a process to end (SIGTERM, SIGINT, SIGHUP). A game catches them and quits
// at its next frame as the close button does, saving first; the commands that keep nothing end at
// once. Either way a disposition inherited from the parent (a background job ignores SIGINT) is
// replaced, so every mode ends when asked.

namespace eng::QuitSignals {

// From now on the signals only mark the request; the frame loop quits on it.
void Catch();
// From now on the signals end the process at once, as by default.
void EndAtOnce();
// The signal that asked to quit since Catch(), or 0.
[[nodiscard]] int Received();

} // namespace eng::QuitSignals
