#include "engine/platform/JavaBridge.h"

#include <utility>

#include "engine/platform/DesktopJavaBridge.h"
#include "engine/platform/Installed.h"

namespace eng {

JavaBridge& JavaBridge::Current() {
    // With nothing installed every class is unknown, which is the truth on a desktop build.
    return Installed<JavaBridge, DesktopJavaBridge>::Current();
}

void JavaBridge::Install(std::unique_ptr<JavaBridge> bridge) {
    Installed<JavaBridge, DesktopJavaBridge>::Install(std::move(bridge));
}

} // namespace eng
