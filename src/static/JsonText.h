#pragma once
// JSON read from the store (or from anywhere outside the game) with a bound on its nesting: a text
// nested thousands deep would otherwise overflow the stack when it is written out again. A
// container nested deeper than the bound is cut off and its place holds a marker, so the value it
// was in reads as damaged while the rest of the text reads as usual.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class JsonText {
public:
    JsonText() = delete;

    using Json = nlohmann::ordered_json;
    // Far more than anything the game writes (a record of games nests five deep).
    static constexpr int kMaxDepth = 32;

    // The parsed text (discarded when it is not JSON); cut, when given, tells whether any part
    // of it was nested too deep and replaced by the marker.
    [[nodiscard]] static Json Parse(std::string_view text, bool* cut = nullptr, int maxDepth = kMaxDepth);
    // True when value holds the marker of a part cut off, anywhere in it (value itself is shallow).
    [[nodiscard]] static bool HoldsCut(const Json& value);
};
