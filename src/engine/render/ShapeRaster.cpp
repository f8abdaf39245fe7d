#include "engine/render/ShapeRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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
    const auto rowAt = [&s](int y) {
        return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
    };
    // The disc is the same mirrored left to right and top to bottom (to the bit: the distances are
    // the same), so only its top left quarter is worked out.
    const int half = (diameter + 1) / 2;
    for (int y = 0; y < half; ++y) {
        std::uint32_t* row = rowAt(y);
        const float dy = static_cast<float>(y) + 0.5f - r;
        for (int x = 0; x < half; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - r;
            const float d = std::sqrt(dx * dx + dy * dy);
            float cover = std::clamp(r - d + 0.5f, 0.f, 1.f);
            if (hole > 0) cover -= std::clamp(hole - d + 0.5f, 0.f, 1.f);
            row[x] = row[diameter - 1 - x] = (static_cast<std::uint32_t>(ToByte(cover)) << 24) | 0x00FFFFFFu;
        }
        std::memcpy(rowAt(diameter - 1 - y), row, static_cast<std::size_t>(diameter) * sizeof *row);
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
        // Over the top left quarter, the two taps at each distance summed, then weighted (beyond
        // the quarter the unfolded values are read; before the surface's edge, nothing). Along the
        // rows, each row alone: a row of the shape the same as the one above it (the rows beside
        // the straight edge) blurs the same, and is copied.
        const auto rows = [&](const std::vector<float>& src, std::vector<float>& dst) {
            for (int y = 0; y < half; ++y) {
                const auto from = src.begin() + static_cast<std::ptrdiff_t>(at(0, y));
                if (y > 0 && std::equal(from, from + side, from - side)) {
                    std::copy_n(dst.begin() + static_cast<std::ptrdiff_t>(at(0, y - 1)), half,
                                dst.begin() + static_cast<std::ptrdiff_t>(at(0, y)));
                    continue;
                }
                for (int x = 0; x < half; ++x) {
                    const float* p = src.data() + at(x, y);
                    float acc = k[0] * p[0];
                    for (int i = 1; i <= blur; ++i)
                        acc += k[static_cast<size_t>(i)] * ((x - i >= 0 ? p[-i] : 0.f) + p[i]);
                    dst[at(x, y)] = acc;
                }
            }
        };
        // Along the columns: the square and its blur are the same mirrored about the diagonal, so
        // only the half below it is worked out.
        const auto columns = [&](const std::vector<float>& src, std::vector<float>& dst) {
            for (int y = 0; y < half; ++y)
                for (int x = 0; x <= y; ++x) {
                    const float* p = src.data() + at(x, y);
                    float acc = k[0] * p[0];
                    for (int i = 1; i <= blur; ++i)
                        acc += k[static_cast<size_t>(i)] * ((y - i >= 0 ? p[-i * side] : 0.f) + p[i * side]);
                    dst[at(x, y)] = dst[at(y, x)] = acc;
                }
        };
        rows(a, tmp);
        unfold(tmp);
        columns(tmp, a);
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

// `c` laid over the pixel `p` with coverage `a` (0..1), not premultiplied: a pixel nothing covered
// before takes the colour itself, so edges keep it when the picture is scaled.
std::uint32_t Over(std::uint32_t p, SDL_Color c, float a) {
    const float da = static_cast<float>(p >> 24) / 255.f;
    const float keep = da * (1.f - a);
    const float oa = a + keep;
    if (oa <= 0.f) return p;
    const auto mix = [&](std::uint32_t shift, Uint8 v) {
        const float d = static_cast<float>((p >> shift) & 0xFFu);
        return static_cast<std::uint32_t>(std::clamp((static_cast<float>(v) * a + d * keep) / oa + 0.5f, 0.f, 255.f))
               << shift;
    };
    return (static_cast<std::uint32_t>(ToByte(oa)) << 24) | mix(16, c.r) | mix(8, c.g) | mix(0, c.b);
}

} // namespace

void FillRoundedRect(SDL_Surface& argb, float x0, float y0, float x1, float y1, float radius, SDL_Color c) {
    if (!(x1 > x0 && y1 > y0)) return;
    const float r = std::clamp(radius, 0.f, std::min(x1 - x0, y1 - y0) * 0.5f);
    const std::uint32_t solid = 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    const int top = std::max(0, static_cast<int>(std::floor(y0)));
    const int bottom = std::min(argb.h, static_cast<int>(std::ceil(y1)));
    const int left = std::max(0, static_cast<int>(std::floor(x0)));
    const int right = std::min(argb.w, static_cast<int>(std::ceil(x1)));
    // The share of pixel i's span [i, i + 1] inside [lo, hi].
    const auto share = [](int i, float lo, float hi) {
        return std::clamp(std::min(static_cast<float>(i + 1), hi) - std::max(static_cast<float>(i), lo), 0.f, 1.f);
    };
    // The first row whose middle is solid; the rows below it with the same middle copy it whole (a
    // block copy is far quicker in the page than a store per pixel).
    const std::uint32_t* solidRow = nullptr;
    int solidFrom = 0, solidTo = 0;
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(argb.pixels) + y * argb.pitch);
        const float py = static_cast<float>(y) + 0.5f;
        const float rowShare = share(y, y0, y1);
        // A row through the corners: there the columns beside them follow the corner's arc, measured
        // from its centre as the discs are; the columns between are covered as a plain rectangle's.
        const bool corners = r > 0 && (py < y0 + r || py > y1 - r);
        const float cy = py < y0 + r ? y0 + r : y1 - r;
        float from = x0, to = x1;
        if (corners) {
            from = std::max(from, x0 + r - 0.5f);
            to = std::min(to, x1 - r + 0.5f);
        }
        const int a = std::clamp(static_cast<int>(std::ceil(from)), left, right);
        const int b = std::clamp(static_cast<int>(std::floor(to)), a, right);
        const auto edge = [&](int x) {
            const float px = static_cast<float>(x) + 0.5f;
            float cover;
            if (corners) {
                const float dx = px - (px < x0 + r ? x0 + r : x1 - r), dy = py - cy;
                cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.f, 1.f);
            } else {
                cover = share(x, x0, x1) * rowShare;
            }
            if (cover >= 1.f)
                row[x] = solid;
            else if (cover > 0.f)
                row[x] = Over(row[x], c, cover);
        };
        for (int x = left; x < a; ++x)
            edge(x);
        if (rowShare >= 1.f && solidRow && solidFrom == a && solidTo == b) {
            std::memcpy(row + a, solidRow + a, static_cast<size_t>(b - a) * sizeof *row);
        } else if (rowShare >= 1.f) {
            std::fill(row + a, row + b, solid);
            solidRow = row;
            solidFrom = a;
            solidTo = b;
        } else {
            for (int x = a; x < b; ++x)
                row[x] = Over(row[x], c, rowShare);
        }
        for (int x = b; x < right; ++x)
            edge(x);
    }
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
