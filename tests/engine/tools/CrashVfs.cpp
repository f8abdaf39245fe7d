/*
 * Wraps SQLite's default VFS, forwarding its calls and counting those that change or sync a file.
 * Install comes first, then Arm; from then on write, truncate, sync and delete go through Point,
 * which ends the process at the chosen count. While armed, writes and truncations also log the
 * bytes they replace, and a successful sync or a delete drops that file's log. In power mode Crash
 * puts the logged bytes back before it exits. All of this shares one State.
 */
#include "CrashVfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace crashvfs {

namespace {

// What a power cut would take back from one file: the bytes under every write since its last
// sync, oldest first, and its size before the first of them.
struct Unsynced {
    // -1 means nothing is logged yet; 0 is a real size, that of a new file.
    sqlite3_int64 sizeBefore = -1;
    std::vector<std::pair<sqlite3_int64, std::string>> before;
};

struct State {
    sqlite3_vfs vfs{};
    sqlite3_vfs* real = nullptr;
    sqlite3_io_methods methods{};
    Mode mode = Mode::Kill;
    bool armed = false;
    long crashAt = 0;
    long points = 0;
    // Keyed by path, not by handle, so a file closed without a sync can still be taken back.
    std::map<std::string, Unsynced> unsynced;
};

// SQLite keeps the pointers to vfs and methods after Install returns, so they must live as long as
// the process.
State& S() {
    static State s;
    return s;
}

struct File {
    sqlite3_file base;
    sqlite3_file* real; // right after this struct, in the same allocation
    // SQLite keeps this name valid until xClose. It is null for an unnamed temporary file, which
    // is then never logged.
    const char* path;
};

File* Of(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}

// The power cut: every write not synced goes back to what was there, newest first.
[[noreturn]] void Crash() {
    if (S().mode == Mode::Power) {
        for (auto& [path, log] : S().unsynced) {
            const int fd = ::open(path.c_str(), O_WRONLY);
            if (fd < 0) continue;
            // Two writes that turn A into B into C log A, then B; putting back B and then A ends
            // on A.
            for (auto it = log.before.rbegin(); it != log.before.rend(); ++it)
                if (!it->second.empty())
                    (void)!::pwrite(fd, it->second.data(), it->second.size(), static_cast<off_t>(it->first));
            // Cuts off whatever the writes added past the old end.
            if (log.sizeBefore >= 0) (void)!::ftruncate(fd, static_cast<off_t>(log.sizeBefore));
            ::fsync(fd);
            ::close(fd);
        }
    }
    // _exit runs no destructors or exit handlers and flushes no stdio, so nothing gets to tidy up
    // the database.
    _exit(77);
}

// Callers run this before their operation: with crashAt 3 two operations go through and the third
// never reaches the file.
void Point() {
    if (!S().armed) return;
    ++S().points;
    if (S().crashAt > 0 && S().points >= S().crashAt) Crash();
}

sqlite3_int64 SizeOf(sqlite3_file* real) {
    sqlite3_int64 size = 0;
    real->pMethods->xFileSize(real, &size);
    return size;
}

// Remembers what a write or truncation is about to replace, for the power cut.
void Remember(File* f, sqlite3_int64 offset, sqlite3_int64 amount) {
    if (!f->path) return;
    Unsynced& log = S().unsynced[f->path];
    const sqlite3_int64 size = SizeOf(f->real);
    if (log.sizeBefore < 0) log.sizeBefore = size;
    // Only bytes that exist can be put back. Writing 4096 bytes at the end of a 4096-byte file
    // gives end == offset, so the log entry is empty and sizeBefore alone undoes it.
    const sqlite3_int64 end = std::min(size, offset + amount);
    std::string old;
    if (end > offset) {
        old.resize(static_cast<size_t>(end - offset));
        f->real->pMethods->xRead(f->real, old.data(), static_cast<int>(old.size()), offset);
    }
    log.before.emplace_back(offset, std::move(old));
}

int Close(sqlite3_file* f) {
    return Of(f)->real->pMethods->xClose(Of(f)->real);
}
int Read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    return Of(f)->real->pMethods->xRead(Of(f)->real, buf, amount, offset);
}
int Write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    Point();
    if (S().armed) Remember(Of(f), offset, amount);
    return Of(f)->real->pMethods->xWrite(Of(f)->real, buf, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    Point();
    // Cutting 8192 bytes to 4096 logs the upper 4096; writing them back grows the file again.
    if (S().armed) Remember(Of(f), size, SizeOf(Of(f)->real) - size);
    return Of(f)->real->pMethods->xTruncate(Of(f)->real, size);
}
int Sync(sqlite3_file* f, int flags) {
    Point();
    const int rc = Of(f)->real->pMethods->xSync(Of(f)->real, flags);
    // After a failed sync the log stays, so a power cut still takes those writes back.
    if (rc == SQLITE_OK && Of(f)->path) S().unsynced.erase(Of(f)->path);
    return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Of(f)->real->pMethods->xFileSize(Of(f)->real, size);
}
int Lock(sqlite3_file* f, int level) {
    return Of(f)->real->pMethods->xLock(Of(f)->real, level);
}
int Unlock(sqlite3_file* f, int level) {
    return Of(f)->real->pMethods->xUnlock(Of(f)->real, level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Of(f)->real->pMethods->xCheckReservedLock(Of(f)->real, out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Of(f)->real->pMethods->xFileControl(Of(f)->real, op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Of(f)->real->pMethods->xSectorSize(Of(f)->real);
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Of(f)->real->pMethods->xDeviceCharacteristics(Of(f)->real);
}

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    File* f = Of(file);
    // The room behind File comes from szOsFile, set in Install.
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->path = name;
    const int rc = S().real->xOpen(S().real, name, f->real, flags, outFlags);
    // Without methods SQLite does not call xClose; with them, ours forward every call.
    file->pMethods = f->real->pMethods ? &S().methods : nullptr;
    (void)vfs;
    return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    Point();
    // A deleted file (the journal, at a commit) has nothing left to take back.
    S().unsynced.erase(name);
    return S().real->xDelete(S().real, name, syncDir);
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return S().real->xAccess(S().real, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return S().real->xFullPathname(S().real, name, n, out);
}
int Randomness(sqlite3_vfs*, int n, char* out) {
    return S().real->xRandomness(S().real, n, out);
}
int Sleep(sqlite3_vfs*, int micro) {
    return S().real->xSleep(S().real, micro);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return S().real->xCurrentTime(S().real, out);
}
int GetLastError(sqlite3_vfs*, int n, char* out) {
    return S().real->xGetLastError ? S().real->xGetLastError(S().real, n, out) : 0;
}

} // namespace

void Install(Mode mode) {
    State& s = S();
    s.mode = mode;
    // Must run before the registration below: once this VFS is the default, the lookup would
    // return it and its calls would forward to themselves.
    s.real = sqlite3_vfs_find(nullptr);
    // Version 1 has no shared-memory or memory-mapping methods, so SQLite's file writes come
    // through Write.
    s.methods = sqlite3_io_methods{1,
                                   Close,
                                   Read,
                                   Write,
                                   Truncate,
                                   Sync,
                                   FileSize,
                                   Lock,
                                   Unlock,
                                   CheckReservedLock,
                                   FileControl,
                                   SectorSize,
                                   DeviceCharacteristics,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    s.vfs = sqlite3_vfs{};
    s.vfs.iVersion = 1;
    // SQLite allocates this much per open file: our struct, then the real VFS's own.
    s.vfs.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
    s.vfs.mxPathname = s.real->mxPathname;
    s.vfs.zName = "crashpoint";
    s.vfs.xOpen = Open;
    s.vfs.xDelete = Delete;
    s.vfs.xAccess = Access;
    s.vfs.xFullPathname = FullPathname;
    s.vfs.xRandomness = Randomness;
    s.vfs.xSleep = Sleep;
    s.vfs.xCurrentTime = CurrentTime;
    s.vfs.xGetLastError = GetLastError;
    sqlite3_vfs_register(&s.vfs, 1);
}

void Arm(long n) {
    S().armed = true;
    S().crashAt = n;
    S().points = 0;
}

long Points() {
    return S().points;
}

} // namespace crashvfs
