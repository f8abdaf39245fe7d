/*
 * Keeps one bucket per key and refills it only when that key calls again, from the time gone by,
 * so no timer is needed.
 */
#include "RateLimiter.h"

#include <algorithm>
#include <cmath>

// A burst below 1 would never let a call of the default cost through.
RateLimiter::RateLimiter(double rate, double burst) : rate_(rate), burst_(std::max(burst, 1.0)) {}

std::int64_t RateLimiter::Take(const std::string& key, double cost) {
    if (rate_ <= 0) return 0;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    // Full buckets hold nothing worth keeping: drop them now and then so many addresses cost no memory.
    if (buckets_.size() > 100000) {
        std::erase_if(buckets_, [&](const auto& kv) {
            const double idle = std::chrono::duration<double>(now - kv.second.last).count();
            return kv.second.tokens + idle * rate_ >= burst_;
        });
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) {
        const double idle = std::chrono::duration<double>(now - b.last).count();
        b.tokens = std::min(burst_, b.tokens + idle * rate_);
        b.last = now;
    }
    // A refused call spends nothing and keeps its refill.
    if (b.tokens >= cost) {
        b.tokens -= cost;
        return 0;
    }
    // With 0.2 tokens, cost 1 and rate 0.5, 0.8 / 0.5 = 1.6 rounds up to 2.
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil((cost - b.tokens) / rate_)));
}
