#pragma once
// The renderer's warnings, each said once: a missing icon or a font that does not load would
// otherwise be logged every frame.

#include <string>
#include <unordered_set>

namespace eng {

class WarnOnce {
public:
    void operator()(const std::string& what);

private:
    std::unordered_set<std::string> warned_;
};

} // namespace eng
