#include "engine/render/DirtyRegion.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "engine/widgets/Sprite.h"
#include "engine/widgets/Text.h"

namespace eng {
namespace {

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    return (h ^ v) * 0x100000001B3ull + (h >> 29);
}

std::uint64_t FloatBits(float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

} // namespace

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

void Grow(SDL_Rect& acc, const SDL_Rect& r) {
    if (r.w <= 0 || r.h <= 0) return;
    if (acc.w <= 0 || acc.h <= 0) {
        acc = r;
        return;
    }
    SDL_Rect u{};
    SDL_UnionRect(&acc, &r, &u);
    acc = u;
}

bool DrawItem::operator==(const DrawItem& o) const {
    return who == o.who && SameRect(bounds, o.bounds) && SameRect(clipped, o.clipped) && color == o.color &&
           content == o.content && std::memcmp(map.data(), o.map.data(), sizeof map) == 0;
}

std::uint64_t ContentOf(const Sprite& sp) {
    return Mix(Mix(Mix(static_cast<std::uint64_t>(sp.kind), FloatBits(sp.radius)), FloatBits(sp.blur)),
               std::hash<std::string_view>{}(sp.icon));
}

std::uint64_t ContentOf(const Text& t) {
    return Mix(Mix(Mix(Mix(std::hash<std::string_view>{}(t.text()), static_cast<std::uint64_t>(t.font())),
                       FloatBits(t.fontSize())),
                   static_cast<std::uint64_t>(t.hAlign()) * 4 + static_cast<std::uint64_t>(t.vAlign())),
               t.wrap() ? 1u : 0u);
}

void DirtyRegion::Reserve(std::size_t items) {
    items_.reserve(items);
    lastItems_.reserve(items);
}

void DirtyRegion::BeginListing() {
    lastItems_.swap(items_);
    items_.clear();
    listing_ = true;
}

void DirtyRegion::EndItem(const void* who, const SDL_Rect& within, std::uint32_t color, std::uint64_t content,
                          const std::array<float, 6>& map) {
    if (!listing_ || itemBounds_.w <= 0 || itemBounds_.h <= 0) return;
    DrawItem it;
    it.who = who;
    it.bounds = itemBounds_;
    if (!SDL_IntersectRect(&itemBounds_, &within, &it.clipped)) return; // not on screen
    it.color = color;
    it.content = content;
    it.map = map;
    items_.push_back(it);
}

bool DirtyRegion::ContinuesLastFrame(int w, int h, float offsetX, SDL_Color clear) {
    const bool same = haveLast_ && lastW_ == w && lastH_ == h && lastOffsetX_ == offsetX && lastClear_.r == clear.r &&
                      lastClear_.g == clear.g && lastClear_.b == clear.b;
    haveLast_ = true;
    lastW_ = w;
    lastH_ = h;
    lastOffsetX_ = offsetX;
    lastClear_ = clear;
    return same;
}

SDL_Rect DirtyRegion::Changed() const {
    SDL_Rect region{};
    if (items_.size() == lastItems_.size()) {
        // Same length: items that changed in place (moved, recoloured, reordered).
        for (size_t i = 0; i < items_.size(); ++i)
            if (!(items_[i] == lastItems_[i])) {
                Grow(region, items_[i].clipped);
                Grow(region, lastItems_[i].clipped);
            }
        return region;
    }
    // Items came or went: everything between the common head and tail, old and new.
    const size_t n = std::min(items_.size(), lastItems_.size());
    size_t head = 0;
    while (head < n && items_[head] == lastItems_[head])
        ++head;
    size_t tail = 0;
    while (tail < n - head && items_[items_.size() - 1 - tail] == lastItems_[lastItems_.size() - 1 - tail])
        ++tail;
    for (size_t i = head; i < items_.size() - tail; ++i)
        Grow(region, items_[i].clipped);
    for (size_t i = head; i < lastItems_.size() - tail; ++i)
        Grow(region, lastItems_[i].clipped);
    return region;
}

} // namespace eng
