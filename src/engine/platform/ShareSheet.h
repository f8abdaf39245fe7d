#pragma once
// The share sheet: offers a picture with a subject and a text to the player's sharing apps. The
// phone shows the system sheet; the desktop (DesktopShareSheet.h) saves the picture where the
// player keeps pictures and copies the text to the clipboard.

#include <memory>
#include <optional>
#include <string>

namespace eng {

class ShareSheet {
public:
    ShareSheet() = default;
    virtual ~ShareSheet() = default;
    ShareSheet(const ShareSheet&) = delete;
    ShareSheet& operator=(const ShareSheet&) = delete;

    // Shares the PNG at pngPath. Returns where the player can find the picture (empty when the
    // platform keeps no copy of its own), or nullopt when sharing failed (logged).
    virtual std::optional<std::string> Share(const std::string& pngPath, const std::string& subject,
                                             const std::string& text) = 0;

    // The sheet in use: the one installed, else a desktop one.
    [[nodiscard]] static ShareSheet& Current();
    // Makes sheet the one in use (nullptr: back to a fresh desktop one).
    static void Install(std::unique_ptr<ShareSheet> sheet);
};

} // namespace eng
