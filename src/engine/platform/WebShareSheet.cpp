#include "engine/platform/WebShareSheet.h"

#if defined(__EMSCRIPTEN__)

#include <emscripten.h>

#include "engine/core/Log.h"

namespace {

// web/tesk-pre.js reads the file and shares or downloads it; 0 when the file is not there.
EM_JS(int, TeskPageShare, (const char* path, const char* subject, const char* text), {
    if (!Module.teskHost) return 0;
    return Module.teskHost.share(UTF8ToString(path), UTF8ToString(subject), UTF8ToString(text)) ? 1 : 0;
});

} // namespace

namespace eng {

std::optional<std::string> WebShareSheet::Share(const std::string& pngPath, const std::string& subject,
                                                const std::string& text) {
    if (TeskPageShare(pngPath.c_str(), subject.c_str(), text.c_str()) == 0) {
        Log::Warn("share: the picture " + pngPath + " could not be read");
        return std::nullopt;
    }
    return std::string{};
}

} // namespace eng

#endif
