#pragma once
// The browser's share sheet: the page's Web Share with the picture where the browser has it, else
// a download of the picture; the text goes along with the share.

#include <optional>
#include <string>

#include "engine/platform/ShareSheet.h"

namespace eng {

class WebShareSheet final : public ShareSheet {
public:
    // Hands the picture to the page, which shares or downloads it once the call has returned. The
    // browser keeps no copy the game could point at: returns an empty text, or nullopt when the
    // picture cannot be read.
    std::optional<std::string> Share(const std::string& pngPath, const std::string& subject,
                                     const std::string& text) override;
};

} // namespace eng
