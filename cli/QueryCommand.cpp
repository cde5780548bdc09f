/*
 * Runs the "query" command for mail programs. parseQuery takes an optional --book (given at most
 * once, and not empty) and exactly one text; a "--" stops option parsing so that a text starting
 * with "-" can follow. run opens a book::AddressQuery on the book and prints one header line. It
 * then prints one tab-separated line per address through the callback passed to find. Its exit
 * status says whether anything was found.
 */
#include "cli/QueryCommand.h"

#include <iostream>

#include "book/QueryCards.h"
#include "files/Message.h"
#include "store/AddressRecord.h"

namespace cli {
namespace {

using files::inQuotes;

// Answers in the format of mail programs' query commands: a first line of
// free text, then "EMAIL<TAB>NAME<TAB>PHONE" for each address found.
int run(const Arguments& arguments) {
    // Parsed outside the try so that a UsageError reaches the caller instead of becoming a plain
    // error message.
    const QueryArguments command = parseQuery(arguments);
    try {
        const book::AddressQuery query(command.book);
        std::cout << "Cards in " << inQuotes(query.book()) << " whose name or e-mail holds "
                  << inQuotes(book::oneLine(command.text)) << ":\n";
        const auto found = query.find(command.text, [](const book::FoundAddress& address) {
            std::cout << address.email << '\t' << address.name << '\t' << address.phone << '\n';
        });
        // The header line is printed even when nothing matches, but a count of zero still returns
        // kFailed, so a caller can tell that no address was found.
        return found > 0 ? kSucceeded : kFailed;
    } catch (const std::exception& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    }
    return kFailed;
}

}  // namespace

QueryArguments parseQuery(const Arguments& arguments) {
    // The book defaults to store::kFileName and is replaced only by --book.
    QueryArguments query{std::filesystem::path(store::kFileName), {}};
    Arguments texts;
    bool bookGiven = false;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!optionsEnd) {
            if (argument == "--") {
                optionsEnd = true;
                continue;
            }
            if (const auto value = optionValue("--book", arguments, i)) {
                if (bookGiven) throw UsageError("--book is given twice");
                if (value->empty()) throw UsageError("the file name after --book is empty");
                query.book = *value;
                bookGiven = true;
                continue;
            }
            // A lone "-" is longer than nothing but not longer than one character, so it falls
            // through and counts as the text.
            if (argument.starts_with("-") && argument.size() > 1) {
                throw UsageError("unknown option " + inQuotes(argument) +
                                 " (put -- before a text that begins with -)");
            }
        }
        texts.push_back(argument);
    }
    // Exactly one text is allowed. For example, query Ann Lee gives two texts and is refused, with
    // a hint to quote them.
    checkCount(texts, {1, 1, "query needs the text to look for",
                       "query looks for one text, so put a text with spaces in quotes, e.g. "
                       "\"Ann Lee\";"});
    query.text = texts[0];
    return query;
}

const Command kQuery{
    "query",
    "query [--book BOOK] TEXT",
    R"(  query [--book BOOK] TEXT
                 The query command of terminal mail programs: a first line of
                 text, then "EMAIL<TAB>NAME<TAB>PHONE" for each card of BOOK (by
                 default "Address.mdb" in the current folder) whose name or
                 e-mail holds TEXT, ignoring case and accents.
)",
    R"(  --book BOOK    For query: the address book to look in.
)",
    run,
};

}  // namespace cli
