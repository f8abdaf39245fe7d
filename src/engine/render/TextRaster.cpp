/*
 * Turns UTF-8 text into white ARGB surfaces and measures it, working from faces opened on demand.
 * Render and MeasureLine both decode the text with NextCodePoint and get their faces from FontAt,
 * which holds one open font per face and resizes it in place. Render first scans for line breaks
 * and glyphs the face lacks, then draws the text in one call or as runs joined on a baseline.
 * MeasureLine accepts only text that would take the one-call, one-line path, so its size agrees
 * with Render's.
 */
#include "engine/render/TextRaster.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Assets.h"

namespace eng {
namespace {

// Next code point of UTF-8 text; malformed bytes come out as U+FFFD, one byte at a time.
std::uint32_t NextCodePoint(std::string_view s, size_t& i) {
    // Needs i < s.size(). Each path moves i forward by at least one, so the callers' loops end.
    // For example E2 82 AC gives 2, then 0x82, then 0x20AC, and i grows by 3.
    const auto c = static_cast<unsigned char>(s[i]);
    int len = 1;
    std::uint32_t cp = c;
    if (c >= 0xF0 && c < 0xF8) {
        len = 4;
        cp = c & 0x07u;
    } else if (c >= 0xE0) {
        len = 3;
        cp = c & 0x0Fu;
    } else if (c >= 0xC0) {
        len = 2;
        cp = c & 0x1Fu;
    } else if (c >= 0x80) {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<size_t>(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((cc & 0xC0u) != 0x80u) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    i += static_cast<size_t>(len);
    return cp;
}

} // namespace

// The returned font is shared: asking for the same face at another size resizes the font behind
// earlier pointers too, so use it before the next such request.
TTF_Font* TextRaster::FontAt(Font f, int px) {
    const auto i = static_cast<size_t>(f);
    if (i >= fonts_.size() || failed_[i]) return nullptr;
    FontPtr& font = fonts_[i];
    if (!font) {
        const auto bytes = FontData(f);
        if (bytes.empty()) {
            // Remembered so that later calls return null at once, without another attempt or
            // warning; Close leaves the flag set.
            failed_[i] = true;
            warn_("font " + std::to_string(i) + " is not embedded");
            return nullptr;
        }
        // The bytes are not copied, so they must outlive the font. The 1 hands the stream to
        // SDL_ttf, which closes it even on failure.
        font.reset(TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, px));
        if (!font) {
            failed_[i] = true;
            warn_("font " + std::to_string(i) + " does not load (TTF_OpenFontRW): " + TTF_GetError());
            return nullptr;
        }
        TTF_SetFontHinting(font.get(), TTF_HINTING_LIGHT);
        sizes_[i] = px;
    } else if (sizes_[i] != px) {
        TTF_SetFontSize(font.get(), px);
        sizes_[i] = px;
    }
    return font.get();
}

SurfacePtr TextRaster::Render(const TextRun& t, int px, int wrapPx) {
    const std::string s(t.text); // SDL_ttf takes C strings (made on a cache miss only)
    const bool ownFace = t.font != Font::Fallback;
    TTF_Font* primary = FontAt(t.font, px);
    // Remembered before the substitution below: once the fall-back stands in as primary, there is
    // no other face to look in for missing glyphs.
    const bool primaryLoaded = primary != nullptr;
    if (!primary && ownFace) primary = FontAt(Font::Fallback, px);
    if (!primary) return nullptr;
    const SDL_Color white{255, 255, 255, 255};

    // Code points the face lacks are drawn in DejaVu: runs of one face each, on one baseline. The
    // fall-back face is opened and sized only for a text that needs it (a first frame in a language
    // Inter writes never opens it; it was opened, and sized again, for every text).
    bool missing = false, multiline = false;
    for (size_t i = 0; i < s.size();) {
        const std::uint32_t cp = NextCodePoint(s, i);
        if (cp == '\n')
            multiline = true;
        else if (cp >= 0x20 && ownFace && primaryLoaded && !TTF_GlyphIsProvided32(primary, cp))
            missing = true;
    }
    TTF_Font* const fallback = missing ? FontAt(Font::Fallback, px) : nullptr;
    // With no fall-back, the text is still drawn whole in its own face.
    if (!fallback) missing = false;
    const int align = t.hAlign == HAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                      : t.hAlign == HAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                  : TTF_WRAPPED_ALIGN_CENTER;
    auto whole = [&](TTF_Font* f) {
        if (multiline || wrapPx > 0) {
            // Alignment is state kept on the shared font, so it is set before each wrapped draw. A
            // wrap width of 0 breaks at newlines only.
            TTF_SetFontWrappedAlign(f, align);
            return SurfacePtr(
                TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), white, static_cast<Uint32>(std::max(0, wrapPx))));
        }
        return SurfacePtr(TTF_RenderUTF8_Blended(f, s.c_str(), white));
    };
    if (!missing) return whole(primary);
    if (multiline || wrapPx > 0) return whole(fallback); // a wrapped body stays in one face

    struct Run {
        SurfacePtr surf;
        int ascent;
    };
    std::vector<Run> runs;
    int width = 0, ascent = 0, descent = 0;
    size_t start = 0;
    bool runPrimary = true;
    auto emit = [&](size_t end) {
        if (end <= start) return;
        TTF_Font* f = runPrimary ? primary : fallback;
        const std::string piece = s.substr(start, end - start);
        if (SurfacePtr r{TTF_RenderUTF8_Blended(f, piece.c_str(), white)}) {
            width += r->w;
            ascent = std::max(ascent, TTF_FontAscent(f));
            // Height below the baseline. Ascents 30 and 32 with heights 37 and 41 give descents 7
            // and 9, so the joined surface is 32 + 9 = 41 high.
            descent = std::max(descent, r->h - TTF_FontAscent(f));
            runs.push_back({std::move(r), TTF_FontAscent(f)});
        }
    };
    for (size_t i = 0; i < s.size();) {
        const size_t at = i;
        const std::uint32_t cp = NextCodePoint(s, i);
        const bool inPrimary = cp < 0x20 || TTF_GlyphIsProvided32(primary, cp);
        // The first code point only picks the starting face; later changes of face close the run
        // before them.
        if (at == 0)
            runPrimary = inPrimary;
        else if (inPrimary != runPrimary) {
            emit(at);
            start = at;
            runPrimary = inPrimary;
        }
    }
    emit(s.size());
    SurfacePtr out;
    if (width > 0) out.reset(SDL_CreateRGBSurfaceWithFormat(0, width, ascent + descent, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return out;
    int x = 0;
    for (const Run& r : runs) {
        // Copies colour and alpha unchanged. Blending onto the new, transparent surface would
        // darken the white of partly covered edge pixels.
        SDL_SetSurfaceBlendMode(r.surf.get(), SDL_BLENDMODE_NONE);
        // Lowers a run with a smaller ascent onto the common baseline: with 30 against 32 it
        // starts at y = 2.
        SDL_Rect dst{x, ascent - r.ascent, r.surf->w, r.surf->h};
        SDL_BlitSurface(r.surf.get(), nullptr, out.get(), &dst);
        x += r.surf->w;
    }
    return out;
}

bool TextRaster::MeasureLine(const TextRun& t, int px, int& w, int& h) {
    const std::string s(t.text);
    TTF_Font* primary = FontAt(t.font, px);
    // Unlike Render, no fall-back stands in for a face that does not load.
    if (!primary || s.empty()) return false;
    // Render's plain case only: no line break, and every code point in the text's own face.
    for (size_t i = 0; i < s.size();) {
        const std::uint32_t cp = NextCodePoint(s, i);
        if (cp == '\n' || (cp >= 0x20 && t.font != Font::Fallback && !TTF_GlyphIsProvided32(primary, cp))) return false;
    }
    return TTF_SizeUTF8(primary, s.c_str(), &w, &h) == 0 && w > 0 && h > 0;
}

int TextRaster::Ascent(Font f, int px) {
    TTF_Font* font = FontAt(f, px);
    return font ? TTF_FontAscent(font) : 0;
}

void TextRaster::Close() {
    // FontAt reopens a closed face on its next use and records its size afresh.
    for (FontPtr& f : fonts_)
        f.reset();
}

} // namespace eng
