/*
 * Checks what the platform layer takes from its surroundings: the language, the web pages it
 * agrees to open, the version and date texts, and the folders for data and cache. Environment
 * variables are set for one scope at a time and point into temporary folders, so the cases do not
 * write to the real home. The last two tests follow saves from an older folder to the new one,
 * first as plain marked files and then as a real store opened before and after the move.
 */
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/BuildInfo.h"
#include "engine/platform/Prefs.h"
#include "support/RunTesk.h"
#include "support/ScopedEnv.h"

namespace {

using test::ScopedEnv;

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
        // Both variables are given on each pass, even when a case wants one absent. Otherwise the
        // machine's own LANGUAGE could answer for a row such as C, which expects en.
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
    // An upper-case scheme counts as http, and the address is remembered as it was written, not in
    // lower case.
    eng::Platform::OpenURL("HTTP://example.com/eula.php");
    EXPECT_EQ(eng::Platform::LastRequestedURL(), "HTTP://example.com/eula.php");

    // The refusals cover several kinds: another scheme, http with no host, a blank inside, a bare
    // path, nothing at all, and a line break with an option after it.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "http://", "https://a b", "/usr/bin/xterm",
                                "", "https://x\n--new-window"}) {
        testing::internal::CaptureStderr();
        eng::Platform::OpenURL(refused);
        const std::string log = testing::internal::GetCapturedStderr();
        // A refused address must not replace the last accepted one, so the value from before the
        // loop has to stand after each pass.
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
        // HOME is moved as well, since the fallback makes its folder there and would otherwise
        // write to the real home.
        const ScopedEnv home("HOME", dir.path.string());
        EXPECT_EQ(eng::Platform::CacheFolder(), (dir.path / ".cache" / "tesk").string() + "/");
    }

    eng::Platform::SetDataFolder(dir.path.string());
    EXPECT_EQ(eng::Platform::DataFolder(), dir.path.string() + "/");
    // An empty name stays empty: adding the slash as above would give the root folder.
    eng::Platform::SetDataFolder("");
    EXPECT_EQ(eng::Platform::DataFolder(), "") << "an in-memory run has no data folder";
}

namespace fs = std::filesystem;

// The XDG rules: an absolute variable wins; empty, relative or unset falls back to the home folder,
// and an unusable $HOME to the password database's.
TEST(Platform, UserFoldersFollowTheXdgRules) {
    const testsupport::TempDir dir;
    const std::string home = dir.path.string();
    const passwd* pw = getpwuid(getuid());
    const std::string systemHome = pw && pw->pw_dir ? pw->pw_dir : "";
    struct Case {
        std::optional<std::string> xdgData, xdgCache, home;
        std::string data, cache;
    };
    // The later rows mix the rules. In the last one the data variable is absolute and wins, while
    // the cache variable is unset and HOME is relative, so only the cache path comes from
    // systemHome.
    const Case cases[] = {
        {home + "/d", home + "/c", home, home + "/d/tesk/", home + "/c/tesk/"},
        {"", "", home, home + "/.local/share/tesk/", home + "/.cache/tesk/"},
        {std::nullopt, std::nullopt, home, home + "/.local/share/tesk/", home + "/.cache/tesk/"},
        {"share", "cache/", home, home + "/.local/share/tesk/", home + "/.cache/tesk/"},
        {"", home + "/c", "", systemHome + "/.local/share/tesk/", home + "/c/tesk/"},
        {home + "/d", std::nullopt, "relative", home + "/d/tesk/", systemHome + "/.cache/tesk/"},
    };
    for (const Case& c : cases) {
        const ScopedEnv data("XDG_DATA_HOME", c.xdgData);
        const ScopedEnv cache("XDG_CACHE_HOME", c.xdgCache);
        const ScopedEnv h("HOME", c.home);
        const std::string where = "XDG_DATA_HOME=" + c.xdgData.value_or("(unset)") +
                                  " XDG_CACHE_HOME=" + c.xdgCache.value_or("(unset)") +
                                  " HOME=" + c.home.value_or("(unset)");
        EXPECT_EQ(eng::Platform::UserDataFolder(), c.data) << where;
        // Folders are made (and earlier saves moved) only inside the test's own home.
        if (c.data.rfind(home, 0) == 0) {
            EXPECT_EQ(eng::Platform::PrepareUserDataFolder(), c.data) << where;
        }
        // rfind starting at 0 can match only at the very beginning, so this is a prefix test. The
        // last row fails it for cache but passes it for data.
        if (c.cache.rfind(home, 0) == 0) {
            EXPECT_EQ(eng::Platform::CacheFolder(), c.cache) << where;
        }
    }
}

// The saves of an earlier version, in Tesk/Tesk under the same base, move to tesk/ once: the store
// with its journal, and the rest beside it; nothing already in the new folder is replaced.
TEST(Platform, EarlierSavesMoveOnceAndNeverOverAStore) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> before; // relative path, content
        std::string expectFolder;                                // relative to the base
        std::vector<std::pair<std::string, std::string>> after;  // what must be there then
        // Tesk here means that both emptied levels of the old folder are removed. Where a file had
        // to stay behind, as notes does, only the moved store is listed.
        std::vector<std::string> gone;
    };
    // The contents are marks that show which file ended up where. The interrupted case has the
    // journal in the new folder and the store still in the old one, so the call has to join them:
    // a store opened without its journal could not roll back a half-written save.
    const Case cases[] = {
        {"first start of this version",
         {{"Tesk/Tesk/prefs.sqlite3", "S"},
          {"Tesk/Tesk/prefs.sqlite3-journal", "J"},
          {"Tesk/Tesk/screenshot0.png", "P"}},
         "tesk/",
         {{"tesk/prefs.sqlite3", "S"}, {"tesk/prefs.sqlite3-journal", "J"}, {"tesk/screenshot0.png", "P"}},
         {"Tesk"}},
        {"a store is already in the new folder",
         {{"Tesk/Tesk/prefs.sqlite3", "OLD"}, {"tesk/prefs.sqlite3", "NEW"}},
         "tesk/",
         {{"Tesk/Tesk/prefs.sqlite3", "OLD"}, {"tesk/prefs.sqlite3", "NEW"}},
         {}},
        {"a file of the same name is already there",
         {{"Tesk/Tesk/prefs.sqlite3", "S"}, {"Tesk/Tesk/notes", "OLD"}, {"tesk/notes", "NEW"}},
         "tesk/",
         {{"tesk/prefs.sqlite3", "S"}, {"tesk/notes", "NEW"}, {"Tesk/Tesk/notes", "OLD"}},
         {"Tesk/Tesk/prefs.sqlite3"}},
        {"a move cut short after the journal",
         {{"Tesk/Tesk/prefs.sqlite3", "S"}, {"tesk/prefs.sqlite3-journal", "J"}},
         "tesk/",
         {{"tesk/prefs.sqlite3", "S"}, {"tesk/prefs.sqlite3-journal", "J"}},
         {"Tesk"}},
        {"the new place cannot be a folder",
         {{"Tesk/Tesk/prefs.sqlite3", "S"}, {"tesk", "a file"}},
         "Tesk/Tesk/",
         {{"Tesk/Tesk/prefs.sqlite3", "S"}, {"tesk", "a file"}},
         {}},
        {"nothing earlier", {}, "tesk/", {}, {}},
    };
    for (const Case& c : cases) {
        const testsupport::TempDir dir;
        for (const auto& [path, content] : c.before) {
            fs::create_directories((dir.path / path).parent_path());
            dir.Write(path, content);
        }
        const ScopedEnv data("XDG_DATA_HOME", dir.path.string());
        // The answer is the folder to use from now on. When a file named tesk blocks the new
        // place, that is the old folder, with its saves still in it.
        EXPECT_EQ(eng::Platform::PrepareUserDataFolder(), (dir.path / c.expectFolder).string()) << c.what;
        for (const auto& [path, content] : c.after)
            EXPECT_EQ(testsupport::ReadFile(dir.File(path)), content) << c.what << ": " << path;
        for (const std::string& path : c.gone)
            EXPECT_FALSE(fs::exists(dir.path / path)) << c.what << ": " << path;
    }
}

TEST(Platform, AMovedStoreKeepsEveryValue) {
    const testsupport::TempDir dir;
    const ScopedEnv data("XDG_DATA_HOME", dir.path.string());
    eng::Prefs::Open(dir.File("Tesk/Tesk"));
    eng::Prefs::SetString("save", "a game in progress");
    eng::Prefs::SetInt("theme", 3);
    // Closed before the move, so the file is complete and no connection still points at the old
    // path.
    eng::Prefs::Close();

    const std::string folder = eng::Platform::PrepareUserDataFolder();
    ASSERT_EQ(folder, dir.File("tesk") + "/");
    eng::Prefs::Open(folder);
    // The store falls back to memory when a file cannot be used; this rules that out before the
    // values are compared.
    EXPECT_TRUE(eng::Prefs::IsPersistent());
    EXPECT_EQ(eng::Prefs::GetString("save"), "a game in progress");
    EXPECT_EQ(eng::Prefs::GetInt("theme"), 3);
    eng::Prefs::Close();
    EXPECT_FALSE(fs::exists(dir.path / "Tesk"));
}

} // namespace
