/*
 * Holds an flock on a folder through an open descriptor; fd_ is -1 while no lock is held, and Take
 * sets it after the lock has succeeded.
 */
#include "engine/platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

FolderLock::~FolderLock() {
    Release();
}

FolderLock::Result FolderLock::Take(const std::string& folder, std::string& error) {
    // Any earlier lock goes first, so a Take that fails leaves the object holding nothing.
    Release();
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return Result::Unavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno.
        const int e = errno;
        close(fd);
        if (e == EWOULDBLOCK) return Result::InUse;
        error = std::strerror(e);
        return Result::Unavailable;
    }
    fd_ = fd;
    return Result::Held;
}

void FolderLock::Release() {
    if (fd_ < 0) return;
    close(fd_); // closing the last descriptor lets the lock go
    fd_ = -1;
}

} // namespace eng
