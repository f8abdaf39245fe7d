#pragma once
// The dirty-region recorder (for a target that keeps the last frame: the software renderer's, or a
// GL canvas the host keeps, as the page's is). Each frame is first walked without drawing to list
// what it would draw; only where that list differs from the previous frame's is cleared and drawn
// again. The list also knows which pixels each item paints fully opaque, so that what a later item
// hides is not drawn at all.

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace eng {

struct Sprite;
struct TextRun;

bool SameRect(const SDL_Rect& a, const SDL_Rect& b);
// Grows `acc` (empty when w <= 0) to hold `r`.
void Grow(SDL_Rect& acc, const SDL_Rect& r);

// What one drawn image or text put on screen: equal signatures in two frames mean equal pixels.
struct DrawItem {
    const void* who = nullptr;
    SDL_Rect bounds{};  // pixels it touches, before mask clipping
    SDL_Rect clipped{}; // the same within the mask
    std::uint32_t color = 0;
    std::uint64_t content = 0; // sprite or text identity
    std::array<float, 6> map{};
    bool operator==(const DrawItem& o) const;
};

// What a sprite or a text draws, as one number for DrawItem::content.
std::uint64_t ContentOf(const Sprite& sp);
std::uint64_t ContentOf(const TextRun& t);

class DirtyRegion {
public:
    void Reserve(std::size_t items);
    // The next frame is compared with nothing: drawn whole.
    void Forget() { haveLast_ = false; }

    // Listing a frame: the previous frame's list is kept to compare against.
    void BeginListing();
    void EndListing() { listing_ = false; }
    [[nodiscard]] bool listing() const { return listing_; }

    // Starts the pixels of the next item.
    void BeginItem() {
        itemBounds_ = {};
        coverCount_ = 0;
    }
    // While listing: notes the pixels `r` covers and tells the caller not to draw.
    bool Listing(const SDL_Rect& r) {
        if (!listing_) return false;
        Grow(itemBounds_, r);
        return true;
    }
    // While listing: the item being listed paints every pixel of `r` fully opaque. Small areas
    // are not worth the test and are not kept; an item keeps at most two.
    void Opaque(const SDL_Rect& r) {
        if (listing_ && coverCount_ < itemCovers_.size() && static_cast<long>(r.w) * r.h >= kMinCover)
            itemCovers_[coverCount_++] = r;
    }
    // Lists the item whose pixels were just noted, as far as it shows within `within`; an item
    // that touched nothing or lies outside is left out.
    void EndItem(const void* who, const SDL_Rect& within, std::uint32_t color, std::uint64_t content,
                 const std::array<float, 6>& map);

    // Whether this frame is drawn onto the last one: the same output size, side bands and clear
    // colour. Remembers this frame's for the next.
    bool ContinuesLastFrame(int w, int h, float offsetX, SDL_Color clear);
    // Where this frame's items differ from the last frame's: a few rectangles that do not
    // overlap, empty when nothing changed. Items are matched by who drew them, so an item that
    // came, went, changed or was drawn in another order marks only where it was and where it is.
    const std::vector<SDL_Rect>& Changed();

    // Drawing the listed frame, in the order it was listed (parts of it may be left out).
    void BeginDrawing() {
        cursor_ = 0;
        seekWho_ = nullptr;
        seekOrder_ = kNotListed;
    }
    // Whether the pixels `visible`, drawn by `who`, are all painted over opaque by an item listed
    // after it: drawing them would change nothing. A null `who` asks for the background, drawn
    // before every item.
    bool Hidden(const void* who, const SDL_Rect& visible);
    // Whether what `who` draws lies wholly outside `area` (false for an item not listed).
    bool Outside(const void* who, const SDL_Rect& area);

private:
    static constexpr long kMinCover = 2048;
    // More rectangles than this are merged: every one costs a walk of the whole frame.
    static constexpr std::size_t kMaxRegions = 6;
    void Mark(const SDL_Rect& r);
    std::size_t Seek(const void* who);
    static constexpr std::size_t kNotListed = ~std::size_t{0};
    struct Cover {
        std::size_t order; // index of the item in items_
        SDL_Rect rect;
    };

    bool listing_ = false;
    SDL_Rect itemBounds_{}; // pixels touched by the item being listed
    std::array<SDL_Rect, 2> itemCovers_{};
    std::size_t coverCount_ = 0;
    std::vector<Cover> covers_; // this frame's, in listing order
    std::size_t cursor_ = 0;    // drawing: where the next item is looked for
    const void* seekWho_ = nullptr;
    std::size_t seekOrder_ = kNotListed;
    std::vector<DrawItem> items_, lastItems_;
    std::vector<std::pair<const void*, std::size_t>> lastByWho_; // last frame's items, by who
    std::vector<SDL_Rect> regions_;
    bool haveLast_ = false;
    int lastW_ = 0, lastH_ = 0;
    SDL_Color lastClear_{};
    float lastOffsetX_ = 0;
};

} // namespace eng
