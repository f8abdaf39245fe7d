#include "engine/platform/Assets.h"

#include <algorithm>

namespace eng {

namespace {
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

std::span<const unsigned char> IconPng(std::string_view name) {
    const auto* first = detail::kEmbeddedIcons;
    const auto* last = first + detail::kEmbeddedIconCount;
    const auto* it = std::lower_bound(first, last, name, [](const detail::EmbeddedBlob& b, std::string_view n) {
        return std::string_view(b.name) < n;
    });
    if (it == last || std::string_view(it->name) != name) return {};
    return Bytes(*it);
}

std::vector<std::string_view> IconNames() {
    std::vector<std::string_view> names;
    names.reserve(static_cast<size_t>(detail::kEmbeddedIconCount));
    for (int i = 0; i < detail::kEmbeddedIconCount; ++i)
        names.emplace_back(detail::kEmbeddedIcons[i].name);
    return names;
}

} // namespace eng
