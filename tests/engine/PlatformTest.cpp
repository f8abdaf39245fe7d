#include "engine/platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "engine/platform/BuildInfo.h"
#include "support/RunTesk.h"

namespace {

// Sets or clears one environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// SDL reads LANG (then LANGUAGE) each time it is asked, so setting them here is what the player's
// desktop would say.
TEST(Platform, SystemLanguageFollowsTheLocaleAndFallsBackToEnglish) {
    struct Case {
        std::optional<std::string> lang, language;
        std::string expectLanguage, expectCountry;
    };
    const Case cases[] = {
        {"C", std::nullopt, "en", ""},          // SDL gives no locale at all
        {std::nullopt, std::nullopt, "en", ""}, // nothing set
        {"POSIX", std::nullopt, "en", ""},      // not a language code
        {"fr", std::nullopt, "fr", ""},         // no country
        {"pt_BR.UTF-8", std::nullopt, "pt", "BR"},
        {"sr_RS@latin", std::nullopt, "sr", "RS"},
        {"C", "de:fr", "de", ""}, // LANGUAGE entries come after a useless LANG
        {"EL_gr", std::nullopt, "el", "GR"},
    };
    for (const Case& c : cases) {
        const ScopedEnv lang("LANG", c.lang);
        const ScopedEnv language("LANGUAGE", c.language);
        const std::string where = "LANG=" + c.lang.value_or("(unset)") + " LANGUAGE=" + c.language.value_or("(unset)");
        EXPECT_EQ(eng::Platform::SystemLanguage(), c.expectLanguage) << where;
        EXPECT_EQ(eng::Platform::SystemCountry(), c.expectCountry) << where;
    }
}

TEST(Platform, OpensOnlyWebPages) {
    eng::Platform::OpenURL("https://publisher.example.com/privacy.php");
    EXPECT_EQ(eng::Platform::LastRequestedURL(), "https://publisher.example.com/privacy.php");
    eng::Platform::OpenURL("HTTP://example.com/eula.php");
    EXPECT_EQ(eng::Platform::LastRequestedURL(), "HTTP://example.com/eula.php");

    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "http://", "https://a b", "/usr/bin/xterm",
                                "", "https://x\n--new-window"}) {
        testing::internal::CaptureStderr();
        eng::Platform::OpenURL(refused);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(eng::Platform::LastRequestedURL(), "HTTP://example.com/eula.php") << refused;
        EXPECT_NE(log.find("only http and https"), std::string::npos) << refused;
    }
}

TEST(Platform, DatesVersionAndFoldersHaveTheirShapes) {
    EXPECT_TRUE(std::regex_match(eng::Platform::UtcDateText(), std::regex(R"(\d{4}-\d{2}-\d{2})")))
        << eng::Platform::UtcDateText();
    EXPECT_EQ(eng::Platform::VersionText(), TESK_VERSION_TEXT);
    EXPECT_FALSE(eng::Platform::VersionText().empty());

    const testsupport::TempDir dir;
    {
        const ScopedEnv cache("XDG_CACHE_HOME", dir.path.string());
        const std::string folder = eng::Platform::CacheFolder();
        EXPECT_EQ(folder, (dir.path / "tesk").string() + "/");
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
    {
        // A relative XDG_CACHE_HOME is invalid and ignored.
        const ScopedEnv cache("XDG_CACHE_HOME", "relative/cache");
        const ScopedEnv home("HOME", dir.path.string());
        EXPECT_EQ(eng::Platform::CacheFolder(), (dir.path / ".cache" / "tesk").string() + "/");
    }

    eng::Platform::SetDataFolder(dir.path.string());
    EXPECT_EQ(eng::Platform::DataFolder(), dir.path.string() + "/");
    eng::Platform::SetDataFolder("");
    EXPECT_EQ(eng::Platform::DataFolder(), "") << "an in-memory run has no data folder";
}

} // namespace
