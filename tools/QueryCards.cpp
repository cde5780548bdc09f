/*
 * Answers an address query against an existing book. ExistingBook opens it for reading,
 * findByNameOrEmail yields each matching row, and every address in the row's Email field becomes
 * one tab-separated line with the card's name and phone. Values pass through oneLine, so no tab or
 * line break can split the output's columns.
 */
#include "tools/QueryCards.h"

#include <string>

#include "store/AddressRecord.h"
#include "store/ExistingBook.h"
#include "store/SearchIndex.h"

namespace tools {
namespace {

// One line of the answer's columns: tabs and line breaks become spaces, and
// spaces at either end go.
std::string oneLine(std::string_view value) {
    std::string line;
    for (const char c : value) line += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // For example, "  a\tb \n" becomes "  a b  " and then "a b". An all-space value gives an empty
    // string.
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// The addresses in an Email field: one per line, or several separated by
// commas or semicolons.
template <typename Each>
void forEachAddress(std::string_view field, Each each) {
    std::size_t start = 0;
    // The <= lets the piece after the last separator be read. "a@x, ;b@y" yields "a@x" and "b@y",
    // and the empty piece between the separators is skipped.
    while (start <= field.size()) {
        const auto end = field.find_first_of(",;\r\n", start);
        const auto part =
            oneLine(field.substr(start, end == std::string_view::npos ? field.npos : end - start));
        if (!part.empty()) each(part);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

}  // namespace

std::size_t queryCards(const std::filesystem::path& file, std::string_view text,
                       std::ostream& out) {
    const store::ExistingBook book(file, store::ExistingBook::Use::Read,
                                   store::StoreError::Operation::Read);
    out << "Cards in \"" << book.path() << "\" whose name or e-mail holds \"" << oneLine(text)
        << "\":\n";
    std::size_t lines = 0;
    try {
        store::findByNameOrEmail(
            book.connection(), book.layout(), text, book.hasSearchIndex(),
            [&](const store::StoredRow& row) {
                const auto& card = row.record;
                const std::string name = oneLine(card[store::Field::Name]);
                std::string phone = oneLine(card[store::Field::Work]);
                // The work number is preferred; the home number fills in only when it is empty.
                if (phone.empty()) phone = oneLine(card[store::Field::Home]);
                forEachAddress(card[store::Field::Email], [&](const std::string& address) {
                    out << address << '\t' << name << '\t' << phone << '\n';
                    ++lines;
                });
            });
    } catch (const sqlite::Failure& failure) {
        // SQLite failures are rethrown as the book's own error, naming its file.
        throw book.error(failure);
    }
    return lines;
}

}  // namespace tools
