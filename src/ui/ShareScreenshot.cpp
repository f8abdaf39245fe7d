#include "ui/ShareScreenshot.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "config/Deployment.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Catalog.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ShareSheet.h"
#include "engine/render/Capture.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "ui/LostManager.h"

void ShareScreenshot::Awake() {
    if (notice) return;
    // A pill near the bottom of the game-over screen; the screen's own opacity hides it while the
    // picture is taken, and it is shown once the screen is back.
    notice = eng::CreateObject("ShareNotice", &gameObject());
    notice->rect().SetAnchor({0.5f, 0.f});
    notice->rect().SetAnchoredPosition({0.f, 62.f});
    // Room for three lines: "Picture saved to" with the path may take two, the clipboard line one.
    notice->rect().SetSizeDelta({470.f, 92.f});
    notice->Add<eng::Image>(eng::Sprite::Rounded(18.f), eng::Color{0.23f, 0.16f, 0.11f, 0.88f});
    auto* label = eng::CreateObject("ShareNoticeText", notice);
    label->rect().Stretch();
    label->rect().SetSizeDelta({-28.f, -12.f});
    noticeText = &label->Add<eng::Text>("", eng::Font::InterRegular, 16.f, eng::Color{1.f, 1.f, 1.f, 1.f});
    noticeText->SetWrap(true);
    notice->SetActive(false);
}

void ShareScreenshot::shareScreenshot() {
    if (isProcessing) return;
    StartRoutine(TakeSSAndShareInAndroid());
}

std::string ShareScreenshot::ShareSubject() {
    return eng::Tr("I challenge you to beat my high score in Tesk");
}

std::string ShareScreenshot::ShareMessage() {
    return eng::Tr("I challenge you to beat my high score in Tesk. Get the Tesk app from the link below.") + " \n" +
           Deployment::storePageUrl;
}

std::string ShareScreenshot::SharePath() {
    return eng::Platform::CacheFolder() + screenshotName;
}

std::string ShareScreenshot::NoticePath(const std::string& path) {
    // Longer than this the path no longer fits two lines of the notice.
    constexpr std::size_t longest = 48;
    std::string shown = path;
    const char* home = std::getenv("HOME");
    std::string homeDir = home && home[0] == '/' ? home : "";
    while (homeDir.size() > 1 && homeDir.back() == '/')
        homeDir.pop_back();
    if (homeDir.size() > 1 && shown.size() > homeDir.size() && shown.compare(0, homeDir.size(), homeDir) == 0 &&
        shown[homeDir.size()] == '/')
        shown = "~" + shown.substr(homeDir.size());
    if (shown.size() <= longest) return shown;
    // The tail says most: the folder the picture is in and its name. Cut at a '/', which never
    // falls inside a UTF-8 sequence.
    if (const std::size_t slash = shown.find('/', shown.size() - longest); slash != std::string::npos)
        return "\u2026" + shown.substr(slash);
    return "\u2026/" + std::string(screenshotName);
}

eng::Routine ShareScreenshot::TakeSSAndShareInAndroid() {
    isProcessing = true;
    const std::string subject = ShareSubject();
    const std::string message = ShareMessage();

    // The game-over screen was made invisible in this frame; the picture is taken once it is drawn.
    co_await eng::EndOfFrame();

    const std::string path = SharePath();
    bool written = false;
    {
        std::optional<eng::RgbImage> image = eng::Capture::CaptureScreen();
        written = image && eng::Capture::SavePng(*image, path);
    }
    std::optional<std::string> where;
    if (written)
        where = eng::ShareSheet::Current().Share(path, subject, message);
    else
        eng::Log::Warn("share: no picture of the score could be written, nothing shared");

    // The screen comes back whatever happened to the file or the sheet.
    co_await eng::Seconds(handBackDelay);
    if (auto* lost = gameObject().Get<LostManager>()) lost->EndOfShareScore();
    isProcessing = false;
    if (where && !where->empty()) {
        StopRoutine(noticeRoutine_);
        noticeRoutine_ = StartRoutine(ShowNotice(std::move(*where)));
    }
}

eng::Routine ShareScreenshot::shareScreenShotInIOs() {
    eng::Log::Info("to do");
    co_await eng::NextFrame();
}

eng::Routine ShareScreenshot::ShowNotice(std::string where) {
    if (!notice) co_return;
    if (noticeText)
        noticeText->SetText(
            eng::Fill(eng::Tr("Picture saved to {path}\nThe message is on the clipboard"), "path", NoticePath(where)));
    notice->SetActive(true);
    co_await eng::Seconds(noticeDuration);
    notice->SetActive(false);
}
