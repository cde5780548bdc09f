#include "book/ImportCards.h"

#include <sqlite3.h>

#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "book/BookError.h"
#include "book/CardsAhead.h"
#include "book/FileError.h"
#include "book/MakeAddressBook.h"
#include "book/NewBookFile.h"
#include "book/UnknownSource.h"
#include "exchange/CardDigest.h"
#include "exchange/Csv.h"
#include "exchange/ReadError.h"
#include "exchange/Sniff.h"
#include "exchange/Text.h"
#include "exchange/VCardReader.h"
#include "store/AddressTable.h"
#include "store/CardIdentity.h"
#include "store/ExistingBook.h"
#include "store/ImportDigests.h"
#include "store/NewBook.h"

namespace book {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAction = "import";
constexpr const char* kNothingImported =
    "Nothing was imported. Mend the file, or export it again from the program that made it, "
    "then import it again.";

// The card's name for a message: its Name, or its UID when it has none.
std::string cardInWords(const exchange::Card& card) {
    if (!card.fields[store::Field::Name].empty()) {
        return "the card \"" + card.fields[store::Field::Name] + "\"";
    }
    if (!card.uid.empty()) return "the card with the UID \"" + card.uid + "\"";
    return "a card without a name";
}

// Writes the cards through the book's card path. A card imported before
// (the same digest, its card still in the book) is left as the book has it;
// any other card is matched to the book's cards by UID. A card the book's
// table does not take stops the import, naming the card, and the caller's
// transaction then changes nothing.
class CardWriter {
public:
    CardWriter(const sqlite::Connection& connection, store::AddressTable& cards,
               const std::string& book)
        : cards_(cards), book_(book) {
        try {
            digests_.emplace(connection);
        } catch (const store::LayoutRefused& refused) {
            throw store::StoreError(store::StoreError::Operation::Add,
                                    store::StoreError::Kind::LayoutTaken, book, refused.what());
        }
    }

    // Merges the card's extras into its fields: what the book stores.
    void write(exchange::Card& card, ImportedCards& counts) {
        const std::string digest = exchange::cardDigest(card);
        card.mergeExtras();
        counts.binaryValuesLeftOut += static_cast<std::size_t>(card.binaryValuesLeftOut);
        counts.damagedValues += static_cast<std::size_t>(card.damagedValues);
        if (const auto known = digests_->uidOf(digest); known && cards_.withUid(*known)) {
            ++counts.unchanged;
            return;
        }
        // Most imported cards are new: try the insert, and update only when
        // the book holds the UID already. A card without a UID gets one now
        // (a new book gives UIDs only once complete), so that its digest
        // names it.
        auto written =
            cards_.insert(card.fields, card.uid.empty() ? store::AddressTable::newUid() : card.uid);
        std::string uid = written.card.uid;
        if (written.outcome == store::Written::Outcome::UidTaken) {
            written = update(card, counts);
            uid = card.uid;
        } else if (written.outcome == store::Written::Outcome::Done) {
            ++counts.added;
        }
        if (written.outcome != store::Written::Outcome::Done) refuse(card, written);
        if (!uid.empty()) digests_->remember(digest, uid);
    }

private:
    store::Written update(const exchange::Card& card, ImportedCards& counts) {
        const auto stored = cards_.withUid(card.uid);
        store::ChangedFields changed;
        for (std::size_t i = 0; i < store::kFieldCount; ++i) {
            changed[i] = stored->record.values[i] != card.fields.values[i];
        }
        if (changed.none()) {
            ++counts.unchanged;
            return {};
        }
        auto written = cards_.update(stored->rowid, card.fields, changed);
        if (written.outcome == store::Written::Outcome::Done) ++counts.updated;
        return written;
    }

    [[noreturn]] void refuse(const exchange::Card& card, const store::Written& written) const {
        using Outcome = store::Written::Outcome;
        std::string why;
        switch (written.outcome) {
            case Outcome::Dropped:
                why =
                    "dropped it without an error, by a rule of its own (a trigger, or a column "
                    "that ignores repeated values)";
                break;
            case Outcome::RemovedAnother:
                why =
                    "would have removed another card to take it (a column that replaces the "
                    "card holding the same value, or a trigger)";
                break;
            default:
                why = "refused it (" + written.reason + ")";
                break;
        }
        throw store::StoreError(
            store::StoreError::Operation::Add, store::StoreError::Kind::Refused, book_,
            "the book's table " + why + " for " + cardInWords(card) + ". Nothing was imported");
    }

    store::AddressTable& cards_;
    const std::string& book_;
    std::optional<store::ImportDigests> digests_;
};

bool isEmpty(const exchange::Card& card) {
    for (const std::string& value : card.fields.values)
        if (!value.empty()) return false;
    return card.extras.empty() && card.binaryValuesLeftOut == 0;
}

// Gives the cards of the source one at a time; throws FileError naming the
// source and the line or card.
class SourceCards {
public:
    SourceCards(const fs::path& file, exchange::SourceKind kind, const Progress& progress)
        : file_(file), progress_(progress) {
        stream_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        stream_.open(file, std::ios::binary);
        if (!stream_) {
            throw FileError(kAction, file, "the file cannot be read",
                            "Check that the file exists and that you may read it.");
        }
        // UTF-16 (with its byte-order mark) is read whole and as UTF-8.
        std::istream* in = &stream_;
        std::array<char, 2> start{};
        stream_.read(start.data(), start.size());
        if (exchange::text::hasUtf16ByteOrderMark(std::string_view(start.data(), 2))) {
            std::string bytes(start.data(), 2);
            bytes.append(std::istreambuf_iterator<char>(stream_), {});
            converted_.emplace(exchange::text::fromUtf16(bytes));
            in = &*converted_;
        } else {
            stream_.clear();
            stream_.seekg(0);
        }
        guarded([&] {
            if (kind == exchange::SourceKind::VCard) {
                vcards_.emplace(*in);
            } else {
                csv_.emplace(*in);
            }
        });
    }

    // An empty vCard (BEGIN:VCARD, END:VCARD and nothing of the contact
    // between) is counted, not given.
    bool next(exchange::Card& card) {
        bool more = false;
        guarded([&] {
            while (true) {
                card = exchange::Card{};
                more = vcards_ ? vcards_->next(card) : csv_->next(card);
                if (!more || !vcards_ || !isEmpty(card)) return;
                ++emptySkipped_;
            }
        });
        if (more && progress_) progress_(++read_, 0);
        if (!more && stream_.bad()) {
            throw FileError(kAction, file_, "reading the file failed",
                            "Check the disk that holds the file, then try again.");
        }
        return more;
    }

    std::size_t emptySkipped() const { return emptySkipped_; }

private:
    template <typename Read>
    void guarded(Read read) {
        try {
            read();
        } catch (const exchange::ReadError& error) {
            throw FileError(kAction, file_, error.what(), kNothingImported);
        }
    }

    fs::path file_;
    const Progress& progress_;
    std::size_t emptySkipped_ = 0;
    std::uint64_t read_ = 0;
    std::array<char, 1 << 16> buffer_{};
    std::ifstream stream_;
    std::optional<std::istringstream> converted_;
    std::optional<exchange::VCardReader> vcards_;
    std::optional<exchange::CsvReader> csv_;
};

void importInto(const sqlite::Connection& connection, store::AddressTable& cards,
                const std::string& book, const NextCard& next, ImportedCards& counts) {
    CardWriter writer(connection, cards, book);
    exchange::Card card;
    while (next(card)) writer.write(card, counts);
}

ImportedCards importIntoNewBook(const fs::path& file, const NextCard& next) {
    ImportedCards counts;
    counts.madeBook = true;
    counts.book = newBookPath(file);
    NewBookFile temporary(counts.book);
    try {
        // The new file counts only once complete, as when it is made, so it
        // needs no journal on the disk and no syncs. The journal in memory
        // holds next to nothing (the file starts empty) but lets a failed
        // statement be undone.
        sqlite::Connection connection(temporary.path().string(), sqlite::Connection::Mode::Create,
                                      std::chrono::milliseconds(0), "");
        sqlite::Statement(connection, "PRAGMA journal_mode = MEMORY").execute();
        sqlite::Statement(connection, "PRAGMA synchronous = OFF").execute();
        connection.execute("BEGIN");
        store::NewBook book(connection);
        importInto(connection, book.cards(), counts.book.string(), next, counts);
        book.finish([&](bool changed) {
            --counts.added;
            ++(changed ? counts.updated : counts.unchanged);
        });
        connection.execute("COMMIT");
    } catch (const sqlite::Failure& failure) {
        throw BookError::fromSqlite(counts.book, failure.code, failure.message);
    }
    temporary.publish();
    return counts;
}

}  // namespace

ImportedCards importCardsInto(const fs::path& file, const NextCard& next) {
    store::ExistingBook book(file, store::ExistingBook::Use::Write,
                             store::StoreError::Operation::Add);
    ImportedCards counts;
    counts.book = book.path();
    try {
        // One transaction: the cards' UIDs, when the book lacks them, the
        // cards and the search index are committed together, once the source
        // has been read whole; a source that fails leaves the book as it was.
        sqlite::Transaction transaction(book.transactions());
        book.addCardIdentity();
        importInto(book.connection(), book.cards(), book.path(), next, counts);
        book.bringSearchIndexUpToDate();
        book.keepDeletedCards();
        transaction.commit();
    } catch (const sqlite::Failure& failure) {
        throw book.error(failure);
    }
    return counts;
}

exchange::SourceKind sourceKind(const fs::path& source) {
    std::error_code error;
    const auto status = fs::status(source, error);
    if (status.type() == fs::file_type::not_found) {
        throw FileError(kAction, source, "the file does not exist",
                        "Check the file's name and folder.");
    }
    if (!fs::is_regular_file(status)) {
        throw FileError(kAction, source, "this is not a file",
                        "Give a vCard file, a CSV file or an Access address book.");
    }
    if (!std::ifstream(source, std::ios::binary)) {
        throw FileError(kAction, source, "the file cannot be read",
                        "Ask the file's owner to let you read it, or copy it to a folder of your "
                        "own.");
    }
    std::string firstBytes(exchange::kSniffBytes, '\0');
    std::ifstream in(source, std::ios::binary);
    in.read(firstBytes.data(), static_cast<std::streamsize>(firstBytes.size()));
    firstBytes.resize(static_cast<std::size_t>(in.gcount()));
    auto kind = exchange::sniff(firstBytes);
    if (kind == exchange::SourceKind::Utf16 && exchange::text::hasUtf16ByteOrderMark(firstBytes))
        kind = exchange::sniff(exchange::text::fromUtf16(firstBytes));
    // An empty or UTF-16 file is one that cannot be imported as it is.
    if (kind == exchange::SourceKind::Unknown || kind == exchange::SourceKind::Empty ||
        kind == exchange::SourceKind::Utf16) {
        const UnknownSource unknown = describeUnknownSource(firstBytes);
        throw FileError(kAction, source, unknown.reason, unknown.advice);
    }
    return kind;
}

ImportedCards importCards(const fs::path& source, const fs::path& book, const Progress& progress) {
    SourceCards cards(source, sourceKind(source), progress);
    // The file is read on a thread of its own while the book is written.
    CardsAhead ahead([&cards](exchange::Card& card) { return cards.next(card); });
    const NextCard next = [&ahead](exchange::Card& card) { return ahead.next(card); };
    std::error_code error;
    ImportedCards counts = fs::exists(fs::symlink_status(book, error))
                               ? importCardsInto(book, next)
                               : importIntoNewBook(book, next);
    counts.emptySkipped = cards.emptySkipped();
    return counts;
}

}  // namespace book
