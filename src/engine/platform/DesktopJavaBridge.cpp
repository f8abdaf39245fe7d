/*
 * Keeps a table of C++ callables under Java class names and answers object creation and static
 * calls from it. The two Register methods fill the table, creating a class's entry on demand, so
 * an entry may hold static methods and no factory. NewObject and CallStaticString look the name
 * up, run the callable, and turn a missing one or a thrown exception into a log line and an empty
 * result.
 */
#include "engine/platform/DesktopJavaBridge.h"

#include <exception>
#include <utility>

#include "engine/core/Log.h"

namespace eng {

void DesktopJavaBridge::RegisterClass(const std::string& className, Factory factory) {
    // operator[] adds an entry for a new className and keeps the statics of a known one, so
    // factory and methods can be registered in either order.
    classes[className].factory = std::move(factory);
}

void DesktopJavaBridge::RegisterStaticMethod(const std::string& className, const std::string& method,
                                             StaticMethod function) {
    classes[className].statics[method] = std::move(function);
}

bool DesktopJavaBridge::HasClass(const std::string& className) const {
    const auto it = classes.find(className);
    return it != classes.end() && it->second.factory;
}

std::unique_ptr<JavaObject> DesktopJavaBridge::NewObject(const std::string& className, const JavaArgs& args) {
    const auto it = classes.find(className);
    if (it == classes.end() || !it->second.factory) {
        Log::Warn("java bridge: class " + className + " is not known on this desktop; no object created");
        return nullptr;
    }
    // What a Java constructor throws stays on the bridge's side, as it would with JNI.
    try {
        std::unique_ptr<JavaObject> object = it->second.factory(args);
        // A null from the factory is logged and still returned, so the caller sees nullptr here
        // just as after a throw.
        if (!object) Log::Warn("java bridge: the constructor of " + className + " gave no object");
        return object;
    } catch (const std::exception& e) {
        Log::Error("java bridge: the constructor of " + className + " failed: " + e.what());
    } catch (...) {
        Log::Error("java bridge: the constructor of " + className + " failed");
    }
    return nullptr;
}

std::optional<std::string> DesktopJavaBridge::CallStaticString(const std::string& className, const std::string& method,
                                                               const JavaArgs& args) {
    const StaticMethod* function = nullptr;
    if (const auto it = classes.find(className); it != classes.end()) {
        const auto m = it->second.statics.find(method);
        // An empty std::function counts as missing, since calling it would throw
        // std::bad_function_call.
        if (m != it->second.statics.end() && m->second) function = &m->second;
    }
    if (!function) {
        Log::Warn("java bridge: no static method " + className + "." + method + " on this desktop");
        return std::nullopt;
    }
    try {
        return (*function)(args);
    } catch (const std::exception& e) {
        Log::Error("java bridge: " + className + "." + method + " failed: " + e.what());
    } catch (...) {
        Log::Error("java bridge: " + className + "." + method + " failed");
    }
    return std::nullopt;
}

} // namespace eng
