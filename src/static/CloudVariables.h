#pragma once
// Best scores per board type as received from a cloud service. Static members only.

#include <array>
#include <cstdint>

class CloudVariables {
public:
    CloudVariables() = delete;

    static inline std::array<std::int32_t, 4> bestScore{};
};
