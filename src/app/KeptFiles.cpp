/*
 * Decides whether a file about to be written is one the game keeps. The constructor resolves the
 * data folder and lists the kept paths once; Covers resolves its target the same way and compares
 * by path, then by file identity, then by folder. The list is not refreshed, so the folder test is
 * what catches names that appear there later.
 */
#include "app/KeptFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "engine/platform/Prefs.h"
#include "engine/render/RendererChoice.h"

namespace fs = std::filesystem;

namespace {

// The path with every link and "." or ".." in the part that exists resolved, made absolute.
std::string Resolved(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    // When links cannot be followed, fall back to tidying the text alone: "/a/../b" becomes "/b"
    // without asking the disk.
    if (ec) p = fs::absolute(path, ec).lexically_normal();
    return p.string();
}

bool SameFile(const struct stat& a, const std::string& other) {
    struct stat b {};
    // Inode numbers repeat between file systems, so the device must match too. A kept path that
    // does not exist matches nothing.
    return stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

KeptFiles::KeptFiles(const std::string& dataFolder) {
    if (!dataFolder.empty()) {
        folder_ = Resolved(dataFolder);
        const std::string store = (fs::path(folder_) / eng::Prefs::kFileName).string();
        // SQLite keeps its journals beside the store under the store's name.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            files_.push_back(store + suffix);
        std::error_code ec;
        // Resolving each entry adds the target of a link that leads out of the folder, which the
        // folder test in Covers would miss. With ec, a missing folder lists nothing instead of
        // throwing.
        for (const auto& entry : fs::directory_iterator(folder_, ec))
            files_.push_back(Resolved(entry.path().string()));
    }
    if (const std::string choice = eng::RendererChoice::FilePath(); !choice.empty()) files_.push_back(Resolved(choice));
}

bool KeptFiles::Covers(const std::string& target, std::string& why) const {
    const std::string resolved = Resolved(target);
    const fs::path parent = fs::path(resolved).parent_path();
    const auto refuse = [&](const std::string& what) {
        why = "will not write " + target + ": it is " + what + "; choose a file outside the game's folders";
        return true;
    };
    for (const std::string& kept : files_)
        if (resolved == kept) return refuse("a file the game keeps (" + kept + ")");
    // A hard link is the same file under another name.
    struct stat st {};
    // A target that does not exist yet has no identity to compare, so this step is skipped.
    if (stat(target.c_str(), &st) == 0)
        for (const std::string& kept : files_)
            if (SameFile(st, kept)) return refuse("the same file as one the game keeps (" + kept + ")");
    if (!folder_.empty() && (resolved == folder_ || parent == fs::path(folder_)))
        return refuse("in the game's data folder " + folder_);
    return false;
}
