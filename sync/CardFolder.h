#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cardsync {

// What tells a file's version without reading it: a file rewritten through a
// new name and rename gets a new inode, one written in place a new size or
// modification time.
struct FileStamp {
    std::int64_t size = -1;
    std::int64_t modified = -1;  // nanoseconds since the epoch
    std::int64_t inode = -1;
    bool operator==(const FileStamp&) const = default;
};

struct FolderEntry {
    std::string name;
    FileStamp stamp;
};

// A vdir: a folder of card files "*.vcf". Files of other kinds, dot files
// and folders inside it are left alone. Every write goes to a hidden
// temporary file in the folder first and is renamed into place, so that a
// reader never sees half a file. Failures throw SyncError naming the file.
class CardFolder {
public:
    // Opens the folder and locks it against a second sync at the same time.
    // Throws SyncError when it is missing, not a folder, or locked.
    explicit CardFolder(const std::filesystem::path& folder);
    ~CardFolder();
    CardFolder(const CardFolder&) = delete;
    CardFolder& operator=(const CardFolder&) = delete;

    // The folder's absolute path with every link resolved: the same folder
    // always has the same one.
    const std::string& path() const { return path_; }
    std::string pathOf(std::string_view name) const;

    // The card files, with their stamps.
    std::vector<FolderEntry> list() const;
    std::string read(const std::string& name) const;
    FileStamp stamp(const std::string& name) const;

    // Writes `bytes` to a new hidden temporary file and returns its name.
    std::string writeTemporary(std::string_view bytes) const;
    // Puts a temporary file in place under `name`, over an older file.
    void replace(const std::string& temporary, const std::string& name) const;
    // Puts a temporary file in place under `name`; false, leaving both
    // alone, when a file of that name exists.
    bool place(const std::string& temporary, const std::string& name) const;
    void remove(const std::string& name) const;
    // Makes every write so far durable: the files' data before they are
    // renamed, the renames before the book records them.
    void flush() const;
    // Removes the temporary files that an interrupted sync left behind.
    void removeLeftovers() const;

private:
    std::string path_;
    int descriptor_ = -1;
};

// The file name for a card's UID, safe on every file system: the UID itself
// when it is short and made of letters, digits, '.', '_' and '-' (without a
// leading dot), its "urn:uuid:" prefix dropped; otherwise a hash of it.
std::string fileNameFor(std::string_view uid);

}  // namespace cardsync
