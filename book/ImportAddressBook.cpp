/*
 * Moves the cards of an Access book into this program's store in one of three ways: into a new
 * book, into an empty file the caller made, or into an existing book. Each way reads the whole
 * Access book first, under a time limit. The first two then check that the disk has room, using
 * the summed sizes of the texts. They feed the cards through cardsOf, a callback that gives one
 * card per call. The third way goes through importCardsInto instead.
 */
#include "book/ImportAddressBook.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "book/BookError.h"
#include "book/FreeSpace.h"
#include "book/MakeAddressBook.h"
#include "legacy/LegacyBook.h"

namespace book {

namespace {

// Gives the cards of an Access book that has been read, told to `progress`.
CardSource cardsOf(const std::vector<legacy::LegacyCard>& cards, const Progress& progress,
                   std::size_t& next) {
    // Captures by reference: the cards, progress and next must outlive the callback, as the
    // callers' locals do. Progress is told before the end check, so the last call reports, for
    // example, 3 of 3.
    return [&cards, &progress, &next](NewCard& card) {
        if (progress) progress(next, cards.size());
        if (next == cards.size()) return false;
        const auto& values = cards[next++];
        for (std::size_t i = 0; i < values.size(); ++i) {
            // A value the Access book lacks becomes nullopt, not an empty string.
            card[i] = values[i] ? std::optional<std::string_view>(*values[i]) : std::nullopt;
        }
        return true;
    };
}

void requireRoomFor(const std::filesystem::path& book,
                    const std::vector<legacy::LegacyCard>& cards) {
    std::uint64_t textBytes = 0;
    for (const auto& values : cards) {
        // A missing value adds 0 bytes to the estimate.
        for (const auto& value : values) textBytes += value ? value->size() : 0;
    }
    requireRoom(book, bookSize(cards.size(), textBytes), cards.size());
}

}  // namespace

Imported importAddressBook(const std::filesystem::path& legacy, const std::filesystem::path& file,
                           const Progress& progress) {
    // Refuse a taken name before the reading, which can take a while.
    const std::filesystem::path book = newBookPath(file);
    const auto cards = legacy::readLegacyBook(legacy, legacy::readTimeLimit(legacy));
    requireRoomFor(book, cards);
    std::size_t next = 0;
    makeAddressBook(file, cardsOf(cards, progress, next));
    return {book, cards.size()};
}

std::size_t fillAddressBook(const std::filesystem::path& legacy, const std::filesystem::path& file,
                            const Progress& progress) {
    std::error_code error;
    // Refuses a missing file, a file that is not regular, a file that is not empty, or one whose
    // size cannot be read.
    if (!std::filesystem::is_regular_file(file, error) ||
        std::filesystem::file_size(file, error) != 0 || error) {
        throw BookError(file, "this is not an empty file",
                        "Give an empty file that the calling program made for the book.");
    }
    const auto cards = legacy::readLegacyBook(legacy, legacy::readTimeLimit(legacy));
    requireRoomFor(file, cards);
    std::size_t next = 0;
    writeAddressBook(file, file, cardsOf(cards, progress, next));
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // Reopens the file and syncs it, so the cards are on the disk before the count is returned.
    // errno is saved before close() can change it.
    if (descriptor < 0 || ::fsync(descriptor) != 0) {
        const int failure = errno;
        if (descriptor >= 0) ::close(descriptor);
        throw BookError::fromErrno(file, "writing it to the disk", failure);
    }
    ::close(descriptor);
    return cards.size();
}

ImportedCards importLegacyInto(const std::filesystem::path& legacy,
                               const std::filesystem::path& book, const Progress& progress) {
    const auto cards = legacy::readLegacyBook(legacy, legacy::readTimeLimit(legacy));
    std::size_t next = 0;
    return importCardsInto(book, [&](exchange::Card& card) {
        if (progress) progress(next, cards.size());
        if (next == cards.size()) return false;
        const auto& values = cards[next++];
        // The card is reset so that no UID or extras from the previous card carry over.
        card = exchange::Card{};
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i]) card.fields.values[i] = *values[i];
        }
        return true;
    });
}

}  // namespace book
