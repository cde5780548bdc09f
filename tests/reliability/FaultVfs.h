#pragma once

// A SQLite VFS for tests that passes everything on to the default VFS and,
// once armed, fails one chosen I/O call: the Nth write, sync, lock,
// truncate or file deletion counted from the moment it was armed. The call
// that fails does nothing. Register it once with install(); a store reaches
// it by DataSource::Options::vfs = kName, or every connection does when it is
// installed as the default VFS.
namespace reliability::faultvfs {

inline constexpr const char* kName = "corvello-faults";

// How the failing call reports its failure.
enum class Failure {
    IoError,   // the error the call's kind gives (SQLITE_IOERR_WRITE, ...)
    DiskFull,  // writes report SQLITE_FULL; other calls as IoError
};

void install(bool asDefault = false);
// Fails the nth counted call from now on (n >= 1), and only that one.
void arm(int n, Failure failure = Failure::IoError);
void disarm();
// Counted calls since the last arm().
int calls();
// Whether the armed call has failed since the last arm().
bool fired();

}  // namespace reliability::faultvfs
