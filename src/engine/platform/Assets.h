#pragma once
// The fonts, icons and message catalogs embedded in the binary at build time (see cmake/Assets.cmake).

#include <span>
#include <string_view>
#include <vector>

#include "engine/platform/Font.h"

namespace eng {

// Bytes of an embedded font file.
[[nodiscard]] std::span<const unsigned char> FontData(Font font);
// PNG bytes of an icon by its file stem ("star", "home" ...); empty when there is no such icon.
// With pixels, the smallest of its rasterisations at least that many pixels wide (the board
// pictures come in several sizes), or its largest when none is. The browser build carries most
// icons as their SVG source instead (one entry, no sizes): those bytes begin with "<svg".
[[nodiscard]] std::span<const unsigned char> IconPng(std::string_view name, int pixels = 0);
// Names of every embedded icon, sorted (each once, whatever sizes it comes in).
[[nodiscard]] std::vector<std::string_view> IconNames();

namespace detail {
// One embedded file; filled in by the generated AssetData.cpp.
struct EmbeddedBlob {
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;
};
extern const EmbeddedBlob kEmbeddedFonts[];
extern const EmbeddedBlob kEmbeddedIcons[];
extern const int kEmbeddedIconCount;
// The compiled message catalogs (.mo) by language code, ending with a null name.
extern const EmbeddedBlob kEmbeddedCatalogs[];
extern const char* const kEmbeddedStamp;
} // namespace detail

} // namespace eng
