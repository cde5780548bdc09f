#pragma once

#include <filesystem>
#include <system_error>

// Giving files their names without ever replacing another file.
namespace files {

enum class NewName {
    // The file has the new name besides its old one (a hard link).
    Linked,
    // The file has moved to the new name; its old name is free.
    Renamed,
    // Some file has the new name already; nothing changed.
    Taken,
};

// Gives `file` the name `name` too, only if no file has that name, atomically.
// A hard link keeps the old name in place; on a file system without hard
// links the file is renamed instead, as exclusively (RENAME_NOREPLACE).
// Throws std::system_error for any other failure.
NewName addName(const std::filesystem::path& file, const std::filesystem::path& name);

// Moves `file` to `name` only if no file has that name: false, and nothing
// changed, when one has. Throws std::system_error for any other failure.
bool moveIfFree(const std::filesystem::path& file, const std::filesystem::path& name);

// Writes `folder`'s list of names through to the disk, so that new names
// survive a crash. Returns the failure, if any. Some file systems cannot sync
// a folder and the names are in place either way, so a caller that only
// hopes for durability may ignore it; one that records the names as durable
// must not.
std::error_code syncFolder(const std::filesystem::path& folder);

// Writes every file on the file system that holds `folder` through to the
// disk: one call where thousands of new files would each take an fsync.
// Returns the failure, if any.
std::error_code syncFileSystem(const std::filesystem::path& folder);

}  // namespace files
