/*
 * Gives a sync its access to one vdir folder. The constructor resolves the folder, opens it and
 * holds an exclusive flock on it until destruction. Every later file operation uses that
 * descriptor with the *at calls or the resolved path. list() gathers the card files and their
 * stamps, and notes leftover temporary files and unreachable names. A plan is then carried out
 * with writeTemporary, replace or place, remove and flush.
 */
#include "sync/CardFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "exchange/CardLimits.h"
#include "files/HiddenName.h"
#include "files/NameIfFree.h"
#include "sync/Hash.h"
#include "sync/SyncError.h"

namespace cardsync {
namespace {

constexpr std::string_view kExtension = ".vcf";
// Temporary files are named files::hiddenName(folder, kTemporaryTag), so
// those a sync left behind start with a dot and the tag.
constexpr std::string_view kTemporaryTag = "corvello-sync";
// A UID longer than this, counted after the urn:uuid: prefix, gets a hashed file name instead of
// its own.
constexpr std::size_t kLongestPlainUid = 64;

// A card name has no leading dot, ends in .vcf in any letter case and has something before that
// ending; ".vcf" alone is refused.
bool isCardFileName(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.size() <= kExtension.size()) return false;
    const auto extension = name.substr(name.size() - kExtension.size());
    for (std::size_t i = 0; i < extension.size(); ++i) {
        const char c = extension[i];
        if ((c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) != kExtension[i]) return false;
    }
    return true;
}

// A leftover is a dot, then the tag, then a hyphen. A name that merely starts with the tag does
// not count.
bool isLeftover(std::string_view name) {
    return name.starts_with('.') && name.substr(1).starts_with(kTemporaryTag) &&
           name.substr(1 + kTemporaryTag.size()).starts_with('-');
}

// Why a name in the folder leads to no file.
std::string whyUnreachable(int error) {
    if (error == ENOENT) return "it is a symbolic link to a file that does not exist";
    if (error == ELOOP) return "it is a symbolic link that leads back to itself (a loop)";
    return "it cannot be looked at (" + std::string(std::strerror(error)) + ")";
}

// The stamp holds the size, the modification time in nanoseconds and the inode. A file put in
// place by a rename has a new inode, so its stamp changes even when the size and time match.
FileStamp stampOf(const struct stat& status) {
    return {
        static_cast<std::int64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
        static_cast<std::int64_t>(status.st_ino)};
}

// Closes the descriptor it was given when it goes out of scope, so read and writeTemporary close
// their files on every throw. A negative value is never closed.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

}  // namespace

CardFolder::CardFolder(const std::filesystem::path& folder) {
    const std::string shown = inQuotes(folder.string());
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        if (errno == ENOENT) {
            throw SyncError("The folder " + shown +
                            " does not exist.\nName the vdir folder that vdirsyncer syncs, or "
                            "make it and run \"vdirsyncer sync\" first.");
        }
        throw SyncError::fromErrno("Looking at the folder " + shown, errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        throw SyncError(shown +
                        " is not a folder.\nName the vdir folder that vdirsyncer syncs (its "
                        "\"path\" in the vdirsyncer configuration).");
    }
    std::error_code error;
    // canonical resolves links and relative parts, so pathOf and the messages give one absolute
    // path.
    path_ = std::filesystem::canonical(folder, error).string();
    if (error) throw SyncError::fromErrno("Resolving the folder " + shown, error.value());
    descriptor_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor_ < 0) throw SyncError::fromErrno("Opening the folder " + shown, errno);
    // LOCK_NB makes a lock that is already held fail at once with EWOULDBLOCK instead of waiting.
    // The lock lasts until the destructor closes the descriptor.
    if (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        const int lockError = errno;
        ::close(descriptor_);
        if (lockError == EWOULDBLOCK) {
            throw SyncError("Another sync is running on the folder " + shown +
                            ".\nWait until it is done, then sync again.");
        }
        throw SyncError::fromErrno("Locking the folder " + shown, lockError);
    }
}

CardFolder::~CardFolder() { ::close(descriptor_); }

std::string CardFolder::pathOf(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

std::vector<FolderEntry> CardFolder::list() {
    // fdopendir takes a fresh descriptor because closedir closes the one it is given. Closing
    // descriptor_ would drop the lock.
    const int copy = ::openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0) throw SyncError::fromErrno("Reading the folder " + inQuotes(path_), errno);
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::fdopendir(copy), ::closedir);
    if (!directory) {
        const int openError = errno;
        ::close(copy);
        throw SyncError::fromErrno("Reading the folder " + inQuotes(path_), openError);
    }
    std::vector<FolderEntry> entries;
    for (;;) {
        // Each look at an entry may set errno; only readdir's own counts.
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (!entry) break;
        const std::string_view name = entry->d_name;
        if (isLeftover(name)) {
            // A leftover is queued for removal only when it is a regular file owned by this user,
            // never a symbolic link.
            if (isOurFile(entry->d_name)) leftovers_.emplace_back(name);
            continue;
        }
        if (!isCardFileName(name)) continue;
        // The type from readdir is a cheap first filter. DT_LNK and DT_UNKNOWN pass because
        // fstatat below follows links and tells the real type.
        if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) {
            continue;
        }
        struct stat status {};
        // Flag 0 follows symbolic links, so a link to a card file is synced as that file. A
        // dangling or looping link is reported in skipped_ instead.
        if (::fstatat(descriptor_, entry->d_name, &status, 0) != 0) {
            skipped_.push_back(inQuotes(pathOf(name)) + " skipped: " + whyUnreachable(errno) +
                               ". Remove it or mend it; the other cards are synced.");
            continue;
        }
        if (!S_ISREG(status.st_mode)) continue;
        entries.push_back({std::string(name), stampOf(status)});
    }
    // errno is still 0 when readdir simply ended the list; any other value is a read error.
    if (errno != 0) throw SyncError::fromErrno("Reading the folder " + inQuotes(path_), errno);
    return entries;
}

bool CardFolder::isOurFile(const char* name) const {
    struct stat status {};
    return ::fstatat(descriptor_, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

std::string CardFolder::read(const std::string& name) const {
    const Descriptor file(::openat(descriptor_, name.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) throw SyncError::fromErrno("Reading " + inQuotes(pathOf(name)), errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        throw SyncError::fromErrno("Reading " + inQuotes(pathOf(name)), errno);
    // The size is checked on the opened file, so a file that is too large is refused before any
    // byte is read.
    if (static_cast<std::uint64_t>(status.st_size) > exchange::kLargestCardBytes) {
        throw SyncError("the file is larger than the " + exchange::largestCardInWords() +
                        " a card may hold. Split or remove it; the other cards are synced.");
    }
    std::string bytes;
    // The size only reserves space. The loop reads until read returns 0 and retries on EINTR.
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            throw SyncError::fromErrno("Reading " + inQuotes(pathOf(name)), errno);
        }
        if (count == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

FileStamp CardFolder::stamp(const std::string& name) const {
    struct stat status {};
    if (::fstatat(descriptor_, name.c_str(), &status, 0) != 0) {
        throw SyncError::fromErrno("Looking at " + inQuotes(pathOf(name)), errno);
    }
    return stampOf(status);
}

std::string CardFolder::writeTemporary(std::string_view bytes, bool durable) const {
    const std::string doing = "Writing a new file in the folder " + inQuotes(path_);
    files::NewFile made;
    try {
        made = files::createHiddenFile(path_, kTemporaryTag);
    } catch (const std::system_error& failure) {
        throw SyncError::fromErrno(doing, failure.code().value());
    }
    const Descriptor file(made.descriptor);
    // Every write or fsync failure unlinks the half-written file by its path before throwing; the
    // Descriptor closes it either way.
    const auto fail = [&](int error) {
        ::unlink(made.path.c_str());
        throw SyncError::fromErrno(doing, error);
    };
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        written += static_cast<std::size_t>(count);
    }
    // The data must be on the disk before the rename puts the file in place,
    // and long before the book records it as synced.
    if (durable && ::fsync(file.get()) != 0) fail(errno);
    // Only the bare name is returned, and replace and place resolve it against the folder again.
    return made.path.filename().string();
}

void CardFolder::replace(const std::string& temporary, const std::string& name) const {
    // renameat replaces an existing file of that name in one step. On failure its errno is saved
    // before unlinkat deletes the temporary.
    if (::renameat(descriptor_, temporary.c_str(), descriptor_, name.c_str()) != 0) {
        const int renameError = errno;
        ::unlinkat(descriptor_, temporary.c_str(), 0);
        throw SyncError::fromErrno("Replacing " + inQuotes(pathOf(name)), renameError);
    }
}

// Returns false when the name is taken and leaves the temporary for the caller's next try. Only an
// exception deletes it.
bool CardFolder::place(const std::string& temporary, const std::string& name) const {
    try {
        return files::moveIfFree(pathOf(temporary), pathOf(name));
    } catch (const std::system_error& failure) {
        ::unlinkat(descriptor_, temporary.c_str(), 0);
        throw SyncError::fromErrno("Writing " + inQuotes(pathOf(name)), failure.code().value());
    }
}

void CardFolder::remove(const std::string& name) const {
    // A file that is already gone counts as removed, so deleting twice is no error.
    if (::unlinkat(descriptor_, name.c_str(), 0) != 0 && errno != ENOENT) {
        throw SyncError::fromErrno("Deleting " + inQuotes(pathOf(name)), errno);
    }
}

void CardFolder::flush() const {
    if (const auto failed = files::syncFolder(path_)) {
        throw SyncError::fromErrno("Writing the folder " + inQuotes(path_) + " to disk",
                                   failed.value());
    }
}

void CardFolder::flushFileSystem() const {
    if (const auto failed = files::syncFileSystem(path_)) {
        throw SyncError::fromErrno(
            "Writing the files of the folder " + inQuotes(path_) + " to disk", failed.value());
    }
}

// leftovers_ is filled by list(). Clearing it means a second call removes nothing.
void CardFolder::removeLeftovers() {
    for (const auto& name : leftovers_) remove(name);
    leftovers_.clear();
}

// "urn:uuid:1234-ab" gives "1234-ab.vcf". A UID with other characters, a leading dot or over 64
// characters gives "card-" and 16 hex digits of its hash. The name thus never holds a slash or
// starts with the dot that list() skips.
std::string fileNameFor(std::string_view uid) {
    std::string_view plain = uid;
    if (plain.starts_with("urn:uuid:")) plain.remove_prefix(9);
    const bool safe = !plain.empty() && plain.size() <= kLongestPlainUid && plain.front() != '.' &&
                      plain.find_first_not_of(
                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                          "0123456789._-") == std::string_view::npos;
    if (safe) return std::string(plain) + std::string(kExtension);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hashText(uid)));
    return "card-" + std::string(hex) + std::string(kExtension);
}

}  // namespace cardsync
