/*
 * Checks the sharing of a score picture from the request to the notice, using a real desktop share
 * sheet that writes into a temporary folder. A request hides the game-over group at once, the
 * screen beneath is captured and saved to the cache during the following frames, the sheet
 * receives the file with its texts, and the group returns after about a second. The sheet must be
 * installed before a game starts sharing and outlive it. Two flat colours make it possible to tell
 * from one pixel which layer was captured.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/Deployment.h"
#include "engine/core/GameObject.h"
#include "engine/platform/DesktopShareSheet.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ShareSheet.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "support/RunTesk.h"
#include "support/ScopedEnv.h"
#include "support/TestEngine.h"
#include "ui/LostManager.h"
#include "ui/ShareScreenshot.h"

namespace {

constexpr std::uint32_t kBoardRgb = 0xD04020; // what lies under the game-over screen
constexpr std::uint32_t kLostRgb = 0x2040D0;  // the game-over screen itself

// The game-over screen as the share sees it: an opacity group with LostManager and ShareScreenshot
// on one object, a full-screen face of its own, over a full-screen board of another colour.
class Share : public ::testing::Test {
protected:
    void SetUp() override {
        // The cache location is redirected before any game starts, so the captured picture goes
        // into this test's own folder. The variable is put back in TearDown.
        cacheEnv.emplace("XDG_CACHE_HOME", cacheDir.path.string());
        auto s = std::make_unique<eng::DesktopShareSheet>();
        s->SetFolder(picturesDir.path.string());
        // The raw pointer is kept because ownership moves to ShareSheet on the next line. It stays
        // usable until TearDown installs nullptr.
        sheet = s.get();
        eng::ShareSheet::Install(std::move(s));
    }
    void TearDown() override {
        eng::ShareSheet::Install(nullptr);
        cacheEnv.reset();
    }

    // Each call overwrites `group`, `lost` and `share`, so they belong to the latest engine and
    // are valid only while the caller keeps the returned pointer.
    std::unique_ptr<test::TestEngine> StartGame(int width = 540, int height = 960) {
        auto t = std::make_unique<test::TestEngine>(test::HeadlessConfig("-", width, height));
        t->Load([this] {
            auto* board = eng::CreateObject("Board");
            board->rect().Stretch();
            board->Add<eng::Image>(eng::Sprite::Plain(), Rgb(kBoardRgb));
            auto* screen = eng::CreateObject("LostContainer");
            screen->rect().Stretch();
            group = &screen->Add<eng::CanvasGroup>();
            lost = &screen->Add<LostManager>();
            share = &screen->Add<ShareScreenshot>();
            auto* face = eng::CreateObject("LostFace", screen);
            face->rect().Stretch();
            face->Add<eng::Image>(eng::Sprite::Plain(), Rgb(kLostRgb), true);
        });
        t->Frames(2);
        return t;
    }

    static eng::Color Rgb(std::uint32_t c) {
        // Each byte is scaled to 0..1: for 0xD04020 the red byte 0xD0 is 208, giving about 0.816.
        // The picture test relies on this surviving the trip through rendering and back to the
        // same byte.
        return {static_cast<float>((c >> 16) & 0xFF) / 255.f, static_cast<float>((c >> 8) & 0xFF) / 255.f,
                static_cast<float>(c & 0xFF) / 255.f, 1.f};
    }

    testsupport::TempDir cacheDir;
    testsupport::TempDir picturesDir;
    std::optional<test::ScopedEnv> cacheEnv;
    eng::DesktopShareSheet* sheet = nullptr;
    eng::CanvasGroup* group = nullptr;
    LostManager* lost = nullptr;
    ShareScreenshot* share = nullptr;
};

// Colour type byte of a PNG's header chunk: 2 is RGB, 6 is RGB with alpha.
int PngColourType(const std::string& path) {
    const std::string bytes = testsupport::ReadFile(path);
    // Byte 25 follows the 8-byte signature, the chunk's length and type (4 + 4), width and height
    // (4 + 4) and the bit depth (1). A file too short to hold it, or an empty read, gives -1,
    // which matches no colour type.
    return bytes.size() > 25 ? static_cast<unsigned char>(bytes[25]) : -1;
}

std::uint32_t CentrePixel(SDL_Surface* s) {
    // Converting to RGB24 fixes the layout at three bytes per pixel in red, green, blue order,
    // which the arithmetic below depends on. The caller still owns `s`; only the converted copy is
    // freed here.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    // Rows are stepped by pitch because SDL may pad them. In a 540 by 960 picture this reads row
    // 480, byte 810.
    const auto* p = static_cast<const std::uint8_t*>(rgb->pixels) + (rgb->h / 2) * rgb->pitch + (rgb->w / 2) * 3;
    const std::uint32_t c = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    SDL_FreeSurface(rgb);
    return c;
}

TEST(ShareText, MessageKeepsTheSpaceBeforeTheLineBreakAndEndsWithTheStoreLink) {
    EXPECT_EQ(ShareScreenshot::ShareMessage(),
              std::string("I challenge you to beat my high score in Tesk. Get the Tesk app from the link below. \n") +
                  Deployment::storePageUrl);
    EXPECT_EQ(ShareScreenshot::ShareSubject(), "I challenge you to beat my high score in Tesk");
    EXPECT_STREQ(ShareScreenshot::screenshotName, "Tesk_score.png");
}

TEST(ShareText, NoticeShowsTheHomeFolderAsTildeAndCutsALongPathToItsTail) {
    // The trailing slash is part of the test: it must not spoil the match. The second case shares
    // the prefix but continues with a 2, so it is another folder and must not become a tilde.
    const test::ScopedEnv home("HOME", "/home/alexandra.papadopoulou-konstantinidou/");
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/home/alexandra.papadopoulou-konstantinidou/Pictures/Tesk_score.png", "~/Pictures/Tesk_score.png"},
        {"/home/alexandra.papadopoulou-konstantinidou2/Tesk_score.png", "\u2026/Tesk_score.png"},
        {"/tmp/Tesk_score.png", "/tmp/Tesk_score.png"},
        {"/mnt/shared-family-drive/photos/from-the-phone/screenshots/Tesk_score.png",
         "\u2026/from-the-phone/screenshots/Tesk_score.png"},
        {"/media/Ωμέγα-Ωμέγα-Ωμέγα-Ωμέγα-Ωμέγα-Ωμέγα/Tesk_score.png", "\u2026/Tesk_score.png"},
    };
    // Lengths are counted in UTF-8 bytes, where the ellipsis takes three. The shared-drive result
    // is 45 bytes, and keeping "/photos" as well would make 52, over the limit of 51. The Greek
    // folder is dropped whole, so no character is split.
    for (const auto& [path, shown] : cases) {
        EXPECT_EQ(ShareScreenshot::NoticePath(path), shown) << path;
        // Short enough for two lines of the notice.
        EXPECT_LE(ShareScreenshot::NoticePath(path).size(), 51u) << path;
    }
}

TEST_F(Share, PictureHasTheScreenSizeNoAlphaAndNotTheGameOverScreen) {
    // One portrait and one landscape size show that the picture follows the window and is not tied
    // to a fixed format.
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1280, 720}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        auto game = StartGame(w, h);
        lost->ShareScore();
        game->Frames(2);
        const std::string path = ShareScreenshot::SharePath();
        ASSERT_EQ(path, cacheDir.File("tesk/Tesk_score.png"));
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(PngColourType(path), 2);
        SDL_Surface* picture = IMG_Load(path.c_str());
        ASSERT_NE(picture, nullptr) << IMG_GetError();
        EXPECT_EQ(picture->w, w);
        EXPECT_EQ(picture->h, h);
        // The game-over face covers the whole screen, centre included, so finding the board's
        // colour proves the group was hidden before the capture.
        EXPECT_EQ(CentrePixel(picture), kBoardRgb);
        SDL_FreeSurface(picture);

        // The sheet got the picture, the subject and the challenge.
        EXPECT_EQ(sheet->lastSubject(), ShareScreenshot::ShareSubject());
        EXPECT_EQ(sheet->lastText(), ShareScreenshot::ShareMessage());
        EXPECT_TRUE(std::filesystem::exists(picturesDir.File("Tesk_score.png")));
    }
}

TEST_F(Share, TwoRequestsInOneFrameMakeOneCaptureAndOneSheet) {
    auto game = StartGame();
    // Direct requests and one through LostManager are mixed, since both routes must run into the
    // same guard while a share is in progress.
    share->shareScreenshot();
    share->shareScreenshot();
    lost->ShareScore();
    // The run passes the one-second hold, so the guard has been released before the next request;
    // a shorter run could have that request ignored.
    game->RunFor(1.5);
    EXPECT_EQ(sheet->shareCount(), 1);
    // Once handed back, the next share goes through.
    lost->ShareScore();
    game->RunFor(1.5);
    EXPECT_EQ(sheet->shareCount(), 2);
}

TEST_F(Share, GameOverScreenComesBackAfterOneSecondWithANoticeOfWhereThePictureIs) {
    auto game = StartGame();
    lost->ShareScore();
    // Hidden at the request itself, before any frame runs, so the next rendered frame can already
    // be captured without the screen.
    EXPECT_EQ(group->alpha(), 0.f);
    EXPECT_FALSE(group->interactable());
    game->RunFor(0.9);
    EXPECT_EQ(group->alpha(), 0.f);
    EXPECT_TRUE(share->isProcessing);
    game->RunFor(0.2);
    EXPECT_EQ(group->alpha(), 1.f);
    EXPECT_TRUE(group->interactable());
    EXPECT_FALSE(lost->isSharing);
    EXPECT_FALSE(share->isProcessing);

    eng::GameObject* notice = eng::Find("ShareNotice");
    ASSERT_NE(notice, nullptr);
    // The notice must name the copy in the pictures folder, which the player can find, and not the
    // working file in the cache.
    EXPECT_NE(share->noticeText->text().find(ShareScreenshot::NoticePath(picturesDir.File("Tesk_score.png"))),
              std::string::npos)
        << share->noticeText->text();
    game->RunFor(static_cast<double>(ShareScreenshot::noticeDuration) + 0.1);
    EXPECT_EQ(eng::Find("ShareNotice"), nullptr);
}

TEST_F(Share, FailedWriteIsLoggedAndTheScreenStillComesBack) {
    // A file where the cache folder should be: nothing can be written under it.
    std::ofstream(cacheDir.File("tesk")) << "in the way";
    auto game = StartGame();
    // Capturing starts after the game is up, so start-up messages do not mix with the share's own
    // log.
    testing::internal::CaptureStderr();
    lost->ShareScore();
    game->Frames(2);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("nothing shared"), std::string::npos) << log;
    EXPECT_EQ(sheet->shareCount(), 0);
    // Failure must not skip the hand-back: without it the group would stay invisible and
    // untouchable, and isProcessing would block later shares.
    game->RunFor(1.0);
    EXPECT_EQ(group->alpha(), 1.f);
    EXPECT_TRUE(group->interactable());
    EXPECT_FALSE(share->isProcessing);
    EXPECT_EQ(eng::Find("ShareNotice"), nullptr);
}

} // namespace
