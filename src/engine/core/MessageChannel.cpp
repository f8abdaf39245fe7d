#include "engine/core/MessageChannel.h"

#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng::MessageChannel {
namespace {

struct Message {
    std::string objectName;
    std::string methodName;
    std::string text;
};

// The phone's plugin calls in from its own Java thread, hence the lock; everything past the
// swap runs on the main thread with the lock released, so a handler may send again.
struct Channel {
    std::mutex lock;
    std::vector<Message> queue;
    // Kept between frames so a frame with no message allocates nothing.
    std::vector<Message> delivering;
    std::vector<Component*> receivers;
    bool inDelivery = false;
};

Channel& Instance() {
    static Channel channel;
    return channel;
}

} // namespace

void Send(std::string objectName, std::string methodName, std::string text) {
    Channel& c = Instance();
    const std::lock_guard<std::mutex> guard(c.lock);
    c.queue.push_back({std::move(objectName), std::move(methodName), std::move(text)});
    // Delivered at the next frame's event step: a loop at rest is woken for it.
    Engine::Wake();
}

void Deliver() {
    Channel& c = Instance();
    // A handler that runs frames of its own must not deliver the batch it is part of again.
    if (c.inDelivery || !Engine::HasCurrent()) return;
    {
        const std::lock_guard<std::mutex> guard(c.lock);
        if (c.queue.empty()) return;
        c.delivering.swap(c.queue);
    }
    c.inDelivery = true;
    for (const Message& m : c.delivering) {
        GameObject* target = Find(m.objectName);
        if (!target) {
            Log::Warn("message channel: no active object named \"" + m.objectName + "\" for " + m.methodName +
                      "; message dropped");
            continue;
        }
        // A handler may add components or destroy the object: walk a copy, stop once it is gone.
        c.receivers.clear();
        for (const auto& component : target->components())
            c.receivers.push_back(component.get());
        for (Component* receiver : c.receivers) {
            if (target->destroyed()) break;
            receiver->OnMessage(m.methodName, m.text);
        }
    }
    c.receivers.clear();
    c.delivering.clear();
    c.inDelivery = false;
}

std::size_t PendingCount() {
    Channel& c = Instance();
    const std::lock_guard<std::mutex> guard(c.lock);
    return c.queue.size();
}

void Clear() {
    Channel& c = Instance();
    const std::lock_guard<std::mutex> guard(c.lock);
    c.queue.clear();
}

} // namespace eng::MessageChannel
