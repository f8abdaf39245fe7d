#pragma once
// Token buckets by key (an address, a player): each key may spend `rate` requests a second on average and
// `burst` at once. Thread-safe.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimiter {
public:
    // A rate of 0 lets everything through.
    RateLimiter(double rate, double burst);

    // 0 when the key may go on (and spends cost); otherwise the whole seconds until it may.
    std::int64_t Take(const std::string& key, double cost = 1.0);

private:
    struct Bucket {
        double tokens = 0;
        std::chrono::steady_clock::time_point last;
    };
    double rate_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};
