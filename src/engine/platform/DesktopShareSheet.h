#pragma once
// The desktop's share sheet: copies the picture into the player's pictures folder and the text
// to the clipboard, and says where the picture went so the game can tell the player.

#include <optional>
#include <string>

#include "engine/platform/ShareSheet.h"

namespace eng {

class DesktopShareSheet final : public ShareSheet {
public:
    // Saves a copy of pngPath (same file name) in Folder(), replacing an earlier one, and puts text
    // on the clipboard (not in a headless run). Returns the copy's path; nullopt (logged) on failure.
    std::optional<std::string> Share(const std::string& pngPath, const std::string& subject,
                                     const std::string& text) override;

    // Sends pictures to folder (created when missing) instead of the player's pictures folder.
    void SetFolder(std::string folder) { folderOverride = std::move(folder); }
    // Where pictures go: the override, else XDG_PICTURES_DIR (~/.config/user-dirs.dirs) or
    // ~/Pictures when it exists, else the application's cache folder.
    [[nodiscard]] std::string Folder() const;

    // The last request that reached this sheet, for tests and for the notice the game shows.
    [[nodiscard]] int shareCount() const { return shares; }
    [[nodiscard]] const std::string& lastSubject() const { return subject_; }
    [[nodiscard]] const std::string& lastText() const { return text_; }

private:
    std::string folderOverride;
    int shares = 0;
    std::string subject_;
    std::string text_;
};

} // namespace eng
