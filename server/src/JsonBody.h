#pragma once
// Reading a request's JSON body with bounds: nesting is counted on the raw text before anything is parsed, so
// a body of ten thousand brackets costs one pass and no memory.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class JsonBody {
public:
    JsonBody() = delete;

    // The deepest nesting a request of ours has, with room to spare.
    static constexpr int maxDepth = 8;

    // The body as JSON; nullopt with the reason when it is no JSON, is nested deeper than maxDepth, or holds
    // text that is not UTF-8.
    [[nodiscard]] static std::optional<nlohmann::json> Parse(std::string_view body, std::string& error);
    // How deeply the text nests arrays and objects (strings are skipped); -1 as soon as it passes `limit`.
    [[nodiscard]] static int Depth(std::string_view text, int limit);
};
