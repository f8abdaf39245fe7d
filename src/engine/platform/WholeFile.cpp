#include "engine/platform/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace eng
