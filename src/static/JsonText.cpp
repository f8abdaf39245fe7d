#include "static/JsonText.h"

namespace {

// A string no text the game writes holds (a control character leads it).
const std::string kCutMarker = "\x01nested too deep";

} // namespace

JsonText::Json JsonText::Parse(std::string_view text, bool* cut, int maxDepth) {
    bool anyCut = false;
    bool cutInside = false; // a container at maxDepth lost a part nested deeper
    // The parser builds containers on a stack of its own, not by recursion: only the text's use
    // later would recurse, so the parts past the bound are dropped as they are read.
    const Json::parser_callback_t keepShallow = [&](int depth, Json::parse_event_t event, Json& parsed) {
        switch (event) {
        case Json::parse_event_t::object_start:
        case Json::parse_event_t::array_start:
            if (depth > maxDepth) {
                if (depth == maxDepth + 1) cutInside = true;
                anyCut = true;
                return false;
            }
            return true;
        case Json::parse_event_t::object_end:
        case Json::parse_event_t::array_end:
            if (depth == maxDepth && cutInside) {
                cutInside = false;
                parsed = kCutMarker;
            }
            return true;
        default: return true;
        }
    };
    Json j = Json::parse(text, keepShallow, false);
    if (cut) *cut = anyCut;
    return j;
}

bool JsonText::HoldsCut(const Json& value) {
    if (value.is_string()) return value.get_ref<const std::string&>() == kCutMarker;
    if (!value.is_structured()) return false;
    for (const Json& v : value)
        if (HoldsCut(v)) return true;
    return false;
}
