#pragma once
// Text rasterised with SDL_ttf into a white surface, tinted when drawn. The embedded faces are
// opened on first use and kept, one size at a time; code points a face lacks are drawn in the
// fall-back face, in runs of one face each on a shared baseline.

#include <array>

#include "engine/platform/Font.h"
#include "engine/render/RenderLog.h"
#include "engine/render/SdlHandles.h"
#include "engine/render/TextRun.h"

namespace eng {

class TextRaster {
public:
    explicit TextRaster(WarnOnce& warn) : warn_(warn) {}

    // The text at `px` pixels, wrapped to `wrapPx` when that is positive. Null when no face loads
    // or SDL_ttf fails (TTF_GetError says why).
    SurfacePtr Render(const TextRun& t, int px, int wrapPx);
    // The size Render gives a text that is one line in one face, found without drawing it; false
    // (nothing set) for any other text, whose size only drawing it tells.
    bool MeasureLine(const TextRun& t, int px, int& w, int& h);
    // Pixels from the top of a rendered line to its baseline in face `f` at `px`; 0 when it does not load.
    int Ascent(Font f, int px);
    // Closes every face (before TTF_Quit).
    void Close();

private:
    static constexpr int kFontCount = static_cast<int>(Font::Fallback) + 1;

    TTF_Font* FontAt(Font f, int px);

    WarnOnce& warn_;
    std::array<FontPtr, kFontCount> fonts_{};
    std::array<int, kFontCount> sizes_{};
    std::array<bool, kFontCount> failed_{};
};

} // namespace eng
