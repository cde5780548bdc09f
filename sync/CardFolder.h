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

// What planning reads of a folder once its card files are listed.
class FolderView {
public:
    virtual ~FolderView() = default;
    // A file's bytes; throws SyncError naming the file.
    virtual std::string read(const std::string& name) const = 0;
    // The file as messages name it.
    virtual std::string pathOf(std::string_view name) const = 0;
};

// A vdir: a folder of card files "*.vcf". Files of other kinds, dot files
// and folders inside it are left alone. Every write goes to a hidden
// temporary file in the folder first and is renamed into place, so that a
// reader never sees half a file. Failures throw SyncError naming the file.
class CardFolder : public FolderView {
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
    std::string pathOf(std::string_view name) const override;

    // The card files, with their stamps. Notes the temporary files that an
    // interrupted sync left behind, for removeLeftovers(): files of ours
    // only, never a folder or a link of such a name. A card file name that
    // leads nowhere (a dangling link, a loop of links) is noted in skipped().
    std::vector<FolderEntry> list();
    // What list() left out, each a complete message naming the file.
    const std::vector<std::string>& skipped() const { return skipped_; }
    // A card file's bytes; throws SyncError for a file larger than the
    // largest card (exchange::kLargestCardBytes), without reading it.
    std::string read(const std::string& name) const override;
    FileStamp stamp(const std::string& name) const;

    // Writes `bytes` to a new hidden temporary file and returns its name.
    // With `durable`, the data is on the disk when it returns; otherwise
    // flushFileSystem() must follow before the file is put in place.
    std::string writeTemporary(std::string_view bytes, bool durable) const;
    // Puts a temporary file in place under `name`, over an older file.
    void replace(const std::string& temporary, const std::string& name) const;
    // Puts a temporary file in place under `name`; false, leaving both
    // alone, when a file of that name exists.
    bool place(const std::string& temporary, const std::string& name) const;
    void remove(const std::string& name) const;
    // Makes the renames and deletions so far durable, before the book
    // records them.
    void flush() const;
    // Writes every file of the folder's file system through to the disk: one
    // call where thousands of files would each take one.
    void flushFileSystem() const;
    // Removes the temporary files that an interrupted sync left behind, as
    // list() found them.
    void removeLeftovers();

private:
    // A regular file of the folder, owned by this user.
    bool isOurFile(const char* name) const;

    std::string path_;
    std::vector<std::string> leftovers_;
    std::vector<std::string> skipped_;
    int descriptor_ = -1;
};

// The file name for a card's UID, safe on every file system: the UID itself
// when it is short and made of letters, digits, '.', '_' and '-' (without a
// leading dot), its "urn:uuid:" prefix dropped; otherwise a hash of it.
std::string fileNameFor(std::string_view uid);

}  // namespace cardsync
