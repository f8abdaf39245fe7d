#pragma once
// Shapes rasterised on the CPU into white ARGB surfaces whose alpha is the coverage, tinted when
// drawn: anti-aliased discs, blurred rounded squares for shadows, and an area-averaging resize;
// and opaque rounded rectangles painted over a picture.

#include <cstdint>

#include "engine/render/SdlHandles.h"

namespace eng {

// 0..1 to 0..255, rounded, out-of-range values clamped.
std::uint8_t ToByte(float v);

// A disc of `diameter` pixels: coverage from the distance to the edge, so the rim is anti-aliased
// at exactly the size it is drawn. With a `line` width it is a ring that wide, its inner rim
// anti-aliased too. Null when SDL cannot make the surface.
SurfacePtr MakeDisc(int diameter, int line = 0);

// A blurred rounded square whose middle row and column are straight edges, to be nine-sliced:
// corner = radius + 2 * blur texels, side = 2 * corner + 1. The shape's edge sits `blur` texels in
// from the surface's edge; the blur spreads that far to each side of it.
SurfacePtr MakeShadow(int radius, int blur, int& corner);

// Paints the rectangle [x0, x1] x [y0, y1] (pixels, fractions allowed) with corners of `radius`
// in the opaque colour `c` over the ARGB8888 surface `argb` (not premultiplied), its edges
// anti-aliased by the share of each pixel it covers; what lies outside the surface is cut off.
void FillRoundedRect(SDL_Surface& argb, float x0, float y0, float x1, float y1, float radius, SDL_Color c);

// Area-averaging resize (premultiplied), so a 256-pixel icon shrinks without shimmering edges.
// `src` must be ARGB8888.
SurfacePtr ResizeArea(const SDL_Surface& src, int dw, int dh);

} // namespace eng
