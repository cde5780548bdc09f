/*
 * Brings the cards of an Access book either into a new book or into an existing one. Both paths
 * read every legacy card into memory first, within a time limit chosen for that file. They then
 * feed the cards one at a time to a callback that returns false once none remain.
 */
#include "tools/ImportAddressBook.h"

#include "legacy/LegacyBook.h"
#include "tools/MakeAddressBook.h"

namespace tools {

Imported importAddressBook(const std::filesystem::path& legacy, const std::filesystem::path& file) {
    // Refuse a taken name before the reading, which can take a while.
    newBookPath(file);
    const auto cards = legacy::readLegacyBook(legacy, legacy::readTimeLimit(legacy));
    std::size_t next = 0;
    const auto book = makeAddressBook(file, [&](NewCard& card) {
        if (next == cards.size()) return false;
        const auto& values = cards[next++];
        for (std::size_t i = 0; i < values.size(); ++i) {
            // A missing value leaves the new card's field as nullopt, not as an empty string; the
            // view points into cards, which lives until makeAddressBook returns.
            card[i] = values[i] ? std::optional<std::string_view>(*values[i]) : std::nullopt;
        }
        return true;
    });
    return {book, cards.size()};
}

ImportedCards importLegacyInto(const std::filesystem::path& legacy,
                               const std::filesystem::path& book) {
    const auto cards = legacy::readLegacyBook(legacy, legacy::readTimeLimit(legacy));
    std::size_t next = 0;
    return importCardsInto(book, [&](exchange::Card& card) {
        if (next == cards.size()) return false;
        const auto& values = cards[next++];
        // The card is reset first because a missing value leaves its field untouched; this also
        // clears any UID and extras left from the previous card.
        card = exchange::Card{};
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i]) card.fields.values[i] = *values[i];
        }
        return true;
    });
}

}  // namespace tools
