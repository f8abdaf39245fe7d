#include "engine/platform/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace eng {

bool WriteWhole(const std::string& path, const std::function<bool(const std::string&)>& fill, std::string& why) {
    namespace fs = std::filesystem;
    fs::path target(path);
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        why = "'" + path + "' is there and is not a regular file";
        return false;
    }
    std::error_code ec;
    // Through a link, the file it points at is replaced and the link stays.
    if (exists && fs::is_symlink(target, ec)) target = fs::canonical(target, ec);
    if (ec) {
        why = "cannot follow the link '" + path + "' (" + ec.message() + ")";
        return false;
    }
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        why = "cannot create a file in '" + folder.string() + "' (" + std::strerror(errno) + ")";
        return false;
    }
    // The permissions a new file would get, or those of the file it replaces.
    mode_t mode = st.st_mode & 07777;
    if (!exists) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    close(fd);
    if (!fill(temp)) {
        unlink(temp.c_str());
        why = "cannot write '" + path + "'";
        return false;
    }
    // On disk before it takes the name, so even a power cut leaves the old file or the new one.
    if (const int written = open(temp.c_str(), O_RDONLY | O_CLOEXEC); written >= 0) {
        fsync(written);
        close(written);
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        why = "cannot put '" + path + "' in place (" + std::strerror(errno) + ")";
        unlink(temp.c_str());
        return false;
    }
    return true;
}

bool WriteWholeText(const std::string& path, std::string_view text, std::string& why) {
    return WriteWhole(
        path, [text](const std::string& temp) { return WriteAllText(temp, text); }, why);
}

// Plain stdio rather than file streams: the browser build then carries no C++ locale machinery.
bool WriteAllText(const std::string& path, std::string_view text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written;
}

std::optional<std::string> ReadAllText(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string text;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        text.append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return text;
}

bool NextLine(std::string_view text, std::size_t& at, std::string& line) {
    if (at >= text.size()) return false;
    const std::size_t end = std::min(text.find('\n', at), text.size());
    line.assign(text.substr(at, end - at));
    at = end + 1;
    return true;
}

} // namespace eng
