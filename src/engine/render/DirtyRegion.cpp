/*
 * Works out which parts of the screen need redrawing by comparing this frame's list of drawn items
 * with the last frame's. BeginListing turns the current list into the last one, EndItem fills the
 * new one, and Changed matches the two by who and gathers the differences through Mark into a few
 * rectangles. Once listing is over, Hidden and Outside use the same list to tell which items
 * drawing may skip. Doubt leads to drawing: an item that cannot be found is never reported as
 * skippable.
 */
#include "engine/render/DirtyRegion.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "engine/render/Sprite.h"
#include "engine/render/TextRun.h"

namespace eng {
namespace {

// The multiplication carries changes only towards the high bits; adding the shifted h brings high
// bits back down. The order of the mixed values matters.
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

// An empty r changes nothing and an empty acc becomes r, so an unset rectangle at the origin does
// not stretch the result.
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

// The map is compared by its bits, so 0 against -0 counts as a change, which costs a redraw but
// never leaves a stale picture.
bool DrawItem::operator==(const DrawItem& o) const {
    return who == o.who && SameRect(bounds, o.bounds) && SameRect(clipped, o.clipped) && color == o.color &&
           content == o.content && std::memcmp(map.data(), o.map.data(), sizeof map) == 0;
}

std::uint64_t ContentOf(const Sprite& sp) {
    return Mix(Mix(Mix(static_cast<std::uint64_t>(sp.kind), FloatBits(sp.radius)), FloatBits(sp.blur)),
               std::hash<std::string_view>{}(sp.icon));
}

// The alignments share one number, distinct while vAlign stays below 4: hAlign 1 with vAlign 2
// gives 6.
std::uint64_t ContentOf(const TextRun& t) {
    return Mix(
        Mix(Mix(Mix(std::hash<std::string_view>{}(t.text), static_cast<std::uint64_t>(t.font)), FloatBits(t.fontSize)),
            static_cast<std::uint64_t>(t.hAlign) * 4 + static_cast<std::uint64_t>(t.vAlign)),
        t.wrap ? 1u : 0u);
}

// Both item lists get the room because BeginListing swaps their buffers.
void DirtyRegion::Reserve(std::size_t items) {
    items_.reserve(items);
    lastItems_.reserve(items);
    covers_.reserve(items);
    lastByWho_.reserve(items);
    regions_.reserve(kMaxRegions + 1);
}

void DirtyRegion::BeginListing() {
    lastItems_.swap(items_);
    items_.clear();
    covers_.clear();
    listing_ = true;
}

void DirtyRegion::EndItem(const void* who, const SDL_Rect& within, std::uint32_t color, std::uint64_t content,
                          const std::array<float, 6>& map) {
    if (!listing_ || itemBounds_.w <= 0 || itemBounds_.h <= 0) return;
    DrawItem it;
    it.who = who;
    // The unclipped bounds are kept too, so an item sliding past the edge differs even when its
    // clipped part stays the same.
    it.bounds = itemBounds_;
    if (!SDL_IntersectRect(&itemBounds_, &within, &it.clipped)) return; // not on screen
    it.color = color;
    it.content = content;
    it.map = map;
    items_.push_back(it);
    for (std::size_t i = 0; i < coverCount_; ++i) {
        // Covers are appended with rising item indices, which Hidden relies on to stop early.
        Cover c{items_.size() - 1, {}};
        if (SDL_IntersectRect(&itemCovers_[i], &within, &c.rect)) covers_.push_back(c);
    }
}

// Repeated questions about one item reuse the stored answer. A failed search leaves the cursor in
// place, so later items are still found; an item already passed counts as not listed.
std::size_t DirtyRegion::Seek(const void* who) {
    if (who != seekWho_) {
        // Drawing visits the listed items in their order, skipping some: look ahead from the last.
        seekWho_ = who;
        seekOrder_ = kNotListed;
        for (std::size_t i = cursor_; who && i < items_.size(); ++i)
            if (items_[i].who == who) {
                seekOrder_ = i;
                cursor_ = i + 1;
                break;
            }
    }
    return seekOrder_;
}

// True when a single cover drawn after who contains all of visible; two covers that hide it only
// together do not count. With a null who, every cover is tested.
bool DirtyRegion::Hidden(const void* who, const SDL_Rect& visible) {
    if (listing_ || covers_.empty()) return false;
    std::size_t after = 0; // covers of items from this index on are drawn later
    if (who) {
        const std::size_t order = Seek(who);
        if (order == kNotListed) return false;
        after = order + 1;
    }
    const int x1 = visible.x + visible.w, y1 = visible.y + visible.h;
    // Walks from the last cover back, and stops at the first one that belongs to who or to
    // something beneath it.
    for (auto c = covers_.rbegin(); c != covers_.rend() && c->order >= after; ++c) {
        const SDL_Rect& r = c->rect;
        if (visible.x >= r.x && visible.y >= r.y && x1 <= r.x + r.w && y1 <= r.y + r.h) return true;
    }
    return false;
}

bool DirtyRegion::Outside(const void* who, const SDL_Rect& area) {
    if (listing_) return false;
    const std::size_t order = Seek(who);
    return order != kNotListed && !SDL_HasIntersection(&items_[order].clipped, &area);
}

// Stores the new values as it compares, so it should be asked once per frame: a second call with
// the same values returns true. The clear colour's alpha is not compared.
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

void DirtyRegion::Mark(const SDL_Rect& r) {
    if (r.w <= 0 || r.h <= 0) return;
    // Joins every rectangle it touches (or nearly: a thin gap costs more walks than pixels).
    constexpr int kNear = 8;
    SDL_Rect grown = r;
    for (bool joined = true; joined;) {
        joined = false;
        // With a rectangle spanning x 0 to 10, the reach ends at 18: a neighbour starting at 17 is
        // joined, one starting at 18 is not.
        const SDL_Rect reach{grown.x - kNear, grown.y - kNear, grown.w + 2 * kNear, grown.h + 2 * kNear};
        for (std::size_t i = 0; i < regions_.size(); ++i)
            if (SDL_HasIntersection(&reach, &regions_[i])) {
                Grow(grown, regions_[i]);
                regions_[i] = regions_.back();
                regions_.pop_back();
                joined = true;
                // Starts over, since the grown rectangle may now reach ones already passed and the
                // removal has reordered the list.
                break;
            }
    }
    if (regions_.size() < kMaxRegions) {
        regions_.push_back(grown);
        return;
    }
    // Too many: the new one joins the rectangle whose union with it adds the fewest pixels.
    auto area = [](const SDL_Rect& a) { return static_cast<long>(a.w) * a.h; };
    std::size_t best = 0;
    long bestCost = 0;
    for (std::size_t i = 0; i < regions_.size(); ++i) {
        SDL_Rect u{};
        SDL_UnionRect(&regions_[i], &grown, &u);
        // For 10x10 rectangles at x 0 and x 30, the union is 40x10, so the cost is 400 - 100 - 100
        // = 200 extra pixels.
        const long cost = area(u) - area(regions_[i]) - area(grown);
        if (i == 0 || cost < bestCost) {
            best = i;
            bestCost = cost;
        }
    }
    SDL_Rect u{};
    SDL_UnionRect(&regions_[best], &grown, &u);
    regions_[best] = regions_.back();
    regions_.pop_back();
    // The union may touch further rectangles, so it is marked afresh; the removal above has freed
    // a place, so this call does not come here again.
    Mark(u);
}

// Call once per listing: matching clears the last items' who, so a second call would take matched
// items for new ones. The returned list is overwritten by the next call.
const std::vector<SDL_Rect>& DirtyRegion::Changed() {
    regions_.clear();
    // The last frame's items by who drew them.
    lastByWho_.clear();
    for (std::size_t i = 0; i < lastItems_.size(); ++i)
        lastByWho_.emplace_back(lastItems_[i].who, i);
    std::sort(lastByWho_.begin(), lastByWho_.end());
    auto lastOf = [this](const void* who) -> DrawItem* {
        // Index 0 sorts before any other for the same who, so this lands on its first entry.
        const auto it = std::lower_bound(lastByWho_.begin(), lastByWho_.end(), std::make_pair(who, std::size_t{0}));
        return it != lastByWho_.end() && it->first == who ? &lastItems_[it->second] : nullptr;
    };
    // An item is redrawn where it is and where it was when it changed, came, or now comes before an
    // item it came after (what overlaps it is then stacked otherwise). A last item matched is
    // marked seen by clearing its `who`: the last list is not read again.
    std::size_t latest = 0; // the largest last index matched so far
    bool any = false;
    for (const DrawItem& it : items_) {
        DrawItem* last = lastOf(it.who);
        if (!last) {
            Mark(it.clipped);
            continue;
        }
        const auto index = static_cast<std::size_t>(last - lastItems_.data());
        // If A, B, C becomes B, C, A, then B and C raise latest to 2 and only A, with index 0,
        // counts as reordered.
        const bool reordered = any && index < latest;
        if (!any || index > latest) latest = index;
        any = true;
        if (reordered || !(it == *last)) {
            Mark(it.clipped);
            Mark(last->clipped);
        }
        // A second item with the same who finds this entry again, no longer equal, and is
        // therefore redrawn.
        last->who = nullptr; // seen
    }
    for (const DrawItem& last : lastItems_)
        if (last.who) Mark(last.clipped); // gone
    return regions_;
}

} // namespace eng
