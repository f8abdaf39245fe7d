#pragma once
// A lock on a folder held for as long as the object lives: one game process at a time plays on a
// data folder, so no process's saves are overwritten by another's. The lock is the kernel's
// (flock on the folder itself): it goes with the process, however the process ends, and no file
// is left behind.

#include <string>

namespace eng {

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    enum class Result { Held, InUse, Unavailable };
    // Takes the lock on folder without waiting; InUse when another process holds it, Unavailable
    // (with the reason in error) when the folder cannot be opened or locked at all.
    Result Take(const std::string& folder, std::string& error);
    // Lets the lock go (the destructor does too).
    void Release();
    [[nodiscard]] bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace eng
