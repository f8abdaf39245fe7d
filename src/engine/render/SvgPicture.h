#pragma once
// Pictures from SVG source, as the browser build embeds its icons and board pictures: the shapes
// through SDL_image's SVG reader, the <text> elements (which it does not draw) in the game's faces.

#include <span>

#include "engine/render/SdlHandles.h"

namespace eng {

class TextRaster;

// True when the bytes are SVG source rather than a PNG picture.
[[nodiscard]] bool IsSvg(std::span<const unsigned char> bytes);

// The SVG drawn at w x h pixels (ARGB8888), its text set in the embedded Inter faces; null when it
// does not draw (SDL_GetError / IMG_GetError says why).
[[nodiscard]] SurfacePtr RasteriseSvg(std::span<const unsigned char> svg, int w, int h, TextRaster& text);

} // namespace eng
