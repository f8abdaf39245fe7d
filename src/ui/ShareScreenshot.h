#pragma once
// Shares a picture of the score: waits until the frame is drawn (the game-over screen has just been
// made invisible), captures the screen, writes it as a PNG in the cache folder, hands it with a
// subject and a challenge text to the share sheet, and gives the game-over screen back after 1 s.
// Sits on the game-over screen's object, beside the LostManager it reports to.

#include <string>

#include "engine/core/Component.h"

namespace eng {
class GameObject;
class Text;
} // namespace eng

class ShareScreenshot : public eng::Component {
public:
    bool isProcessing = false;

    static constexpr const char* screenshotName = "Tesk_score.png";
    // Seconds between showing the share sheet and giving the game-over screen back.
    static constexpr float handBackDelay = 1.f;
    // Seconds the notice saying where the picture went stays up.
    static constexpr float noticeDuration = 3.f;

    // The notice shown when the platform kept a copy of the picture; built in the wake when the
    // scene gives none.
    eng::GameObject* notice = nullptr;
    eng::Text* noticeText = nullptr;

    // Builds the default notice when the scene set none.
    void Awake() override;

    // Starts the share routine unless one is running.
    void shareScreenshot();
    // The share routine.
    eng::Routine TakeSSAndShareInAndroid();
    // The other platform's share, not done yet: logs "to do" and ends at the next frame.
    eng::Routine shareScreenShotInIOs();

    // The share sheet's subject.
    [[nodiscard]] static std::string ShareSubject();
    // The challenge text: a sentence, a space, a line break and the store link.
    [[nodiscard]] static std::string ShareMessage();
    // Where the share picture is written before it goes to the sheet.
    [[nodiscard]] static std::string SharePath();
    // A path short enough for the notice: the home folder as "~", a long one cut to its tail.
    [[nodiscard]] static std::string NoticePath(const std::string& path);

private:
    eng::Routine ShowNotice(std::string where);
    eng::RoutineHandle noticeRoutine_;
};
