#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace reliability {

// What the program must make of a file standing as the book.
enum class Verdict {
    // Opening fails with a message that says why.
    Refused,
    // Opening, or reading some card, fails with a message that says why.
    Damaged,
    // Every card can be read.
    Usable,
};

struct BadInput {
    std::string name;
    // Puts the input in place as `book`, in a folder of its own.
    std::function<void(const std::filesystem::path& book)> make;
    Verdict verdict;
    // For Refused and Damaged: a word of the message, in any case.
    std::string reason;
    // For Usable: the number of cards.
    int cards = 0;
    // Permission bits keep the owner out: open it as another user.
    bool asOtherUser = false;
};

// Missing, empty, random, text, truncated and damaged files, a folder, a
// dangling link, an unreadable file, tables that do not fit, and tables that
// fit but hold values that are not plain short text.
const std::vector<BadInput>& badInputs();

// While it lives, a process that runs as root acts as the user "nobody", so
// that permission bits hold for it; otherwise it does nothing.
class AsOtherUser {
public:
    AsOtherUser();
    ~AsOtherUser();
    AsOtherUser(const AsOtherUser&) = delete;
    AsOtherUser& operator=(const AsOtherUser&) = delete;

private:
    bool switched_ = false;
};

// A value as SQLite stores it, its type and its bytes: "blob:00FF10".
std::string storedValue(const std::filesystem::path& book, std::string_view column, int rowid);

}  // namespace reliability
