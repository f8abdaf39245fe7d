#pragma once
// Starts the real `tesk` binary for end-to-end tests and collects its exit code and output.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/BuiltProgram.h"

namespace testsupport {

struct RunResult {
    int exitCode = -1;
    std::string output; // stdout and stderr together
};

// Quotes one argument for /bin/sh (tests build their own command lines; nothing comes from outside).
inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline RunResult RunTesk(const std::vector<std::string>& args, const std::string& envPrefix = {}) {
    // English whatever the machine speaks, unless the test sets the locale itself.
    const std::string locale = envPrefix.find("LANG") == std::string::npos ? "LANG=C.UTF-8 LANGUAGE= " : "";
    std::string cmd = locale + envPrefix + " " + ShellQuote(BuiltProgram(TESK_BINARY));
    for (const auto& a : args)
        cmd += " " + ShellQuote(a);
    cmd += " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;)
        r.output.append(buf.data(), n);
    const int st = pclose(p);
    r.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

// A fresh temporary folder, removed with the object.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tesk-test-XXXXXX").string();
        if (char* made = mkdtemp(tmpl.data())) path = made;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    [[nodiscard]] std::string File(const std::string& name) const { return (path / name).string(); }
    std::string Write(const std::string& name, const std::string& content) const {
        std::ofstream(File(name), std::ios::binary) << content;
        return File(name);
    }
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace testsupport
