#pragma once
// The slot behind a platform service's Current() and Install(): the service installed (a phone's,
// or a test's stand-in), else the desktop one, made on first use.

#include <memory>
#include <utility>

namespace eng {

template <class Service, class Desktop> class Installed {
public:
    [[nodiscard]] static Service& Current() {
        if (!Slot()) Slot() = std::make_unique<Desktop>();
        return *Slot();
    }
    // nullptr: back to a fresh desktop one at the next Current().
    static void Install(std::unique_ptr<Service> service) { Slot() = std::move(service); }

private:
    static std::unique_ptr<Service>& Slot() {
        static std::unique_ptr<Service> service;
        return service;
    }
};

} // namespace eng
