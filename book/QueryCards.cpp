/*
 * Answers a mail program's address lookup. AddressQuery opens a book for reading. find passes each
 * card that store::findByNameOrEmail matches to forEachAddress, which splits the card's Email
 * field into addresses. Each address becomes one FoundAddress, together with the card's name and
 * phone flattened by oneLine. The FoundAddress views point at strings that live only during the
 * callback, so `each` must copy anything it keeps.
 */
#include "book/QueryCards.h"

#include "store/AddressRecord.h"
#include "store/SearchIndex.h"

namespace book {
namespace {

// The addresses in an Email field: one per line, or several separated by
// commas or semicolons.
template <typename Each>
void forEachAddress(std::string_view field, Each each) {
    std::size_t start = 0;
    // `<=` lets the text after the last separator be read as well. "a@x; b@y" gives "a@x" and
    // "b@y", with the space trimmed by oneLine. Empty pieces, from ",," or "\r\n", are skipped,
    // and an empty field gives nothing.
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

std::string oneLine(std::string_view value) {
    std::string line;
    // Each tab, CR or LF becomes one space; runs of spaces inside the text are kept. "  Ann\tLee
    // \r\n" becomes "Ann Lee".
    for (const char c : value) line += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

AddressQuery::AddressQuery(const std::filesystem::path& file)
    : book_(file, store::ExistingBook::Use::Read, store::StoreError::Operation::Read) {}

std::size_t AddressQuery::find(std::string_view text,
                               const std::function<void(const FoundAddress&)>& each) const {
    std::size_t found = 0;
    try {
        store::findByNameOrEmail(book_.connection(), book_.layout(), text, book_.hasSearchIndex(),
                                 [&](const store::StoredRow& row) {
                                     const auto& card = row.record;
                                     const std::string name = oneLine(card[store::Field::Name]);
                                     std::string phone = oneLine(card[store::Field::Work]);
                                     // When Work is empty on one line, Home is used; if both are
                                     // empty, the phone is empty.
                                     if (phone.empty()) phone = oneLine(card[store::Field::Home]);
                                     forEachAddress(card[store::Field::Email],
                                                    [&](const std::string& address) {
                                                        each({address, name, phone});
                                                        // Counts addresses, not cards: a card with two
                                                        // addresses adds 2.
                                                        ++found;
                                                    });
                                 });
    } catch (const sqlite::Failure& failure) {
        // SQLite failures become the book's StoreError; exceptions thrown by `each` pass through
        // unchanged.
        throw book_.error(failure);
    }
    return found;
}

}  // namespace book
