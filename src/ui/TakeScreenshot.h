#pragma once
// Saves numbered screenshots (screenshot1.png, screenshot2.png ...) for a control or tool placed
// in the scene. After a capture it waits until the application has focus again, so a capture
// taken while the window is in the background is not followed by another one at once.

#include <string>

#include "engine/core/Component.h"

class TakeScreenshot : public eng::Component {
public:
    bool isProcessing = false;
    bool isFocus = false;
    int screenshotnumb = 1;

    // Starts the capture routine unless one is running.
    void TakeTheScreenshot();
    // The capture routine.
    eng::Routine ShootTheScreen();
    // Remembers whether the application has input focus.
    void OnApplicationFocus(bool focused) override;

    // Folder the numbered files go to: the data folder, or the cache folder for a run in memory.
    [[nodiscard]] static std::string Folder();
};
