/*
 * Implements "duplicates". It checks for exactly one book operand, then book::findDuplicates calls
 * back once for each group of cards. Each group is printed as a numbered block that gives every
 * card's UID and its non-empty fields through printField. The exit status is 0 only when at least
 * one group was printed.
 */
#include "cli/DuplicatesCommand.h"

#include <filesystem>
#include <iostream>

#include "book/Duplicates.h"
#include "files/Message.h"

namespace cli {
namespace {

using files::inQuotes;

// A field's value under its name, each of its lines on a line of its own.
void printField(std::string_view name, std::string_view value) {
    std::cout << "    " << name << ":";
    std::size_t start = 0;
    const char* indent = " ";
    // Using <= means a trailing newline still yields one more, empty line: "a\n" prints "a", then
    // an empty indented line; "a\r\nb" prints "a" with its CR removed, then "b".
    while (start <= value.size()) {
        auto end = value.find('\n', start);
        if (end == std::string_view::npos) end = value.size();
        auto line = value.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        std::cout << indent << line << '\n';
        // The first line follows the field name after one space; later lines are indented further,
        // under the value.
        indent = "      ";
        start = end + 1;
    }
}

int run(const Arguments& arguments) {
    Arguments operands;
    for (const std::string_view argument : arguments) {
        if (argument.starts_with("-")) throw UsageError("unknown option " + inQuotes(argument));
        operands.push_back(argument);
    }
    checkCount(operands,
               {1, 1, "duplicates needs the address book", "duplicates takes one address book;"});
    const std::filesystem::path file(operands[0]);
    try {
        std::size_t number = 0;
        const auto groups =
            book::findDuplicates(file, [&](const std::vector<store::StoredRow>& cards) {
                ++number;
                // A blank line separates the groups, but none comes before the first.
                std::cout << (number == 1 ? "" : "\n") << "Group " << number << ":\n";
                for (const auto& card : cards) {
                    std::cout << "  " << card.uid << '\n';
                    // Index i picks both the column name and the value, so kColumnNames and values
                    // must share one order.
                    for (std::size_t i = 0; i < store::kFieldCount; ++i) {
                        if (!card.record.values[i].empty()) {
                            printField(store::kColumnNames[i], card.record.values[i]);
                        }
                    }
                }
            });
        if (groups > 0) return kSucceeded;
        std::cout << "No cards in " << inQuotes(file.string()) << " look like the same person.\n";
    } catch (const std::exception& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    }
    return kFailed;
}

}  // namespace

const Command kDuplicates{
    "duplicates",
    "duplicates BOOK",
    R"(  duplicates BOOK
                 List groups of cards of BOOK that are likely the same person:
                 the same name (ignoring case, accents and the order of its
                 words), the same e-mail address, or the same telephone number
                 (its digits without the country code and the trunk prefix:
                 "+44 20 7946 0000" is "020 7946 0000"). Each group shows every card's UID and its filled
                 fields. A value shared by more than 10 cards groups nothing.
                 BOOK is only read.
)",
    "",
    run,
};

}  // namespace cli
