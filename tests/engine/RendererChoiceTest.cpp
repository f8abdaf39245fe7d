// The remembered renderer answer: trusted only for the same display and driver settings, and a
// software answer only while it is fresh.

#include "engine/render/RendererChoice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "support/RunTesk.h"
#include "support/ScopedEnv.h"

namespace {

namespace rc = eng::RendererChoice;
using testsupport::ReadFile;
using testsupport::TempDir;

// A fixed clock passed into each call, so the ages below are exact and don't depend on when the
// test runs.
constexpr std::time_t kNow = 1'800'000'000;

TEST(RendererChoice, AnAnswerIsRecalledForTheSameEnvironmentOnly) {
    const TempDir dir;
    const std::string file = dir.File("renderer.txt");
    const std::string key = rc::EnvironmentKey("x11");
    EXPECT_EQ(rc::Recall(file, key, kNow), rc::Verdict::Unknown) << "nothing kept yet";

    struct Case {
        const char* what;
        rc::Verdict kept;
        std::string key;
        std::time_t at;
        rc::Verdict recalled;
    };
    // The age limit is exclusive: a software answer 60 seconds short of it still counts, one
    // exactly at it doesn't. A time after now is refused too.
    const Case cases[] = {
        {"software, just now", rc::Verdict::Software, key, kNow, rc::Verdict::Software},
        {"software, nearly a day ago", rc::Verdict::Software, key, kNow - rc::kRecheckAfterSeconds + 60,
         rc::Verdict::Software},
        {"software, too old", rc::Verdict::Software, key, kNow - rc::kRecheckAfterSeconds, rc::Verdict::Unknown},
        {"software, from the future", rc::Verdict::Software, key, kNow + 3600, rc::Verdict::Unknown},
        // A GL answer is confirmed by the GL window itself at every start, so it does not age.
        {"gl, long ago", rc::Verdict::Gl, key, kNow - 100 * rc::kRecheckAfterSeconds, rc::Verdict::Gl},
        {"another video driver", rc::Verdict::Software, rc::EnvironmentKey("wayland"), kNow, rc::Verdict::Unknown},
    };
    // Each pass writes the same file and recalls with the x11 key, so a row also shows that the
    // previous answer was replaced: the last one must give Unknown although the row before it kept
    // Gl.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(rc::Remember(file, c.key, c.kept, c.at, "GL is only llvmpipe"));
        EXPECT_EQ(rc::Recall(file, key, kNow), c.recalled);
    }
}

TEST(RendererChoice, AnotherDisplayOrGlSettingIsAnotherEnvironment) {
    const char* display = std::getenv("DISPLAY");
    // Copied at once, because changing the environment can invalidate the pointer from getenv,
    // which is null when the variable is unset.
    const std::string saved = display ? display : "";
    // Cleared before the baseline key is taken; if the machine already had it set to 1, the second
    // block would change nothing.
    const test::ScopedEnv noSoftwareGl("LIBGL_ALWAYS_SOFTWARE", std::nullopt);
    const std::string before = rc::EnvironmentKey("x11");
    {
        // Appending a character gives a different value whatever DISPLAY held, even nothing.
        const test::ScopedEnv other("DISPLAY", saved + "7");
        EXPECT_NE(rc::EnvironmentKey("x11"), before);
    }
    {
        const test::ScopedEnv software("LIBGL_ALWAYS_SOFTWARE", "1");
        EXPECT_NE(rc::EnvironmentKey("x11"), before);
    }
    // Both overrides have ended with their blocks, so the key must come back unchanged.
    EXPECT_EQ(rc::EnvironmentKey("x11"), before);
}

TEST(RendererChoice, AFileWeDidNotWriteIsNoAnswer) {
    const TempDir dir;
    const std::string file = dir.File("renderer.txt");
    const std::string key = rc::EnvironmentKey("x11");
    // The reason holds a line break followed by what looks like a verdict line; recall must still
    // give Software.
    ASSERT_TRUE(rc::Remember(file, key, rc::Verdict::Software, kNow, "why\nverdict gl"));
    const std::string good = ReadFile(file);
    EXPECT_EQ(rc::Recall(file, key, kNow), rc::Verdict::Software) << "a reason cannot forge a line";
    // An empty file, plain garbage, a file cut off halfway, and one whose time isn't a number.
    for (const std::string& bad : {std::string(), std::string("garbage\n"), good.substr(0, good.size() / 2),
                                   good.substr(0, good.find("time")) + "time soon\n"}) {
        // The temporary stream closes at the end of this statement, so the bad text is on disk
        // before Recall reads it.
        std::ofstream(file, std::ios::trunc) << bad;
        EXPECT_EQ(rc::Recall(file, key, kNow), rc::Verdict::Unknown) << bad;
    }
    EXPECT_FALSE(rc::Remember(dir.File("no/such/folder/renderer.txt"), key, rc::Verdict::Gl, kNow, ""));
}

TEST(RendererChoice, TheMachineTellsASoftwareGlWithoutAsking) {
    struct Case {
        const char* what;
        rc::GlPlaces places;
        bool software;
    };
    // The places are passed in rather than read from the machine, so the rows give the same result
    // on any host.
    const Case cases[] = {
        {"a render node, nothing set", {true, "", "", ""}, false},
        {"no render node (a container, Xvfb)", {false, "", "", ""}, true},
        {"forced software", {true, "1", "", ""}, true},
        {"forced software, spelt as a word", {true, "True", "", ""}, true},
        {"software turned off again", {true, "0", "", ""}, false},
        {"gallium on the CPU", {true, "", "llvmpipe", ""}, true},
        {"gallium on a GPU driver", {true, "", "radeonsi", ""}, false},
        {"the loader forced onto swrast", {true, "", "", "kms_swrast"}, true},
        {"the loader forced onto a GPU driver", {true, "", "", "iris"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A non-empty result means software GL is already certain; an empty one means these places
        // alone don't show it.
        EXPECT_EQ(!rc::SoftwareWithoutAsking(c.places).empty(), c.software);
    }
}

} // namespace
