/*
 * Builds hidden names as a dot, the tag, a dash and 12 random characters, and creates new files
 * under them, retrying with a fresh name whenever the name is already taken.
 */
#include "files/HiddenName.h"

#include <fcntl.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <string>
#include <system_error>

namespace files {
namespace {

constexpr std::size_t kRandomLength = 12;
constexpr std::string_view kLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string randomPart() {
    std::array<unsigned char, kRandomLength> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        // getrandom may return fewer bytes than asked or fail with EINTR; the loop keeps the bytes
        // got so far and asks only for the rest.
        const ssize_t read = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (read < 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "getting random bytes");
        }
        if (read > 0) got += static_cast<std::size_t>(read);
    }
    std::string part;
    // 62 letters from 256 values: the slight bias does not matter for a name.
    for (const unsigned char byte : bytes) part += kLetters[byte % kLetters.size()];
    return part;
}

}  // namespace

std::filesystem::path hiddenName(const std::filesystem::path& folder, std::string_view tag) {
    std::string name = ".";
    name += tag;
    name += '-';
    name += randomPart();
    return folder / name;
}

NewFile createHiddenFile(const std::filesystem::path& folder, std::string_view tag) {
    for (;;) {
        NewFile file{hiddenName(folder, tag), -1};
        // O_EXCL makes open fail with EEXIST rather than open a file already under that name, and
        // the loop then tries a new name; the umask trims mode 0666.
        file.descriptor = ::open(file.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.descriptor >= 0) return file;
        if (errno != EEXIST) {
            throw std::system_error(errno, std::generic_category(),
                                    "making a new file in " + folder.string());
        }
    }
}

}  // namespace files
