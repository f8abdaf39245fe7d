#pragma once
// The desktop's Java object bridge: a registry of C++ classes standing for Java classes, so the
// game's calls to a publisher plugin have something to talk to off the phone.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/JavaBridge.h"

namespace eng {

class DesktopJavaBridge final : public JavaBridge {
public:
    // Builds an instance for new className(args...); nullptr means the constructor failed.
    using Factory = std::function<std::unique_ptr<JavaObject>(const JavaArgs& args)>;
    // Runs one static method with a text result.
    using StaticMethod = std::function<std::string(const JavaArgs& args)>;

    // Registers (or replaces) the C++ class that stands for the Java class className.
    void RegisterClass(const std::string& className, Factory factory);
    // Registers (or replaces) a static method of className; the class needs no factory for it.
    void RegisterStaticMethod(const std::string& className, const std::string& method, StaticMethod function);
    // True when className has a factory.
    [[nodiscard]] bool HasClass(const std::string& className) const;

    // Creates an instance through the class's factory; unknown classes fail with a log line.
    [[nodiscard]] std::unique_ptr<JavaObject> NewObject(const std::string& className,
                                                        const JavaArgs& args = {}) override;
    // Runs a registered static method; unknown classes or methods fail with a log line.
    [[nodiscard]] std::optional<std::string> CallStaticString(const std::string& className, const std::string& method,
                                                              const JavaArgs& args = {}) override;

private:
    struct ClassEntry {
        Factory factory;
        std::map<std::string, StaticMethod> statics;
    };
    std::map<std::string, ClassEntry> classes;
};

} // namespace eng
