#include "engine/render/ShapeRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace eng {

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

SurfacePtr MakeDisc(int diameter, int line) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, diameter, diameter, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return nullptr;
    const float r = static_cast<float>(diameter) * 0.5f;
    // The hole's radius; none when the line is as wide as the radius.
    const float hole = line > 0 ? std::max(0.f, r - static_cast<float>(line)) : 0.f;
    for (int y = 0; y < diameter; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        const float dy = static_cast<float>(y) + 0.5f - r;
        for (int x = 0; x < diameter; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - r;
            const float d = std::sqrt(dx * dx + dy * dy);
            float cover = std::clamp(r - d + 0.5f, 0.f, 1.f);
            if (hole > 0) cover -= std::clamp(hole - d + 0.5f, 0.f, 1.f);
            row[x] = (static_cast<std::uint32_t>(ToByte(cover)) << 24) | 0x00FFFFFFu;
        }
    }
    return s;
}

SurfacePtr MakeShadow(int radius, int blur, int& corner) {
    corner = radius + 2 * blur;
    const int side = 2 * corner + 1;
    // The shape is the same mirrored left to right and top to bottom, and so is its blur when
    // the two taps at the same distance are added first: only the top left quarter (with the
    // middle row and column) is worked out, and the rest is copied from it. A first start draws
    // several of these before its first frame.
    const int half = corner + 1;
    const auto at = [side](int x, int y) { return static_cast<size_t>(y * side + x); };
    const auto mirror = [side](int i) { return side - 1 - i; };
    std::vector<float> a(static_cast<size_t>(side * side)), tmp(a.size());
    // The hard shape: a rounded square inset by `blur`.
    const float lo = static_cast<float>(blur), hi = static_cast<float>(side - blur);
    const float r = static_cast<float>(radius);
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < half; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float qx = std::max({lo + r - px, px - (hi - r), 0.f});
            const float qy = std::max({lo + r - py, py - (hi - r), 0.f});
            float cover;
            if (qx > 0 && qy > 0)
                cover = r - std::sqrt(qx * qx + qy * qy) + 0.5f;
            else
                cover = std::min({px - lo, hi - px, py - lo, hi - py}) + 0.5f;
            a[at(x, y)] = std::clamp(cover, 0.f, 1.f);
        }
    // The other quarters of `v`, from its top left one.
    const auto unfold = [&](std::vector<float>& v) {
        for (int y = 0; y < half; ++y)
            for (int x = half; x < side; ++x)
                v[at(x, y)] = v[at(mirror(x), y)];
        for (int y = half; y < side; ++y)
            std::copy_n(v.begin() + static_cast<std::ptrdiff_t>(at(0, mirror(y))), side,
                        v.begin() + static_cast<std::ptrdiff_t>(at(0, y)));
    };
    unfold(a);
    // Separable Gaussian, sigma = blur / 2, cut at 2 sigma.
    if (blur > 0) {
        const float sigma = static_cast<float>(blur) * 0.5f;
        std::vector<float> k(static_cast<size_t>(blur + 1)); // k[i]: the weight at distance i
        float sum = 0;
        for (int i = -blur; i <= blur; ++i) {
            const float v = std::exp(-static_cast<float>(i * i) / (2 * sigma * sigma));
            if (i >= 0) k[static_cast<size_t>(i)] = v;
            sum += v;
        }
        for (float& v : k)
            v /= sum;
        // Along one axis (step 1: rows, step side: columns), over the top left quarter: the two
        // taps at each distance that fall inside, summed, then weighted.
        auto pass = [&](const std::vector<float>& src, std::vector<float>& dst, int step, bool alongRows) {
            for (int y = 0; y < half; ++y)
                for (int x = 0; x < half; ++x) {
                    const int pos = alongRows ? x : y;
                    const float* from = src.data() + at(x, y);
                    float acc = k[0] * from[0];
                    for (int i = 1; i <= blur; ++i) {
                        const float before = pos - i >= 0 ? from[-i * step] : 0.f;
                        const float after = pos + i < side ? from[i * step] : 0.f;
                        acc += k[static_cast<size_t>(i)] * (before + after);
                    }
                    dst[at(x, y)] = acc;
                }
        };
        pass(a, tmp, 1, true);
        unfold(tmp);
        pass(tmp, a, side, false);
        unfold(a);
    }
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return nullptr;
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < side; ++x)
            row[x] = (static_cast<std::uint32_t>(ToByte(a[at(x, y)])) << 24) | 0x00FFFFFFu;
    }
    return s;
}

namespace {

// The source pixels one destination pixel covers along an axis, with the share of each.
struct Cover {
    int first = 0;
    std::size_t weights = 0; // index of the first share in the axis's list
    int count = 0;
};

// The covers of every destination pixel along an axis of `from` source pixels shrunk to `to`; the
// shares go into `shares`, in order.
std::vector<Cover> Covers(int from, int to, std::vector<float>& shares) {
    const float f = static_cast<float>(from) / static_cast<float>(to);
    std::vector<Cover> covers(static_cast<std::size_t>(to));
    for (int i = 0; i < to; ++i) {
        const float s0 = static_cast<float>(i) * f, s1 = s0 + f;
        Cover& c = covers[static_cast<std::size_t>(i)];
        c.first = static_cast<int>(s0);
        c.weights = shares.size();
        for (int k = c.first; k < std::min(from, static_cast<int>(std::ceil(s1))); ++k)
            shares.push_back(std::min(s1, static_cast<float>(k + 1)) - std::max(s0, static_cast<float>(k)));
        c.count = static_cast<int>(shares.size() - c.weights);
    }
    return covers;
}

} // namespace

SurfacePtr ResizeArea(const SDL_Surface& src, int dw, int dh) {
    SurfacePtr dst(SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!dst) return nullptr;
    // The shares of each source row and column are worked out once, not for every pixel they touch.
    std::vector<float> xShares, yShares;
    static const std::array<float, 256> kAlpha = [] {
        std::array<float, 256> a{};
        for (int i = 0; i < 256; ++i)
            a[static_cast<std::size_t>(i)] = static_cast<float>(i) / 255.f;
        return a;
    }();
    const std::vector<Cover> cols = Covers(src.w, dw, xShares);
    const std::vector<Cover> rows = Covers(src.h, dh, yShares);
    for (int y = 0; y < dh; ++y) {
        const Cover& row = rows[static_cast<std::size_t>(y)];
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(dst->pixels) + y * dst->pitch);
        for (int x = 0; x < dw; ++x) {
            const Cover& col = cols[static_cast<std::size_t>(x)];
            float acc[4] = {0, 0, 0, 0}, wsum = 0;
            for (int j = 0; j < row.count; ++j) {
                const float wy = yShares[row.weights + static_cast<std::size_t>(j)];
                const auto* line = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(src.pixels) +
                                                                          (row.first + j) * src.pitch) +
                                   col.first;
                const float* wx = &xShares[col.weights];
                for (int k = 0; k < col.count; ++k) {
                    const float w = wy * wx[k];
                    const std::uint32_t p = line[k];
                    const float al = kAlpha[p >> 24];
                    acc[0] += w * al;
                    acc[1] += w * al * static_cast<float>((p >> 16) & 0xFF);
                    acc[2] += w * al * static_cast<float>((p >> 8) & 0xFF);
                    acc[3] += w * al * static_cast<float>(p & 0xFF);
                    wsum += w;
                }
            }
            const float al = wsum > 0 ? acc[0] / wsum : 0;
            const float inv = acc[0] > 0 ? 1.f / acc[0] : 0;
            out[x] = (static_cast<std::uint32_t>(ToByte(al)) << 24) |
                     (static_cast<std::uint32_t>(std::clamp(acc[1] * inv, 0.f, 255.f)) << 16) |
                     (static_cast<std::uint32_t>(std::clamp(acc[2] * inv, 0.f, 255.f)) << 8) |
                     static_cast<std::uint32_t>(std::clamp(acc[3] * inv, 0.f, 255.f));
        }
    }
    return dst;
}

} // namespace eng
