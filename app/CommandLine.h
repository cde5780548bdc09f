#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app {

// What the program was asked to do.
struct ShowHelp {};
struct ShowVersion {};
struct OpenBook {
    std::filesystem::path file;
    // The user's own book: its folder is made along with it when the user
    // asks for a new, empty book.
    bool userBook = false;
    // Qt's -platform option was given: the window needs no display of the
    // session then.
    bool platformGiven = false;
};
struct UsageError {
    std::string message;
};
using Request = std::variant<ShowHelp, ShowVersion, OpenBook, UsageError>;

// Reads the arguments that follow the program's name, before Qt has seen
// them, so that help, version and a wrong command line need no display.
// Qt's own options (-platform NAME, -style NAME, ...) and their values are
// passed over; Qt takes them when the application starts.
Request parseCommandLine(const std::vector<std::string_view>& arguments);

// The user's own book: "corvello/Address.mdb" in $XDG_DATA_HOME, or in
// ~/.local/share when that is unset or not an absolute path; none when HOME
// is not an absolute path either (unset or empty), as a book relative to the
// current folder would not be the user's own.
std::optional<std::filesystem::path> userBook();

// The help text, with the usage lines and every option.
std::string_view usage();
// The usage lines alone.
std::string_view synopsis();

}  // namespace app
