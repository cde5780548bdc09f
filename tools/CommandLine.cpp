#include "tools/CommandLine.h"

#include <charconv>

#include "store/AddressRecord.h"
#include "tools/Quoted.h"

namespace tools {
namespace {

UsageError badCount(std::string_view text) {
    return {"--sample takes a whole number of cards from 0 up, not " + inQuotes(text)};
}

Command parseCreate(const std::vector<std::string_view>& arguments) {
    CreateBook create{std::filesystem::path(store::kFileName), 0};
    bool fileGiven = false;
    bool countGiven = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") return ShowHelp{};
        if (argument == "--sample" || argument.starts_with("--sample=")) {
            if (countGiven) return UsageError{"--sample is given twice"};
            countGiven = true;
            std::string_view count;
            if (argument != "--sample") {
                count = argument.substr(argument.find('=') + 1);
            } else if (i + 1 < arguments.size()) {
                count = arguments[++i];
            } else {
                return UsageError{"--sample needs the number of cards, e.g. --sample 100"};
            }
            const auto end = count.data() + count.size();
            const auto [stop, error] = std::from_chars(count.data(), end, create.sampleCount);
            if (error == std::errc::result_out_of_range) {
                return UsageError{"--sample " + std::string(count) + " is too many cards"};
            }
            if (count.empty() || count.front() == '-' || error != std::errc() || stop != end) {
                return badCount(count);
            }
        } else if (argument.starts_with("-")) {
            return UsageError{"unknown option " + inQuotes(argument)};
        } else if (fileGiven) {
            return UsageError{"create makes one file at a time; both " +
                              inQuotes(create.file.string()) + " and " + inQuotes(argument) +
                              " are given"};
        } else if (argument.empty()) {
            return UsageError{"the file name is empty"};
        } else {
            create.file = argument;
            fileGiven = true;
        }
    }
    return create;
}

Command parseImport(const std::vector<std::string_view>& arguments) {
    std::vector<std::string_view> files;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") return ShowHelp{};
        if (argument.starts_with("-")) return UsageError{"unknown option " + inQuotes(argument)};
        if (argument.empty()) return UsageError{"a file name is empty"};
        files.push_back(argument);
    }
    if (files.empty()) return UsageError{"import needs the Access address book to read"};
    if (files.size() > 2) {
        return UsageError{"import takes the Access address book and at most one new file; " +
                          inQuotes(files[2]) + " is one too many"};
    }
    return ImportBook{files[0], files.size() == 2 ? files[1] : store::kFileName};
}

}  // namespace

Command parseCommandLine(const std::vector<std::string_view>& arguments) {
    if (arguments.empty()) return NoCommand{};
    const std::string_view command = arguments.front();
    if (command == "--help" || command == "-h" || command == "help") return ShowHelp{};
    if (command == "--version") return ShowVersion{};
    if (command == "create") return parseCreate(arguments);
    if (command == "import") return parseImport(arguments);
    return UsageError{"unknown command " + inQuotes(command)};
}

std::string_view usage() {
    return R"(Usage: corvello-db create [FILE] [--sample N]
       corvello-db import ACCESS-BOOK [FILE]
       corvello-db --help | --version

Makes address books for Corvello.

Commands:
  create [FILE]  Make a new, empty address book FILE (by default "Address.mdb"
                 in the current folder). An existing file is never overwritten,
                 and no partly written book is ever left under FILE's name.
  import ACCESS-BOOK [FILE]
                 Make a new address book FILE (by default "Address.mdb" in the
                 current folder) holding every card of ACCESS-BOOK, an address
                 book in the older Access (Jet) format, and tell how many. The
                 Access book is only read. All or nothing: when any card cannot
                 be read, no new book is made.

Options:
  --sample N     Fill the new address book with N made-up sample cards: names,
                 postal addresses, telephone numbers, e-mail addresses, web
                 sites and notes. The same N always gives the same cards.
  -h, --help     Show this help.
  --version      Show the version.

Exit status: 0 when the book was made, 1 when it could not be made, 2 when the
command line is wrong.

Examples:
  corvello-db create
  corvello-db create demo/Address.mdb --sample 200
  corvello-db import "Address (Access).mdb"
)";
}

std::string_view synopsis() {
    const std::string_view text = usage();
    return text.substr(0, text.find("\n\n") + 1);
}

}  // namespace tools
