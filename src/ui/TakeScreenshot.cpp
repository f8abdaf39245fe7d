/*
 * Writes the finished frame to a numbered PNG from a coroutine, which holds isProcessing from its
 * start until the application has focus, so requests made meanwhile are dropped.
 */
#include "ui/TakeScreenshot.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Capture.h"

void TakeScreenshot::TakeTheScreenshot() {
    if (isProcessing) return;
    StartRoutine(ShootTheScreen());
}

void TakeScreenshot::OnApplicationFocus(bool focused) {
    isFocus = focused;
}

std::string TakeScreenshot::Folder() {
    const std::string data = eng::Platform::DataFolder();
    return data.empty() ? eng::Platform::CacheFolder() : data;
}

eng::Routine TakeScreenshot::ShootTheScreen() {
    isProcessing = true;
    const std::string fileName = "screenshot" + std::to_string(screenshotnumb) + ".png";
    co_await eng::EndOfFrame();
    const std::string path = Folder() + fileName;
    if (std::optional<eng::RgbImage> image = eng::Capture::CaptureScreen();
        image && eng::Capture::SavePng(*image, path))
        eng::Log::Info("screenshot saved as " + path);
    // Advances even when the capture or the save failed, so a failed screenshot1.png is followed
    // by screenshot2.png.
    ++screenshotnumb;
    co_await eng::Until([this] { return isFocus; });
    isProcessing = false;
}
