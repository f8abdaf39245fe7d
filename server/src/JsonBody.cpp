/*
 * Measures bracket depth with one scan of the raw text, then hands the body to the JSON library
 * and turns its exceptions into an empty result.
 */
#include "JsonBody.h"

int JsonBody::Depth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            // Skips the character after a backslash, so the quote in \" does not end the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return -1;
            deepest = std::max(deepest, depth);
        } else if (c == ']' || c == '}') {
            // Stray closers can take the depth below zero; the parser refuses such text.
            --depth;
        }
    }
    return deepest;
}

std::optional<nlohmann::json> JsonBody::Parse(std::string_view body, std::string& error) {
    if (Depth(body, maxDepth) < 0) {
        error = "the body is nested too deeply";
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(body);
    } catch (const nlohmann::json::exception&) {
        // The parser's own message quotes the body; ours does not.
        error = "the body is not JSON";
        return std::nullopt;
    }
}
