/*
 * Shares a picture on the desktop by copying it into a folder and returning the path of the copy,
 * or an empty optional when that fails. The folder is either set by the test or worked out from
 * the environment and what is on disk, so the tests use temporary folders and their own HOME and
 * XDG variables to stay clear of the user's files. The sheet also remembers the last subject and
 * text and counts its shares.
 */
#include "engine/platform/DesktopShareSheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/RunTesk.h"
#include "support/ScopedEnv.h"

namespace {

using test::ScopedEnv;
using testsupport::ReadFile;
using testsupport::TempDir;

TEST(DesktopShareSheet, CopiesThePictureIntoItsFolderAndSaysWhere) {
    const TempDir cache;
    const TempDir pictures;
    const std::string png = cache.Write("Tesk_score.png", "first picture");
    eng::DesktopShareSheet sheet;
    // The folder "shots" does not exist yet; sharing has to create it.
    sheet.SetFolder((pictures.path / "shots").string());

    const auto saved = sheet.Share(png, "subject", "message\nhttps://store");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, (pictures.path / "shots" / "Tesk_score.png").string());
    EXPECT_EQ(ReadFile(*saved), "first picture");
    EXPECT_EQ(sheet.lastSubject(), "subject");
    EXPECT_EQ(sheet.lastText(), "message\nhttps://store");

    // The next share replaces the copy, and leaves no partial file behind.
    cache.Write("Tesk_score.png", "second");
    ASSERT_TRUE(sheet.Share(png, "subject", "message").has_value());
    EXPECT_EQ(ReadFile(*saved), "second");
    // One entry means that the second share replaced the first copy; a leftover temporary file
    // would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pictures.path / "shots"),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_EQ(sheet.shareCount(), 2);
}

TEST(DesktopShareSheet, ReportsAFolderItCannotWriteAndAMissingPicture) {
    const TempDir dir;
    const std::string png = dir.Write("Tesk_score.png", "picture");
    dir.Write("not-a-folder", "x");
    eng::DesktopShareSheet sheet;
    // The parent of this folder is a plain file, so the folder cannot be created.
    sheet.SetFolder(dir.File("not-a-folder") + "/pictures");

    testing::internal::CaptureStderr();
    EXPECT_EQ(sheet.Share(png, "s", "t"), std::nullopt);
    // This folder can be created, so the second failure is down to the missing picture alone.
    sheet.SetFolder(dir.File("elsewhere"));
    EXPECT_EQ(sheet.Share(dir.File("missing.png"), "s", "t"), std::nullopt);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("cannot save the picture"), std::string::npos) << log;
    EXPECT_NE(log.find("is not there"), std::string::npos) << log;
}

TEST(DesktopShareSheet, PicksThePicturesFolderOfTheDesktop) {
    const TempDir home;
    const TempDir cache;
    const ScopedEnv homeEnv("HOME", home.path.string());
    // Without this variable the settings are looked up in .config under HOME, where the test
    // writes user-dirs.dirs later on.
    const ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);
    const ScopedEnv cacheEnv("XDG_CACHE_HOME", cache.path.string());
    eng::DesktopShareSheet sheet;

    // The same sheet is asked again after each change on disk, so the answer must not be
    // remembered from the first call. This fallback ends in a slash, while the pictures folders
    // below do not.
    EXPECT_EQ(sheet.Folder(), (cache.path / "tesk").string() + "/") << "no pictures folder: the cache folder";
    std::filesystem::create_directories(home.path / "Pictures");
    EXPECT_EQ(sheet.Folder(), (home.path / "Pictures").string());
    std::filesystem::create_directories(home.path / ".config");
    std::filesystem::create_directories(home.path / "Bilder");
    home.Write(".config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // Both folders exist by now, so the one named in user-dirs.dirs has to win over the plain
    // "Pictures".
    EXPECT_EQ(sheet.Folder(), (home.path / "Bilder").string());
    home.Write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n");
    EXPECT_EQ(sheet.Folder(), (home.path / "Pictures").string()) << "a folder equal to $HOME is switched off";
}

} // namespace
