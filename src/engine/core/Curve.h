#pragma once
// Easing curve: keyframes (time, value, in/out tangents) joined by cubic Hermite segments and
// clamped outside their range.

#include <initializer_list>
#include <vector>

namespace eng {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class Curve {
public:
    Curve() = default;
    Curve(std::initializer_list<Keyframe> keys);
    explicit Curve(std::vector<Keyframe> keys);

    // Value at t; before the first key the first value, after the last the last value.
    [[nodiscard]] float Evaluate(float t) const;
    [[nodiscard]] const std::vector<Keyframe>& keys() const { return keys_; }

    [[nodiscard]] static Curve Linear();    // 0 -> 1 over 0..1
    [[nodiscard]] static Curve EaseInOut(); // 0 -> 1, flat at both ends

private:
    std::vector<Keyframe> keys_;
};

} // namespace eng
