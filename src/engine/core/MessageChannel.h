#pragma once
// The plugin message channel: a plugin sends (object name, method name, text) to a named scene
// object. Messages wait in a queue and reach the object's components, through
// Component::OnMessage, on the main thread at the event step of the next frame.

#include <cstddef>
#include <string>

namespace eng::MessageChannel {

// Queues a message for the active object named objectName; safe to call from any thread.
void Send(std::string objectName, std::string methodName, std::string text);
// Delivers every message queued so far; Engine::Frame calls it at its event step. A message for
// a name with no active object is logged and dropped. Messages sent meanwhile wait for the next call.
void Deliver();
// Number of messages waiting.
[[nodiscard]] std::size_t PendingCount();
// Drops every waiting message (engine shutdown, tests).
void Clear();

} // namespace eng::MessageChannel
