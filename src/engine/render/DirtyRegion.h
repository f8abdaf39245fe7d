#pragma once
// The dirty-region recorder (software renderer only, whose target keeps the last frame). Each
// frame is first walked without drawing to list what it would draw; only where that list differs
// from the previous frame's is cleared and drawn again.

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

struct Sprite;
class Text;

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
std::uint64_t ContentOf(const Text& t);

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
    void BeginItem() { itemBounds_ = {}; }
    // While listing: notes the pixels `r` covers and tells the caller not to draw.
    bool Listing(const SDL_Rect& r) {
        if (!listing_) return false;
        Grow(itemBounds_, r);
        return true;
    }
    // Lists the item whose pixels were just noted, as far as it shows within `within`; an item
    // that touched nothing or lies outside is left out.
    void EndItem(const void* who, const SDL_Rect& within, std::uint32_t color, std::uint64_t content,
                 const std::array<float, 6>& map);

    // Whether this frame is drawn onto the last one: the same output size, side bands and clear
    // colour. Remembers this frame's for the next.
    bool ContinuesLastFrame(int w, int h, float offsetX, SDL_Color clear);
    // Pixels where this frame's items differ from the last frame's (w <= 0: none).
    [[nodiscard]] SDL_Rect Changed() const;

private:
    bool listing_ = false;
    SDL_Rect itemBounds_{}; // pixels touched by the item being listed
    std::vector<DrawItem> items_, lastItems_;
    bool haveLast_ = false;
    int lastW_ = 0, lastH_ = 0;
    SDL_Color lastClear_{};
    float lastOffsetX_ = 0;
};

} // namespace eng
