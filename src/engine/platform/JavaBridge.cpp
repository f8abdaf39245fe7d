#include "engine/platform/JavaBridge.h"

#include <utility>

#include "engine/platform/DesktopJavaBridge.h"

namespace eng {
namespace {

std::unique_ptr<JavaBridge>& Installed() {
    static std::unique_ptr<JavaBridge> bridge;
    return bridge;
}

} // namespace

JavaBridge& JavaBridge::Current() {
    // With nothing installed every class is unknown, which is the truth on a desktop build.
    if (!Installed()) Installed() = std::make_unique<DesktopJavaBridge>();
    return *Installed();
}

void JavaBridge::Install(std::unique_ptr<JavaBridge> bridge) {
    Installed() = std::move(bridge);
}

} // namespace eng
