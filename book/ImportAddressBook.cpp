#include "book/ImportAddressBook.h"

#include "book/FreeSpace.h"
#include "book/MakeAddressBook.h"
#include "legacy/LegacyBook.h"

namespace book {

Imported importAddressBook(const std::filesystem::path& legacy, const std::filesystem::path& file,
                           const Progress& progress) {
    // Refuse a taken name before the reading, which can take a while.
    const std::filesystem::path book = newBookPath(file);
    const auto cards = legacy::readLegacyBook(legacy, legacy::readTimeLimit(legacy));
    std::uint64_t textBytes = 0;
    for (const auto& values : cards) {
        for (const auto& value : values) textBytes += value ? value->size() : 0;
    }
    requireRoom(book, bookSize(cards.size(), textBytes), cards.size());
    std::size_t next = 0;
    makeAddressBook(file, [&](NewCard& card) {
        if (progress) progress(next, cards.size());
        if (next == cards.size()) return false;
        const auto& values = cards[next++];
        for (std::size_t i = 0; i < values.size(); ++i) {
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
        card = exchange::Card{};
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i]) card.fields.values[i] = *values[i];
        }
        return true;
    });
}

}  // namespace book
