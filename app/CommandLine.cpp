/*
 * Turns the program's arguments into one Request (help, version, a book to open, or a usage error)
 * without starting Qt, and supplies the help text that goes with it. parseCommandLine walks the
 * arguments once: it collects book names, skips Qt's own options and their values, and only
 * afterwards checks how many books were named and whether they clash with --user-book. userBook()
 * finds the user's book from the environment, and both parseCommandLine and main read it.
 * synopsis() is cut out of usage(), so the help text has one source.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "files/Message.h"
#include "store/AddressRecord.h"

namespace app {
namespace {

// The options that QGuiApplication, QApplication and the platform plugins
// take, as "-name" or "--name"; those of the first list take a value as the
// next argument (or as "-name=value").
constexpr std::array<std::string_view, 16> kQtOptionsWithValue = {"platform",
                                                                  "platformpluginpath",
                                                                  "platformtheme",
                                                                  "plugin",
                                                                  "qwindowgeometry",
                                                                  "geometry",
                                                                  "qwindowtitle",
                                                                  "title",
                                                                  "qwindowicon",
                                                                  "icon",
                                                                  "session",
                                                                  "style",
                                                                  "stylesheet",
                                                                  "display",
                                                                  "name",
                                                                  "qmljsdebugger"};
// These take no value; a flag written with "=value" is refused as an unknown option.
constexpr std::array<std::string_view, 7> kQtFlags = {
    "reverse", "widgetcount", "testability", "nograb", "dograb", "sync", "visual"};

// An exact, case-sensitive match, so "-Style" or "-styles" is not taken as one of Qt's options.
template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

Request parseCommandLine(const std::vector<std::string_view>& arguments) {
    std::vector<std::string_view> books;
    bool userBookAsked = false;
    bool platformGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // After "--", every argument is a book name, even one that starts with "-". A lone "-" is
        // also taken as a book name.
        if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
            if (argument.empty()) return UsageError{"the book's file name is empty"};
            books.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            return ShowHelp{};
        } else if (argument == "--version") {
            return ShowVersion{};
        } else if (argument == "--user-book") {
            userBookAsked = true;
        } else {
            // Either one or two dashes may start the option, and a value after "=" is split off.
            // For "-style=fusion", name becomes "style=fusion" here, equals is 5, and name ends up
            // as "style".
            std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
            const auto equals = name.find('=');
            const bool valueAttached = equals != std::string_view::npos;
            name = name.substr(0, equals);
            // The flag is set from the name alone, so "-platform=offscreen" and "--platform
            // offscreen" both set it.
            platformGiven = platformGiven || name == "platform";
            if (listed(kQtOptionsWithValue, name)) {
                // Without "=value", the next argument is the value, and ++i passes over it. For
                // "-style fusion book.mdb" only "book.mdb" counts as a book. A "-style" with
                // nothing after it makes ++i reach the end, so it is an error.
                if (!valueAttached && ++i == arguments.size()) {
                    return UsageError{"the option " + files::inQuotes(argument) + " needs a value"};
                }
            } else if (!listed(kQtFlags, name) || valueAttached) {
                return UsageError{"unknown option " + files::inQuotes(argument)};
            }
        }
    }
    // Only the first two names are quoted, however many were given.
    if (books.size() > 1) {
        return UsageError{"the program opens one book at a time; both " +
                          files::inQuotes(books[0]) + " and " + files::inQuotes(books[1]) +
                          " are given"};
    }
    if (userBookAsked && !books.empty()) {
        return UsageError{"--user-book opens the user's own book; " + files::inQuotes(books[0]) +
                          " is given as well"};
    }
    if (userBookAsked) {
        // The second field marks the book as the user's own, so that a new book's folder may be
        // made with it.
        if (const auto book = userBook()) return OpenBook{*book, true, platformGiven};
        const char* home = std::getenv("HOME");
        return UsageError{
            "--user-book cannot tell where the user's own book is: HOME is " +
            (home ? files::inQuotes(home) : std::string("not set")) +
            " and XDG_DATA_HOME is not an absolute folder. Set HOME to your home folder, or "
            "name the book instead"};
    }
    // The path is kept as typed, so a relative name is resolved against the current folder when
    // the book is opened.
    if (!books.empty()) return OpenBook{std::filesystem::path(books[0]), false, platformGiven};
    return OpenBook{std::filesystem::path(store::kFileName), false, platformGiven};
}

std::optional<std::filesystem::path> userBook() {
    std::filesystem::path data;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // An empty or relative XDG_DATA_HOME falls back to HOME. For XDG_DATA_HOME="data" and
    // HOME="/home/u", the folder is "/home/u/.local/share". When HOME is empty too, there is no
    // user book.
    if (dataHome && std::filesystem::path(dataHome).is_absolute()) {
        data = dataHome;
    } else if (home && std::filesystem::path(home).is_absolute()) {
        data = std::filesystem::path(home) / ".local" / "share";
    } else {
        return std::nullopt;
    }
    return data / "corvello" / store::kFileName;
}

// The exit statuses listed here match kNoDisplay (1) and kWrongUsage (2) in main.cpp, so a change
// to one must be made in both places.
std::string_view usage() {
    return R"(Usage: corvello [BOOK]
       corvello --user-book
       corvello --help | --version

Shows the cards of an address book, one at a time.

  BOOK           The address book to open, relative to the current folder
                 (by default "Address.mdb" in the current folder).
  --user-book    Open the user's own book, "corvello/Address.mdb" in
                 $XDG_DATA_HOME (by default ~/.local/share), as the desktop
                 menu entry does.
  -h, --help     Show this help.
  --version      Show the version.

When the book does not exist, the program says so and offers to make it
there: new and empty (Create Empty Book, the default for --user-book), or
from a vCard, CSV or Access file (Import Contacts...). Qt's own options, such
as -platform NAME and -style NAME, work as in every Qt program.

Keys: Ctrl+Page Down and Ctrl+Page Up go to the next and the previous card
(Page Down and Page Up too, outside the Address and Other fields); Alt+Home
and Alt+End to the first and the last card. Ctrl+F finds a card by any text
in any field; F3 and Shift+F3 find the next and the previous one.

The window needs a graphical session (DISPLAY or WAYLAND_DISPLAY set); on a
machine without one, run it on a virtual display: xvfb-run -a corvello [BOOK]

Exit status: 0 when the window has closed, or after the help or the version;
1 when there is no graphical session; 2 when the command line is wrong, or
--user-book finds no absolute HOME or XDG_DATA_HOME; 128 + N when signal N
ended the program while a message waited for an answer.
)";
}

std::string_view synopsis() {
    const std::string_view text = usage();
    // The text stops at the first blank line, and the "+ 1" keeps the newline that ends the third
    // usage line. This gives the three "Usage:" lines, each ending in a newline.
    return text.substr(0, text.find("\n\n") + 1);
}

}  // namespace app
