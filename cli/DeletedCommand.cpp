/*
 * Implements "deleted". It checks for exactly one book operand, then calls book::listDeletedCards
 * with a callback that prints each kept card as one tab-separated line. The heading is printed
 * only before the first card, so an empty result prints a single different sentence instead. The
 * exit status is 0 only when at least one card was listed.
 */
#include "cli/DeletedCommand.h"

#include <ctime>
#include <filesystem>
#include <iostream>

#include "book/DeletedCards.h"
#include "book/QueryCards.h"
#include "files/Message.h"

namespace cli {
namespace {

using files::inQuotes;

// "2026-12-13 11:40", in local time.
std::string localTime(std::int64_t seconds) {
    // The count of seconds is converted to time_t and broken down in the local time zone by POSIX
    // localtime_r.
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    localtime_r(&time, &parts);
    char text[32];
    // "YYYY-MM-DD HH:MM" takes 16 characters plus the NUL, which fits in the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

// A first line of text, then "DELETED<TAB>NAME<TAB>EMAIL<TAB>UID" for each
// kept card, the last deleted first.
int run(const Arguments& arguments) {
    Arguments operands;
    for (const std::string_view argument : arguments) {
        // The command takes no options, so every argument starting with "-" is refused.
        if (argument.starts_with("-")) throw UsageError("unknown option " + inQuotes(argument));
        operands.push_back(argument);
    }
    checkCount(operands,
               {1, 1, "deleted needs the address book", "deleted takes one address book;"});
    const std::filesystem::path file(operands[0]);
    try {
        bool first = true;
        const auto listed = book::listDeletedCards(file, [&](const store::KeptCard& card) {
            // The heading waits for the first card, so it never appears above an empty list.
            if (first) {
                std::cout << "Deleted cards kept in " << inQuotes(file.string())
                          << ", the last deleted first:\n";
                first = false;
            }
            std::cout << localTime(card.deleted) << '\t'
                      << book::oneLine(card.record[store::Field::Name]) << '\t'
                      << book::oneLine(card.record[store::Field::Email]) << '\t' << card.uid
                      << '\n';
        });
        // Listing nothing falls through to exit status 1, as the help's exit-status text
        // describes.
        if (listed > 0) return kSucceeded;
        std::cout << "No deleted card is kept in " << inQuotes(file.string())
                  << " that could come back.\n";
    } catch (const std::exception& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    }
    return kFailed;
}

}  // namespace

const Command kDeleted{
    "deleted",
    "deleted BOOK",
    R"(  deleted BOOK   List the cards deleted from BOOK that can be brought back,
                 the last deleted first: a first line of text, then
                 "DELETED<TAB>NAME<TAB>EMAIL<TAB>UID" for each card. A book
                 keeps every card deleted from it, by any program, for 30
                 days, or longer while it is among the last 1,000 deleted.
                 BOOK is only read.
)",
    "",
    run,
};

}  // namespace cli
