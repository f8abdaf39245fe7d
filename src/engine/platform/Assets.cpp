/*
 * Finds embedded fonts and icons in tables linked into the program and returns spans that point
 * straight into them, so nothing is copied and nothing is to be freed. Icon lookup depends on the
 * table being sorted by name, with an icon's sized copies right behind it.
 */
#include "engine/platform/Assets.h"

#include <algorithm>

namespace eng {

namespace {
// Holds while Fallback is the last Font enumerator and kEmbeddedFonts keeps the enum's order.
constexpr int kFontCount = static_cast<int>(Font::Fallback) + 1;

std::span<const unsigned char> Bytes(const detail::EmbeddedBlob& b) {
    return {b.begin, static_cast<size_t>(b.end - b.begin)};
}
} // namespace

std::span<const unsigned char> FontData(Font font) {
    const int i = static_cast<int>(font);
    if (i < 0 || i >= kFontCount) return {};
    return Bytes(detail::kEmbeddedFonts[i]);
}

std::span<const unsigned char> IconPng(std::string_view name, int pixels) {
    const auto* first = detail::kEmbeddedIcons;
    const auto* last = first + detail::kEmbeddedIconCount;
    const auto* it = std::lower_bound(first, last, name, [](const detail::EmbeddedBlob& b, std::string_view n) {
        return std::string_view(b.name) < n;
    });
    if (name.empty() || it == last || std::string_view(it->name) != name) return {};
    // The full-size picture comes first, then its smaller copies "name@0384" ... smallest first.
    for (const auto* v = it + 1; pixels > 0 && v != last; ++v) {
        const std::string_view n(v->name);
        // Requiring '@' right after the name stops "star" from running on into "starfish".
        if (n.size() <= name.size() + 1 || n.substr(0, name.size()) != name || n[name.size()] != '@') break;
        int size = 0;
        for (const char c : n.substr(name.size() + 1))
            size = size * 10 + (c - '0');
        // With copies 0128 and 0384, asking for 200 skips the first and returns the second.
        if (size >= pixels) return Bytes(*v);
    }
    return Bytes(*it);
}

std::vector<std::string_view> IconNames() {
    std::vector<std::string_view> names;
    names.reserve(static_cast<size_t>(detail::kEmbeddedIconCount));
    for (int i = 0; i < detail::kEmbeddedIconCount; ++i) {
        const std::string_view n(detail::kEmbeddedIcons[i].name);
        if (n.find('@') == std::string_view::npos) names.push_back(n);
    }
    return names;
}

} // namespace eng
