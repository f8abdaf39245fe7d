// The renderer's primitives: what every shape and text comes down to, drawn pixel-snapped where the
// map is plain and as geometry where it rotates or flips.

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/RendererImpl.h"
#include "engine/render/ShapeRaster.h"

namespace eng {

using render_detail::kMaxShapePixels;
using render_detail::kMaxTextPixels;
using render_detail::SnapRect;

void Renderer::Impl::Fill(const PixelMap& pm, const Box& b, SDL_Color c) {
    if (pm.axisAligned()) {
        const SDL_Rect r = SnapRect(pm, b);
        if (r.w <= 0 || r.h <= 0) return;
        if (dirty.Listing(r)) {
            if (c.a == 255) dirty.Opaque(r);
            return;
        }
        FillRect(r, c);
        return;
    }
    // Vertex colours tint the white texel on a GPU (see White).
    SDL_Texture* const tex = White();
    if (tex) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    PushVert(pm.At(b.x0, b.y0), c, 0, 0);
    PushVert(pm.At(b.x1, b.y0), c, 0, 0);
    PushVert(pm.At(b.x1, b.y1), c, 0, 0);
    PushVert(pm.At(b.x0, b.y1), c, 0, 0);
    PushQuadIndices(0);
    Flush(tex);
}

void Renderer::Impl::Copy(SDL_Texture* tex, const SDL_Rect& src, int texW, int texH, const PixelMap& pm, const Box& b,
                          SDL_Color c) {
    if (pm.axisAligned()) {
        const SDL_Rect r = SnapRect(pm, b);
        if (r.w <= 0 || r.h <= 0 || dirty.Listing(r) || Hidden(r)) return;
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        Blit(tex, src, r);
        return;
    }
    // Vertex colours tint the texture here.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    const float u0 = static_cast<float>(src.x) / static_cast<float>(texW);
    const float u1 = static_cast<float>(src.x + src.w) / static_cast<float>(texW);
    const float v0 = static_cast<float>(src.y) / static_cast<float>(texH);
    const float v1 = static_cast<float>(src.y + src.h) / static_cast<float>(texH);
    PushVert(pm.At(b.x0, b.y0), c, u0, v1);
    PushVert(pm.At(b.x1, b.y0), c, u1, v1);
    PushVert(pm.At(b.x1, b.y1), c, u1, v0);
    PushVert(pm.At(b.x0, b.y1), c, u0, v0);
    PushQuadIndices(0);
    Flush(tex);
}

void Renderer::Impl::NineSlice(const ShapeEntry& s, const PixelMap& pm, const Box& b, float cornerX, float cornerY,
                               SDL_Color c, Centre centre) {
    const int cs = s.corner, side = s.side;
    if (pm.axisAligned()) {
        // Pixel-snapped pieces: corners 1:1, edges stretched from the middle texel row/column.
        const SDL_Rect r = SnapRect(pm, b);
        if (r.w <= 0 || r.h <= 0) return;
        const int cx = std::min(static_cast<int>(std::lround(cornerX * pm.kx())), r.w / 2);
        const int cy = std::min(static_cast<int>(std::lround(cornerY * pm.ky())), r.h / 2);
        const int midW = r.w - 2 * cx, midH = r.h - 2 * cy;
        const int ms = std::max(1, side - 2 * cs); // middle texels
        const int m0 = side - 2 * cs > 0 ? cs : cs - 1;
        // An opaque shape's top and bottom edges are solid beyond their outer rows when their rows
        // land 1:1: the software renderer fills those, the same pixels far faster than a stretch.
        const bool solid = centre == Centre::Opaque && c.a == 255 && software;
        const int edgeRows = solid && cy == cs ? std::min(s.edgeRows, cy) : cy;
        const SDL_Rect band{r.x, r.y + cy, r.w, midH};
        if (dirty.Listing(r)) {
            // The band between the corners is filled whole with the colour either way; the software
            // renderer's solid edges also close the middle column.
            if (centre == Centre::Opaque && c.a == 255) dirty.Opaque(band);
            if (solid) dirty.Opaque({r.x + cx, r.y + edgeRows, midW, r.h - 2 * edgeRows});
            return;
        }
        if (!software && (centre != Centre::Opaque || s.middleOpaque)) {
            NineSliceGeometry(s, r, cx, cy, c, centre);
            return;
        }
        for (SDL_Texture* t : {s.texture.get(), s.Stretched()}) {
            SDL_SetTextureColorMod(t, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(t, c.a);
        }
        auto piece = [&](int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh) {
            if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
            const SDL_Rect src{sx, sy, sw, sh}, dst{dx, dy, dw, dh};
            if (Hidden(dst)) return;
            Blit(sw == dw && sh == dh ? s.texture.get() : s.Stretched(), src, dst);
        };
        const int right = side - cs;
        piece(0, 0, cs, cs, r.x, r.y, cx, cy);
        if (edgeRows < cy) {
            piece(m0, 0, ms, edgeRows, r.x + cx, r.y, midW, edgeRows);
            FillRect({r.x + cx, r.y + edgeRows, midW, cy - edgeRows}, c);
        } else {
            piece(m0, 0, ms, cs, r.x + cx, r.y, midW, cy);
        }
        piece(right, 0, cs, cs, r.x + r.w - cx, r.y, cx, cy);
        if (centre == Centre::Opaque) {
            FillRect(band, c);
        } else {
            piece(0, m0, cs, ms, r.x, r.y + cy, cx, midH);
            if (centre == Centre::Stretched) piece(m0, m0, ms, ms, r.x + cx, r.y + cy, midW, midH);
            piece(right, m0, cs, ms, r.x + r.w - cx, r.y + cy, cx, midH);
        }
        piece(0, right, cs, cs, r.x, r.y + r.h - cy, cx, cy);
        if (edgeRows < cy) {
            FillRect({r.x + cx, r.y + r.h - cy, midW, cy - edgeRows}, c);
            piece(m0, side - edgeRows, ms, edgeRows, r.x + cx, r.y + r.h - edgeRows, midW, edgeRows);
        } else {
            piece(m0, right, ms, cs, r.x + cx, r.y + r.h - cy, midW, cy);
        }
        piece(right, right, cs, cs, r.x + r.w - cx, r.y + r.h - cy, cx, cy);
        return;
    }
    // Rotated (or flipped): one geometry call of 4 x 4 vertices, tinted by vertex colour.
    const float halfW = (b.x1 - b.x0) * 0.5f, halfH = (b.y1 - b.y0) * 0.5f;
    cornerX = std::min(cornerX, halfW);
    cornerY = std::min(cornerY, halfH);
    const float xs[4] = {b.x0, b.x0 + cornerX, b.x1 - cornerX, b.x1};
    const float ys[4] = {b.y1, b.y1 - cornerY, b.y0 + cornerY, b.y0}; // top row first, like the texture
    const float fs = static_cast<float>(side);
    const float us[4] = {0, static_cast<float>(cs) / fs, static_cast<float>(side - cs) / fs, 1};
    SDL_SetTextureColorMod(s.Stretched(), 255, 255, 255);
    SDL_SetTextureAlphaMod(s.Stretched(), 255);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            PushVert(pm.At(xs[i], ys[j]), c, us[i], us[j]);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (centre == Centre::Empty && i == 1 && j == 1) continue;
            const int v = j * 4 + i;
            for (int k : {v, v + 1, v + 5, v, v + 5, v + 4})
                indices.push_back(k);
        }
    Flush(s.Stretched());
}

void Renderer::Impl::NineSliceGeometry(const ShapeEntry& s, const SDL_Rect& r, int cx, int cy, SDL_Color c,
                                       Centre centre) {
    // On the GPU every copy is a draw call of its own, and a draw costs far more than its pixels:
    // the pieces that show go out as one geometry call over the filtered texels, placed and
    // sampled exactly as the copies would be.
    const int cs = s.corner, side = s.side;
    const int midW = r.w - 2 * cx, midH = r.h - 2 * cy;
    const int ms = std::max(1, side - 2 * cs);
    const int m0 = side - 2 * cs > 0 ? cs : cs - 1;
    const float texel = 1.f / static_cast<float>(side);
    auto piece = [&](int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh) {
        if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
        if (Hidden({dx, dy, dw, dh})) return;
        const int base = static_cast<int>(verts.size());
        const float u0 = static_cast<float>(sx) * texel, u1 = static_cast<float>(sx + sw) * texel;
        const float v0 = static_cast<float>(sy) * texel, v1 = static_cast<float>(sy + sh) * texel;
        const auto x0 = static_cast<float>(dx), y0 = static_cast<float>(dy);
        const auto x1 = static_cast<float>(dx + dw), y1 = static_cast<float>(dy + dh);
        PushVert({x0, y0}, c, u0, v0);
        PushVert({x1, y0}, c, u1, v0);
        PushVert({x1, y1}, c, u1, v1);
        PushVert({x0, y1}, c, u0, v1);
        PushQuadIndices(base);
    };
    const int right = side - cs;
    piece(0, 0, cs, cs, r.x, r.y, cx, cy);
    piece(m0, 0, ms, cs, r.x + cx, r.y, midW, cy);
    piece(right, 0, cs, cs, r.x + r.w - cx, r.y, cx, cy);
    if (centre == Centre::Opaque) {
        // Every pixel of the band samples the middle texel's centre: its colour exactly, as a fill.
        const int base = static_cast<int>(verts.size());
        const float u = (static_cast<float>(m0) + 0.5f) * texel;
        const SDL_Rect band{r.x, r.y + cy, r.w, midH};
        if (band.w > 0 && band.h > 0 && !Hidden(band)) {
            const auto x0 = static_cast<float>(band.x), y0 = static_cast<float>(band.y);
            const auto x1 = static_cast<float>(band.x + band.w), y1 = static_cast<float>(band.y + band.h);
            PushVert({x0, y0}, c, u, u);
            PushVert({x1, y0}, c, u, u);
            PushVert({x1, y1}, c, u, u);
            PushVert({x0, y1}, c, u, u);
            PushQuadIndices(base);
        }
    } else {
        piece(0, m0, cs, ms, r.x, r.y + cy, cx, midH);
        if (centre == Centre::Stretched) piece(m0, m0, ms, ms, r.x + cx, r.y + cy, midW, midH);
        piece(right, m0, cs, ms, r.x + r.w - cx, r.y + cy, cx, midH);
    }
    piece(0, right, cs, cs, r.x, r.y + r.h - cy, cx, cy);
    piece(m0, right, ms, cs, r.x + cx, r.y + r.h - cy, midW, cy);
    piece(right, right, cs, cs, r.x + r.w - cx, r.y + r.h - cy, cx, cy);
    // Vertex colours tint the texels here.
    SDL_SetTextureColorMod(s.Stretched(), 255, 255, 255);
    SDL_SetTextureAlphaMod(s.Stretched(), 255);
    Flush(s.Stretched());
}

void Renderer::Impl::DrawImage(const Sprite& sp, const void* who, const PixelMap& pm, const Box& box, Color col) {
    const SDL_Color c{ToByte(col.r), ToByte(col.g), ToByte(col.b), ToByte(col.a)};
    const float kx = pm.kx(), ky = pm.ky();
    const float wPx = (box.x1 - box.x0) * kx, hPx = (box.y1 - box.y0) * ky;
    if (wPx < 0.5f || hPx < 0.5f) return;
    switch (sp.kind) {
    case SpriteKind::Rect: Fill(pm, box, c); return;
    case SpriteKind::RoundedRect:
    case SpriteKind::RoundedRing: {
        // Corners in pixels, no larger than half the short side (a pill at most).
        const float k = std::min(kx, ky);
        const bool ring = sp.kind == SpriteKind::RoundedRing;
        const int line = ring ? std::max(1, static_cast<int>(std::lround(sp.line * k))) : 0;
        int r = static_cast<int>(std::lround(std::min(sp.radius * k, std::min(wPx, hPx) * 0.5f)));
        if (ring) {
            r = std::max(r, line); // a ring's corner holds at least its line
        } else if (r < 1) {
            Fill(pm, box, c);
            return;
        }
        if (const ShapeEntry* d = cache.Disc(2 * r, c, line)) {
            const float cornerUnits = static_cast<float>(r) / k;
            NineSlice(*d, pm, box, cornerUnits * k / kx, cornerUnits * k / ky, c,
                      ring ? Centre::Empty : Centre::Opaque);
        }
        return;
    }
    case SpriteKind::Circle: {
        const int d = static_cast<int>(std::lround(std::max(wPx, hPx)));
        if (const ShapeEntry* e = cache.Disc(d, c)) {
            const bool exact = pm.axisAligned() && std::lround(wPx) == d && std::lround(hPx) == d;
            Copy(exact ? e->texture.get() : e->Stretched(), {0, 0, e->side, e->side}, e->side, e->side, pm, box, c);
        }
        return;
    }
    case SpriteKind::SoftShadow: {
        const float k = std::min(kx, ky);
        const int blur = static_cast<int>(std::lround(std::max(0.f, sp.blur) * k));
        const int r = static_cast<int>(std::lround(std::min(std::max(0.f, sp.radius) * k, std::min(wPx, hPx) * 0.5f)));
        // The blur spreads `blur` beyond the rectangle on every side.
        const float bx = static_cast<float>(blur) / kx, by = static_cast<float>(blur) / ky;
        const Box outer{box.x0 - bx, box.y0 - by, box.x1 + bx, box.y1 + by};
        if (pm.axisAligned()) {
            // Where it goes is known without its pixels: listing it, or drawing one that later
            // opaque items hide (a screen under another), blurs nothing.
            const SDL_Rect at = SnapRect(pm, outer);
            if (at.w <= 0 || at.h <= 0 || dirty.Listing(at) || Hidden(at)) return;
        }
        const ShapeEntry* e = cache.Shadow(r, blur, c);
        if (!e) return;
        NineSlice(*e, pm, outer, static_cast<float>(e->corner) / kx, static_cast<float>(e->corner) / ky, c,
                  Centre::Stretched);
        return;
    }
    case SpriteKind::Icon: {
        // Listing where an icon goes, or drawing one wholly outside the clip (a carousel's pictures
        // beside the one shown) or under later opaque items, needs no pixels of it: it is decoded and
        // scaled once some of it shows.
        if (pm.axisAligned()) {
            const SDL_Rect r = SnapRect(pm, box), clip = Clip();
            SDL_Rect seen{};
            if (r.w <= 0 || r.h <= 0 || dirty.Listing(r) || !SDL_IntersectRect(&r, &clip, &seen) || Hidden(r)) return;
        }
        const int tw = std::clamp(static_cast<int>(std::lround(wPx)), 1, kMaxShapePixels);
        const int th = std::clamp(static_cast<int>(std::lround(hPx)), 1, kMaxShapePixels);
        if (SDL_Texture* tex = cache.Icon(who, sp.icon, tw, th)) Copy(tex, {0, 0, tw, th}, tw, th, pm, box, c);
        return;
    }
    }
}

// ---- text ----

void Renderer::Impl::DrawText(const TextRun& t, const PixelMap& pm, const Box& box, Color col) {
    const float kx = pm.kx(), ky = pm.ky();
    if (kx <= 1e-4f || ky <= 1e-4f) return;
    const int px = std::min(static_cast<int>(std::lround(t.fontSize * ky)), kMaxTextPixels);
    if (px < 1) return;
    const int wrapPx = t.wrap ? std::max(1, static_cast<int>(std::lround((box.x1 - box.x0) * kx))) : 0;
    const int fitPx =
        t.shrinkToFit && wrapPx == 0 ? std::max(1, static_cast<int>(std::lround((box.x1 - box.x0) * kx))) : 0;

    // The line box placed in the rectangle by the alignment: its bottom left corner, and where it
    // lands crisp (1:1 on whole pixels) when the map is plain.
    const float bw = box.x1 - box.x0, bh = box.y1 - box.y0;
    const auto place = [&](int tw, int th, float& x0, float& y0) {
        const float lw = static_cast<float>(tw) / kx, lh = static_cast<float>(th) / ky;
        x0 = box.x0;
        y0 = box.y0;
        switch (t.hAlign) {
        case HAlign::Left: break;
        case HAlign::Center: x0 += (bw - lw) * 0.5f; break;
        case HAlign::Right: x0 += bw - lw; break;
        }
        switch (t.vAlign) {
        case VAlign::Top: y0 += bh - lh; break;
        case VAlign::Middle: y0 += (bh - lh) * 0.5f; break;
        case VAlign::Bottom: break;
        }
        const SDL_FPoint tl = pm.At(x0, y0 + lh);
        return SDL_Rect{static_cast<int>(std::lround(tl.x)), static_cast<int>(std::lround(tl.y)), tw, th};
    };
    float x0 = 0, y0 = 0;
    if (pm.axisAligned()) {
        // Listing where a text goes, or drawing one that later opaque items hide (a screen under
        // another), needs no pixels of it when its size is known without them.
        int tw = 0, th = 0;
        if (cache.TextSize(t, px, wrapPx, fitPx, tw, th)) {
            const SDL_Rect at = place(tw, th, x0, y0);
            if (dirty.Listing(at) || Hidden(at)) return;
        }
    }
    const TextEntry* entry = cache.TextOf(t, px, wrapPx, fitPx);
    if (!entry) return;
    const TextEntry& e = *entry;
    SDL_Texture* const texture = e.texture.get();
    const SDL_Rect dst = place(e.w, e.h, x0, y0);
    const float lw = static_cast<float>(e.w) / kx, lh = static_cast<float>(e.h) / ky;
    const SDL_Color c{ToByte(col.r), ToByte(col.g), ToByte(col.b), ToByte(col.a)};
    if (pm.axisAligned()) {
        if (dirty.Listing(dst) || Hidden(dst)) return;
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        SDL_RenderCopy(renderer.get(), texture, nullptr, &dst);
        return;
    }
    Copy(texture, {0, 0, e.w, e.h}, e.w, e.h, pm, {x0, y0, x0 + lw, y0 + lh}, c);
}

} // namespace eng
