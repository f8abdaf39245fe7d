#pragma once
// An object on the Java side, reached through the Java object bridge (JavaBridge.h). On the phone
// it wraps a JNI reference; on the desktop it is a C++ stand-in registered with the desktop bridge.

#include <string>
#include <variant>
#include <vector>

namespace eng {

// The argument kinds the game passes across the bridge.
using JavaValue = std::variant<std::string, int, bool>;
using JavaArgs = std::vector<JavaValue>;

class JavaObject {
public:
    explicit JavaObject(std::string className);
    virtual ~JavaObject() = default;
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;

    // The Java class this object is an instance of.
    [[nodiscard]] const std::string& className() const { return className_; }
    // Calls an instance method. The game never looks at the outcome: a missing method or a
    // failure inside it is logged, never thrown to the caller.
    void Call(const std::string& method, const JavaArgs& args = {});

protected:
    // Runs the method; false when this object has no method of that name.
    virtual bool Invoke(const std::string& method, const JavaArgs& args) = 0;

private:
    std::string className_;
};

} // namespace eng
