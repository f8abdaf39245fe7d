#pragma once
// The Java object bridge: creates Java objects by class name and calls static methods. The
// phone's bridge goes through JNI; the desktop one (DesktopJavaBridge.h) through a registry of C++
// classes standing for Java classes. Failures are logged and show as an empty result, never a crash.

#include <memory>
#include <optional>
#include <string>

#include "engine/platform/JavaObject.h"

namespace eng {

class JavaBridge {
public:
    JavaBridge() = default;
    virtual ~JavaBridge() = default;
    JavaBridge(const JavaBridge&) = delete;
    JavaBridge& operator=(const JavaBridge&) = delete;

    // new className(args...); nullptr (logged) when the class is unknown or its constructor fails.
    [[nodiscard]] virtual std::unique_ptr<JavaObject> NewObject(const std::string& className,
                                                                const JavaArgs& args = {}) = 0;
    // The static className.method(args...) with a text result; nullopt (logged) when it cannot run.
    [[nodiscard]] virtual std::optional<std::string>
    CallStaticString(const std::string& className, const std::string& method, const JavaArgs& args = {}) = 0;

    // The bridge in use: the one installed, else an empty desktop bridge.
    [[nodiscard]] static JavaBridge& Current();
    // Makes bridge the one in use (nullptr: back to an empty desktop bridge).
    static void Install(std::unique_ptr<JavaBridge> bridge);
};

} // namespace eng
