/*
 * Turns the program's arguments, starting at the command word, into one Command value. That value
 * is an action with its settings, a request for help or the version, or a UsageError carrying its
 * message. parseCommandLine picks a parser by the first argument and passes it the whole vector,
 * so each parser starts at index 1. Each parser walks the arguments once from left to right and
 * returns at the first help flag or error, so later arguments go unchecked. usage holds the full
 * help text, and synopsis is its first paragraph.
 */
#include "tools/CommandLine.h"

#include <charconv>
#include <optional>

#include "store/AddressRecord.h"
#include "tools/Quoted.h"

namespace tools {
namespace {

UsageError badCount(std::string_view text) {
    return {"--sample takes a whole number of cards from 0 up, not " + inQuotes(text)};
}

// Starts from store::kFileName with no sample cards. A help flag anywhere wins, unless an earlier
// argument has already returned an error.
Command parseCreate(const std::vector<std::string_view>& arguments) {
    CreateBook create{std::filesystem::path(store::kFileName), 0};
    bool fileGiven = false;
    bool countGiven = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") return ShowHelp{};
        // Both "--sample N" and "--sample=N" count as one giving. A second giving in either form
        // is an error even when the two numbers agree.
        if (argument == "--sample" || argument.starts_with("--sample=")) {
            if (countGiven) return UsageError{"--sample is given twice"};
            countGiven = true;
            std::string_view count;
            if (argument != "--sample") {
                // The value is taken after the first '='. "--sample=1" gives "1", and "--sample="
                // gives an empty value, which badCount rejects.
                count = argument.substr(argument.find('=') + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken as the count even when it begins with '-'. "--sample
                // -1" therefore reads "-1" as the count and rejects it, instead of reporting an
                // unknown option.
                count = arguments[++i];
            } else {
                return UsageError{"--sample needs the number of cards, e.g. --sample 100"};
            }
            const auto end = count.data() + count.size();
            // Overflow is checked first, so "99999999999999999999999" gets "is too many cards"
            // rather than the general message.
            const auto [stop, error] = std::from_chars(count.data(), end, create.sampleCount);
            if (error == std::errc::result_out_of_range) {
                return UsageError{"--sample " + std::string(count) + " is too many cards"};
            }
            // A leading '-' is rejected here whatever from_chars made of it. stop != end catches
            // trailing text: for "12x", from_chars reads 12 and stops at 'x'. An empty count also
            // ends up here.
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

// Takes one or two names and no options. The second name, the book, defaults to store::kFileName.
Command parseImport(const std::vector<std::string_view>& arguments) {
    std::vector<std::string_view> files;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") return ShowHelp{};
        if (argument.starts_with("-")) return UsageError{"unknown option " + inQuotes(argument)};
        if (argument.empty()) return UsageError{"a file name is empty"};
        files.push_back(argument);
    }
    if (files.empty()) return UsageError{"import needs the file to read"};
    // Only the third name is reported; any names after it are not mentioned.
    if (files.size() > 2) {
        return UsageError{"import takes the file to read and at most one address book; " +
                          inQuotes(files[2]) + " is one too many"};
    }
    return ImportBook{files[0], files.size() == 2 ? files[1] : store::kFileName};
}

// The value of an option given as "--name VALUE" or "--name=VALUE"; empty
// when `argument` is not that option. Advances `i` past a separate value.
std::optional<std::string_view> optionValue(std::string_view name,
                                            const std::vector<std::string_view>& arguments,
                                            std::size_t& i, std::optional<UsageError>& error) {
    // The "=" form matches only when '=' follows the name directly. "--formatx" is therefore not
    // this option, while "--format=" yields an empty value. When the separate value is missing,
    // nullopt is returned with error set, so callers must check error after getting nullopt.
    const std::string_view argument = arguments[i];
    if (argument.size() > name.size() && argument.starts_with(name) &&
        argument[name.size()] == '=') {
        return argument.substr(name.size() + 1);
    }
    if (argument != name) return std::nullopt;
    if (i + 1 >= arguments.size()) {
        error = UsageError{std::string(name) + " needs a value"};
        return std::nullopt;
    }
    return arguments[++i];
}

// Takes exactly two names, the book and the output, plus at most one --format. Without --format,
// the format comes from the output's name.
Command parseExport(const std::vector<std::string_view>& arguments) {
    std::vector<std::string_view> files;
    std::optional<ExportFormat> format;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") return ShowHelp{};
        std::optional<UsageError> error;
        if (const auto value = optionValue("--format", arguments, i, error)) {
            if (format) return UsageError{"--format is given twice"};
            if (*value == "vcard") {
                format = ExportFormat::VCard4;
            } else if (*value == "vcard3") {
                format = ExportFormat::VCard3;
            } else if (*value == "csv") {
                format = ExportFormat::Csv;
            } else {
                return UsageError{"--format takes vcard, vcard3 or csv, not " + inQuotes(*value)};
            }
            continue;
        }
        if (error) return *error;
        // A lone "-" passes as a file name; usage gives it as standard output for OUT.
        if (argument.starts_with("-") && argument != "-") {
            return UsageError{"unknown option " + inQuotes(argument)};
        }
        if (argument.empty()) return UsageError{"a file name is empty"};
        files.push_back(argument);
    }
    if (files.size() < 2) return UsageError{"export needs the address book and the file to write"};
    if (files.size() > 2) {
        return UsageError{"export takes the address book and one file to write; " +
                          inQuotes(files[2]) + " is one too many"};
    }
    ExportBook command{files[0], files[1]};
    // A format given with --format always wins over the output's name. Otherwise formatOf decides
    // from command.out, and a name it cannot place is a usage error.
    if (!format) format = formatOf(command.out);
    if (!format) {
        return UsageError{"the format cannot be told from the name " + inQuotes(files[1]) +
                          "; end it in .vcf or .csv, or give --format vcard, vcard3 or csv"};
    }
    command.format = *format;
    return command;
}

// The book defaults to store::kFileName. After "--", every argument is text, even "--book" or
// "-h". Before it, a lone "-" is also taken as text.
Command parseQuery(const std::vector<std::string_view>& arguments) {
    QueryBook query{std::filesystem::path(store::kFileName), {}};
    std::vector<std::string_view> texts;
    bool bookGiven = false;
    bool optionsEnd = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!optionsEnd) {
            if (argument == "--") {
                optionsEnd = true;
                continue;
            }
            if (argument == "--help" || argument == "-h") return ShowHelp{};
            std::optional<UsageError> error;
            if (const auto value = optionValue("--book", arguments, i, error)) {
                if (bookGiven) return UsageError{"--book is given twice"};
                // Rejects both "--book=" and "--book" followed by an empty argument.
                if (value->empty()) return UsageError{"the file name after --book is empty"};
                query.book = *value;
                bookGiven = true;
                continue;
            }
            if (error) return *error;
            // The size check lets a lone "-" through as text. The message suggests "--" because
            // that is the only way to search for a text such as "-x".
            if (argument.starts_with("-") && argument.size() > 1) {
                return UsageError{"unknown option " + inQuotes(argument) +
                                  " (put -- before a text that begins with -)"};
            }
        }
        texts.push_back(argument);
    }
    // Exactly one text is allowed. "Ann Lee" typed without quotes arrives as two arguments and is
    // rejected with the hint to quote it.
    if (texts.empty()) return UsageError{"query needs the text to look for"};
    if (texts.size() > 1) {
        return UsageError{
            "query looks for one text; put a text with spaces in quotes, e.g. "
            "\"Ann Lee\""};
    }
    query.text = texts[0];
    return query;
}

// Takes no options and exactly two names, the book and the folder. Zero, one or three names all
// get the same message with an example.
Command parseSync(const std::vector<std::string_view>& arguments) {
    std::vector<std::string_view> names;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") return ShowHelp{};
        if (argument.starts_with("-")) return UsageError{"unknown option " + inQuotes(argument)};
        if (argument.empty()) return UsageError{"a file or folder name is empty"};
        names.push_back(argument);
    }
    if (names.size() != 2) {
        return UsageError{
            "sync needs the address book and the vdir folder, e.g. "
            "corvello-db sync Address.mdb ~/.contacts/default"};
    }
    return SyncFolder{names[0], names[1]};
}

}  // namespace

// The help flags, the word "help" and "--version" are recognised only in the first position. After
// "create", for instance, "--version" is an unknown option.
Command parseCommandLine(const std::vector<std::string_view>& arguments) {
    if (arguments.empty()) return NoCommand{};
    const std::string_view command = arguments.front();
    if (command == "--help" || command == "-h" || command == "help") return ShowHelp{};
    if (command == "--version") return ShowVersion{};
    if (command == "create") return parseCreate(arguments);
    if (command == "import") return parseImport(arguments);
    if (command == "export") return parseExport(arguments);
    if (command == "query") return parseQuery(arguments);
    if (command == "sync") return parseSync(arguments);
    return UsageError{"unknown command " + inQuotes(command)};
}

// The first paragraph, up to the first blank line, is what synopsis returns. The exit statuses
// stated near the end match kFailed and kWrongUsage in the tests.
std::string_view usage() {
    return R"(Usage: corvello-db create [FILE] [--sample N]
       corvello-db import SOURCE [BOOK]
       corvello-db export BOOK OUT [--format vcard|vcard3|csv]
       corvello-db query [--book BOOK] TEXT
       corvello-db sync BOOK FOLDER
       corvello-db --help | --version

Makes address books for Corvello and moves contacts in and out of them.

Commands:
  create [FILE]  Make a new, empty address book FILE (by default "Address.mdb"
                 in the current folder). An existing file is never overwritten,
                 and no partly written book is ever left under FILE's name.
  import SOURCE [BOOK]
                 Bring the cards of SOURCE into the address book BOOK (by
                 default "Address.mdb" in the current folder) and tell how many
                 were added, updated and unchanged. SOURCE's kind is told by its
                 content: a vCard file (2.1, 3.0 or 4.0), a CSV file (the layout
                 of "export", or of Thunderbird or Google Contacts), or an
                 address book in the older Access (Jet) format. A missing BOOK
                 is made as "create" makes it; otherwise the cards go into it,
                 all in one transaction. A vCard whose UID the book holds
                 updates that card. All or nothing: when SOURCE cannot be read
                 whole, the message names the line or card, and nothing
                 changes. SOURCE is only read.
  export BOOK OUT
                 Write every card of BOOK, in book order, to the new file OUT
                 (never over an existing file; written under a temporary name
                 and put in place when complete), or to standard output when OUT
                 is "-". The format follows OUT's name: .vcf vCard 4.0, .csv CSV
                 (UTF-8 with a byte-order mark); standard output gets vCard 4.0.
  query [--book BOOK] TEXT
                 The query command of terminal mail programs: a first line of
                 text, then "EMAIL<TAB>NAME<TAB>PHONE" for each card of BOOK (by
                 default "Address.mdb" in the current folder) whose name or
                 e-mail holds TEXT, ignoring case and accents.
  sync BOOK FOLDER
                 Sync the address book BOOK both ways with FOLDER, a vdir (one
                 vCard file per card) that vdirsyncer keeps in step with a
                 CardDAV server, and tell what changed on each side. Cards
                 added, edited or deleted on either side since the last sync
                 of the same pair are carried over; a field edited on both
                 sides keeps the book's value, and the folder's goes to Other.

Options:
  --sample N     Fill the new address book with N made-up sample cards: names,
                 postal addresses, telephone numbers, e-mail addresses, web
                 sites and notes. The same N always gives the same cards.
  --format F     For export: vcard (vCard 4.0), vcard3 (vCard 3.0, for older
                 programs) or csv.
  --book BOOK    For query: the address book to look in.
  -h, --help     Show this help.
  --version      Show the version.

Every card keeps a UID of its own, which vCards carry: the first export,
import or query that may write to an older book gives its cards their UIDs.

Exit status: 0 when the command did its work (for query: when something
matched), 1 when it could not (for query: also when nothing matched; for sync:
also when a file was skipped), 2 when the command line is wrong.

Examples:
  corvello-db create
  corvello-db create demo/Address.mdb --sample 200
  corvello-db import "Address (Access).mdb"
  corvello-db import contacts.vcf
  corvello-db export Address.mdb contacts.csv
  corvello-db query --book ~/.local/share/corvello/Address.mdb ann
  corvello-db sync Address.mdb ~/.contacts/default
)";
}

std::string_view synopsis() {
    const std::string_view text = usage();
    // The +1 keeps the newline that ends the last usage line. If the text had no blank line, npos
    // + 1 would wrap to 0 and the result would be empty.
    return text.substr(0, text.find("\n\n") + 1);
}

}  // namespace tools
