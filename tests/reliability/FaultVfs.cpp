/*
 * A SQLite VFS that wraps the default one and can make a single chosen I/O call fail. Each file it
 * opens is one block: a File header whose method table is kFileMethods, followed directly by the
 * default VFS's own file. Every method forwards to that inner file, but write, truncate, sync and
 * lock, like vfsDelete, first ask failsNow. failsNow counts these calls in one process-wide State
 * shared by all connections and reports true on the armed one. install() must run before any
 * connection asks for kName, and arm() starts a new count.
 */
#include "tests/reliability/FaultVfs.h"

#include <sqlite3.h>

#include <cstring>

namespace reliability::faultvfs {
namespace {

// target is which counted call fails (1 means the first), calls is how many counted calls have
// been made since arm(), and fired records that the target was reached.
struct State {
    bool armed = false;
    int target = 0;
    int calls = 0;
    bool fired = false;
    Failure failure = Failure::IoError;
};

State state;
sqlite3_vfs* base = nullptr;

// Counts one call; true when it is the one to fail.
bool failsNow() {
    if (!state.armed) return false;
    // The count goes up before the comparison, so with target 3 the third counted call fails.
    // Calls after it pass through, and they are still counted.
    if (++state.calls != state.target) return false;
    state.fired = true;
    return true;
}

// A file of this VFS: the default VFS's file follows it in the same block.
struct File {
    // szOsFile is sizeof(File) plus the default VFS's size, so this + 1 points just past the
    // header, where the inner file lives.
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real(); }
const sqlite3_io_methods& methods(sqlite3_file* file) { return *real(file)->pMethods; }

int fileClose(sqlite3_file* file) { return methods(file).xClose(real(file)); }

int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return methods(file).xRead(real(file), buffer, amount, offset);
}

int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    // The failing write returns before it reaches the inner file, so nothing is written. Only
    // writes report SQLITE_FULL for DiskFull.
    if (failsNow()) return state.failure == Failure::DiskFull ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    return methods(file).xWrite(real(file), buffer, amount, offset);
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
    if (failsNow()) return SQLITE_IOERR_TRUNCATE;
    return methods(file).xTruncate(real(file), size);
}

int fileSync(sqlite3_file* file, int flags) {
    if (failsNow()) return SQLITE_IOERR_FSYNC;
    return methods(file).xSync(real(file), flags);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    return methods(file).xFileSize(real(file), size);
}

int fileLock(sqlite3_file* file, int lock) {
    if (failsNow()) return SQLITE_IOERR_LOCK;
    return methods(file).xLock(real(file), lock);
}

int fileUnlock(sqlite3_file* file, int lock) { return methods(file).xUnlock(real(file), lock); }

int fileCheckReservedLock(sqlite3_file* file, int* result) {
    return methods(file).xCheckReservedLock(real(file), result);
}

int fileControl(sqlite3_file* file, int op, void* argument) {
    return methods(file).xFileControl(real(file), op, argument);
}

int fileSectorSize(sqlite3_file* file) { return methods(file).xSectorSize(real(file)); }

int fileDeviceCharacteristics(sqlite3_file* file) {
    return methods(file).xDeviceCharacteristics(real(file));
}

int fileShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
    return methods(file).xShmMap(real(file), region, size, extend, memory);
}

int fileShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return methods(file).xShmLock(real(file), offset, n, flags);
}

void fileShmBarrier(sqlite3_file* file) { methods(file).xShmBarrier(real(file)); }

int fileShmUnmap(sqlite3_file* file, int deleteFlag) {
    return methods(file).xShmUnmap(real(file), deleteFlag);
}

int fileFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pages) {
    return methods(file).xFetch(real(file), offset, amount, pages);
}

int fileUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return methods(file).xUnfetch(real(file), offset, page);
}

// Version 3 tells SQLite that every member through xUnfetch is present, and each one forwards.
const sqlite3_io_methods kFileMethods = {
    3,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    fileFetch,
    fileUnfetch,
};

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* wrapper = reinterpret_cast<File*>(file);
    // Left null until the inner open succeeds, so that SQLite does not call xClose on a file that
    // never opened.
    wrapper->base.pMethods = nullptr;
    const int code = base->xOpen(base, name, wrapper->real(), flags, outFlags);
    if (code == SQLITE_OK) wrapper->base.pMethods = &kFileMethods;
    return code;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDirectory) {
    // File deletions are counted and can fail like the file calls.
    if (failsNow()) return SQLITE_IOERR_DELETE;
    return base->xDelete(base, name, syncDirectory);
}

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
    return base->xAccess(base, name, flags, result);
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return base->xFullPathname(base, name, size, out);
}

int vfsRandomness(sqlite3_vfs*, int size, char* out) { return base->xRandomness(base, size, out); }

int vfsSleep(sqlite3_vfs*, int microseconds) { return base->xSleep(base, microseconds); }

int vfsCurrentTime(sqlite3_vfs*, double* now) { return base->xCurrentTime(base, now); }

int vfsGetLastError(sqlite3_vfs*, int size, char* out) {
    return base->xGetLastError(base, size, out);
}

sqlite3_vfs vfs;

}  // namespace

void install(bool asDefault) {
    // The default VFS is captured on the first call only. Later calls register the same struct
    // again, which can make it the default or stop it from being the default.
    if (!base) {
        base = sqlite3_vfs_find(nullptr);
        std::memset(&vfs, 0, sizeof vfs);
        // Version 1 covers the methods up to xGetLastError, and the memset leaves every later
        // member null.
        vfs.iVersion = 1;
        vfs.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
        vfs.mxPathname = base->mxPathname;
        vfs.zName = kName;
        vfs.xOpen = vfsOpen;
        vfs.xDelete = vfsDelete;
        vfs.xAccess = vfsAccess;
        vfs.xFullPathname = vfsFullPathname;
        vfs.xRandomness = vfsRandomness;
        vfs.xSleep = vfsSleep;
        vfs.xCurrentTime = vfsCurrentTime;
        vfs.xGetLastError = vfsGetLastError;
    }
    sqlite3_vfs_register(&vfs, asDefault ? 1 : 0);
}

// Replaces all of the state, so calls() starts again from 0 and fired() from false.
void arm(int n, Failure failure) { state = State{true, n, 0, false, failure}; }

// The counts are kept, so calls() and fired() can still be read afterwards.
void disarm() { state.armed = false; }

int calls() { return state.calls; }

bool fired() { return state.fired; }

}  // namespace reliability::faultvfs
