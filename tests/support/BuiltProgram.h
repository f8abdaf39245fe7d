#pragma once
// Finds a program of this build from the test executable's own place, so no absolute build path is compiled
// into the tests (ccache then serves a fresh clone elsewhere what an earlier one built).

#include <filesystem>
#include <map>
#include <string>

namespace testsupport {

// relative: the program's path from the folder of the running test executable. The text lives as long as
// the process.
inline const char* BuiltProgram(const std::string& relative) {
    static std::map<std::string, std::string> found;
    auto it = found.find(relative);
    if (it == found.end()) {
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
        it = found.emplace(relative, (self.parent_path() / relative).lexically_normal().string()).first;
    }
    return it->second.c_str();
}

} // namespace testsupport
