#include "engine/platform/DesktopJavaBridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A stand-in that writes down every call it gets, as "method(arg,arg)".
class Recorder : public eng::JavaObject {
public:
    Recorder(std::vector<std::string>& sink, const eng::JavaArgs& constructorArgs)
        : eng::JavaObject("com.example.Recorder"), calls(sink) {
        // Creation is recorded too, so the list also proves that the factory ran and with which
        // arguments: "new()" when there were none.
        calls.push_back("new" + Describe(constructorArgs));
    }

protected:
    bool Invoke(const std::string& method, const eng::JavaArgs& args) override {
        // Throws before anything is recorded, so the caller has to contain the exception and the
        // list stays as it was.
        if (method == "Throw") throw std::runtime_error("boom");
        // Returning false tells the caller that the method does not exist, which it reports as
        // "has no method".
        if (method != "ShowInterstitial" && method != "Configure") return false;
        calls.push_back(method + Describe(args));
        return true;
    }

private:
    static std::string Describe(const eng::JavaArgs& args) {
        std::string out = "(";
        for (const eng::JavaValue& v : args) {
            // A length above 1 means a value already follows the opening bracket, so a comma is
            // due. Texts get quotes, which keeps "3" apart from 3: the arguments "key", 3 and true
            // give ("key",3,true).
            if (out.size() > 1) out += ",";
            if (const auto* s = std::get_if<std::string>(&v)) out += '"' + *s + '"';
            if (const auto* i = std::get_if<int>(&v)) out += std::to_string(*i);
            if (const auto* b = std::get_if<bool>(&v)) out += *b ? "true" : "false";
        }
        return out + ")";
    }
    std::vector<std::string>& calls;
};

TEST(DesktopJavaBridge, UnknownClassesAndMethodsFailWithALogLine) {
    eng::DesktopJavaBridge bridge;
    testing::internal::CaptureStderr();
    EXPECT_EQ(bridge.NewObject("com.example.publisher.QuorManager"), nullptr);
    EXPECT_EQ(bridge.CallStaticString("com.example.publisher.QuorManager", "getLocale"), std::nullopt);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("class com.example.publisher.QuorManager is not known"), std::string::npos) << log;
    EXPECT_NE(log.find("no static method com.example.publisher.QuorManager.getLocale"), std::string::npos) << log;

    // Failures inside the stand-ins stay on the bridge's side too.
    bridge.RegisterClass("Broken", [](const eng::JavaArgs&) -> std::unique_ptr<eng::JavaObject> {
        throw std::runtime_error("no ads today");
    });
    // A factory may also decline quietly by returning null; the caller sees the same null as after
    // an exception.
    bridge.RegisterClass("Refuses", [](const eng::JavaArgs&) { return std::unique_ptr<eng::JavaObject>(); });
    bridge.RegisterStaticMethod("Broken", "getLocale",
                                [](const eng::JavaArgs&) -> std::string { throw std::runtime_error("no locale"); });
    testing::internal::CaptureStderr();
    EXPECT_EQ(bridge.NewObject("Broken"), nullptr);
    EXPECT_EQ(bridge.NewObject("Refuses"), nullptr);
    EXPECT_EQ(bridge.CallStaticString("Broken", "getLocale"), std::nullopt);
    // A class with one static method still has to fail for another name.
    EXPECT_EQ(bridge.CallStaticString("Broken", "other"), std::nullopt);
    const std::string log2 = testing::internal::GetCapturedStderr();
    EXPECT_NE(log2.find("no ads today"), std::string::npos) << log2;
    EXPECT_NE(log2.find("no locale"), std::string::npos) << log2;
}

TEST(DesktopJavaBridge, RegisteredClassGetsTheCallsWithTheirArguments) {
    // Declared before the bridge and the plugin, so it is destroyed after both, which hold
    // references to it.
    std::vector<std::string> calls;
    eng::DesktopJavaBridge bridge;
    bridge.RegisterClass("com.example.Recorder",
                         [&](const eng::JavaArgs& args) { return std::make_unique<Recorder>(calls, args); });
    bridge.RegisterStaticMethod("com.example.Recorder", "getLocale",
                                [](const eng::JavaArgs&) { return std::string("fr_FR"); });
    EXPECT_TRUE(bridge.HasClass("com.example.Recorder"));

    std::unique_ptr<eng::JavaObject> plugin = bridge.NewObject("com.example.Recorder");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->className(), "com.example.Recorder");
    EXPECT_EQ(bridge.CallStaticString("com.example.Recorder", "getLocale"), "fr_FR");
    plugin->Call("ShowInterstitial");
    // A text literal must travel as a text, not as the bool it would also convert to.
    plugin->Call("Configure", {"key", 3, true});

    testing::internal::CaptureStderr();
    plugin->Call("NoSuchMethod", {1});
    plugin->Call("Throw");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("has no method \"NoSuchMethod\""), std::string::npos) << log;
    EXPECT_NE(log.find("Throw failed: boom"), std::string::npos) << log;

    // The two failed calls are missing here because Invoke left before recording them.
    EXPECT_EQ(calls, (std::vector<std::string>{"new()", "ShowInterstitial()", "Configure(\"key\",3,true)"}));
}

TEST(JavaBridge, CurrentIsAnEmptyDesktopBridgeUntilOneIsInstalled) {
    // The bridge is shared by the whole process, so the test first drops whatever was installed
    // earlier.
    eng::JavaBridge::Install(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(eng::JavaBridge::Current().NewObject("Anything"), nullptr);
    testing::internal::GetCapturedStderr();

    auto bridge = std::make_unique<eng::DesktopJavaBridge>();
    std::vector<std::string> calls;
    bridge->RegisterClass("com.example.Recorder",
                          [&](const eng::JavaArgs& args) { return std::make_unique<Recorder>(calls, args); });
    eng::JavaBridge::Install(std::move(bridge));
    EXPECT_NE(eng::JavaBridge::Current().NewObject("com.example.Recorder"), nullptr);
    // The installed factory refers to the local list, so the bridge must be taken out before the
    // list goes out of scope.
    eng::JavaBridge::Install(nullptr);
}

} // namespace
