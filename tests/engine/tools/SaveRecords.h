#pragma once
// The records prefs_writer saves in its crash runs, shared with the test that checks them.

#include <string>

namespace saverecords {

// Stored and committed before the save starts; every one must survive whatever happens to it.
constexpr int kCommitted = 6;
inline std::string CommittedKey(int i) {
    return "committed" + std::to_string(i);
}
inline std::string CommittedValue(int i) {
    return std::string(static_cast<size_t>(200 + 150 * i), static_cast<char>('a' + i));
}

// The history text before and after the save: both longer than a page, so the save rewrites
// several pages and the journal holds several.
inline std::string OldHistory() {
    std::string s = R"({"v":0,"g":0,"b":{"0":100},"l":{"0":")";
    return s + std::string(5000, 'o') + R"("}})";
}
inline std::string NewHistory() {
    std::string s = R"({"v":0,"g":1,"b":{"0":100,"1":2048},"l":{"1":")";
    return s + std::string(9000, 'n') + R"("}})";
}
constexpr int kOldLosses = 4;

} // namespace saverecords
