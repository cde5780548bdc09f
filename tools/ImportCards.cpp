/*
 * Imports cards into a new book or an existing one, from a vCard or CSV file or from other
 * importers through a NextCard callback. importCards checks and sniffs the source, reads it
 * through SourceCards on a thread of its own by way of CardsAhead, and hands each card to
 * CardWriter. CardWriter inserts new cards and updates those whose UID the book already holds. An
 * existing book is written in one transaction. A new book is filled in a temporary file without
 * its UID index; repeated UIDs are merged afterwards, and the file is published only after the
 * commit.
 */
#include "tools/ImportCards.h"

#include <sqlite3.h>

#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "exchange/Csv.h"
#include "exchange/ReadError.h"
#include "exchange/Sniff.h"
#include "exchange/VCardReader.h"
#include "store/AddressTable.h"
#include "store/CardIdentity.h"
#include "store/ExistingBook.h"
#include "store/Schema.h"
#include "tools/BookError.h"
#include "tools/CardsAhead.h"
#include "tools/FileError.h"
#include "tools/MakeAddressBook.h"
#include "tools/Progress.h"
#include "tools/TemporaryFile.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAction = "import";
constexpr const char* kNothingImported =
    "Nothing was imported. Mend the file, or export it again from the program that made it, "
    "then import it again.";

// Quoted column names joined by ", " in kColumnNames order, the order that every bind position and
// read column here relies on.
std::string columnList() {
    std::string list;
    for (const auto name : store::kColumnNames) {
        list += (list.empty() ? "" : ", ") + store::quoted(name);
    }
    return list;
}

// A card counts as empty only when every field is empty, it has no extras and no binary value was
// left out.
bool isEmpty(const exchange::Card& card) {
    for (const std::string& value : card.fields.values)
        if (!value.empty()) return false;
    return card.extras.empty() && card.binaryValuesLeftOut == 0;
}

// Writes the cards into a book inside the caller's transaction, matching
// them to the book's cards by UID.
class CardWriter {
public:
    // The insert and find statements are prepared once for the whole import; update statements are
    // prepared later, one per set of changed columns.
    explicit CardWriter(const sqlite::Connection& connection)
        : connection_(connection),
          insert_(connection, insertSql(true)),
          insertWithoutUid_(connection, insertSql(false)),
          find_(connection, "SELECT rowid, " + columnList() + " FROM " +
                                store::quoted(store::kTableName) + " WHERE " +
                                store::quoted(store::kUidColumn) + " = ?1") {}

    // Merges the card's extras into its fields: what the book stores.
    void write(exchange::Card& card, ImportedCards& counts) {
        // This runs first so that the stored fields include the extras.
        card.mergeExtras();
        const store::AddressRecord& record = card.fields;
        counts.binaryValuesLeftOut += static_cast<std::size_t>(card.binaryValuesLeftOut);
        // A card without a UID cannot be matched, so it is inserted without a value in the UID
        // column and is always counted as added.
        if (card.uid.empty()) {
            insert(insertWithoutUid_, record, card.uid);
            ++counts.added;
            return;
        }
        // Most imported cards are new: try the insert, and update only when
        // the unique index says the book holds the UID already.
        try {
            insert(insert_, record, card.uid);
            ++counts.added;
        } catch (const sqlite::Failure& failure) {
            // Any other failure propagates to the caller's transaction.
            if (failure.code != SQLITE_CONSTRAINT_UNIQUE) throw;
            update(record, card.uid, counts);
        }
    }

private:
    // With three fields and withUid, this gives INSERT INTO t (a, b, c, uid) VALUES (?1, ?2, ?3,
    // ?4); without withUid, the UID column and ?4 are left out.
    static std::string insertSql(bool withUid) {
        std::string sql = "INSERT INTO " + store::quoted(store::kTableName) + " (" + columnList();
        if (withUid) sql += ", " + store::quoted(store::kUidColumn);
        sql += ") VALUES (";
        for (std::size_t i = 1; i <= store::kFieldCount + (withUid ? 1 : 0); ++i) {
            sql += (i > 1 ? ", ?" : "?") + std::to_string(i);
        }
        return sql + ")";
    }

    void insert(sqlite::Statement& statement, const store::AddressRecord& record,
                const std::string& uid) {
        // The texts outlive the statement's run.
        for (std::size_t i = 0; i < store::kFieldCount; ++i) {
            statement.bindUncopied(static_cast<int>(i) + 1, record.values[i]);
        }
        // Without a UID, the statement has no position kFieldCount + 1, so nothing is bound there.
        if (!uid.empty()) statement.bindUncopied(static_cast<int>(store::kFieldCount) + 1, uid);
        statement.execute();
    }

    void update(const store::AddressRecord& record, const std::string& uid, ImportedCards& counts) {
        // The failed insert showed that the UID is in the book, so step() is expected to give its
        // row; column 0 is the rowid.
        find_.bind(1, uid);
        find_.step();
        const std::int64_t rowid = find_.integer(0);
        store::ChangedFields changed;
        for (std::size_t i = 0; i < store::kFieldCount; ++i) {
            // A bit is set for each field whose stored text differs from the incoming value.
            changed[i] = find_.view(static_cast<int>(i) + 1) != record.values[i];
        }
        // find_ is reset before the UPDATE runs and before its next bind.
        find_.reset();
        if (changed.none()) {
            ++counts.unchanged;
            return;
        }
        auto& statement = updateStatement(changed);
        for (std::size_t i = 0; i < store::kFieldCount; ++i) {
            if (changed[i]) statement.bind(static_cast<int>(i) + 1, record.values[i]);
        }
        // The rowid always binds at kFieldCount + 1, and each field keeps its own position. If
        // only field 2 changed, the SQL is SET c2 = ?3 WHERE rowid = ?N, with N = kFieldCount + 1,
        // so the positions match.
        statement.bind(static_cast<int>(store::kFieldCount) + 1, rowid);
        statement.execute();
        ++counts.updated;
    }

    // Writes only the columns that differ, so that triggers on the others
    // stay quiet.
    sqlite::Statement& updateStatement(store::ChangedFields changed) {
        // There is one slot per subset of fields, indexed by the changed bits: fields 0 and 2
        // changed gives index 5. Each statement is built on first use and kept for the rest of the
        // import.
        auto& statement = updates_[changed.to_ulong()];
        if (!statement) {
            std::string sql = "UPDATE " + store::quoted(store::kTableName) + " SET ";
            const char* separator = "";
            for (std::size_t i = 0; i < store::kFieldCount; ++i) {
                if (!changed[i]) continue;
                sql += separator + store::quoted(store::kColumnNames[i]) + " = ?" +
                       std::to_string(i + 1);
                separator = ", ";
            }
            sql += " WHERE rowid = ?" + std::to_string(store::kFieldCount + 1);
            statement = std::make_unique<sqlite::Statement>(connection_, sql);
        }
        return *statement;
    }

    const sqlite::Connection& connection_;
    sqlite::Statement insert_;
    sqlite::Statement insertWithoutUid_;
    sqlite::Statement find_;
    std::array<std::unique_ptr<sqlite::Statement>, (1u << store::kFieldCount)> updates_;
};

// Gives the cards of the source one at a time; throws FileError naming the
// source and the line or card.
class SourceCards {
public:
    // buffer_ is declared before stream_, so it outlives the stream; the buffer is installed
    // before the file is opened.
    SourceCards(const fs::path& file, exchange::SourceKind kind, Progress* progress)
        : file_(file), progress_(progress) {
        stream_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        stream_.open(file, std::ios::binary);
        if (!stream_) {
            throw FileError(kAction, file, "the file cannot be read",
                            "Check that the file exists and that you may read it.");
        }
        // Constructing a reader can throw ReadError, so it is guarded like the reads.
        guarded([&] {
            if (kind == exchange::SourceKind::VCard) {
                vcards_.emplace(stream_);
            } else {
                csv_.emplace(stream_);
            }
        });
    }

    // An empty vCard (BEGIN:VCARD, END:VCARD and nothing of the contact
    // between) is counted, not given.
    bool next(exchange::Card& card) {
        bool more = false;
        guarded([&] {
            while (true) {
                // The card is reset before each read, so nothing from the previous card, or from a
                // skipped empty one, carries over.
                card = exchange::Card{};
                more = vcards_ ? vcards_->next(card) : csv_->next(card);
                // Only vCards are tested for emptiness; a CSV row is returned whatever it holds.
                if (!more || !vcards_ || !isEmpty(card)) return;
                ++emptySkipped_;
            }
        });
        // read_ counts the cards given, not the empty ones skipped.
        if (more && progress_) progress_->advance(++read_);
        // Both the end of input and a failed read make the reader return false; bad() tells them
        // apart, so a disk failure is not taken for the end of the file.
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
    Progress* progress_;
    std::size_t emptySkipped_ = 0;
    std::uint64_t read_ = 0;
    std::array<char, 1 << 16> buffer_{};
    std::ifstream stream_;
    std::optional<exchange::VCardReader> vcards_;
    std::optional<exchange::CsvReader> csv_;
};

// One CardWriter, and so one set of prepared statements, serves every card; the one Card object is
// passed to next each time to be filled.
void importInto(const sqlite::Connection& connection, const NextCard& next, ImportedCards& counts) {
    CardWriter writer(connection);
    exchange::Card card;
    while (next(card)) writer.write(card, counts);
}

// Cards of a new book that share a UID came from a file that held the same
// card more than once. As an existing book would have it, the first is the
// card, in its place, and each later one updates it.
void mergeRepeatedUids(const sqlite::Connection& connection, ImportedCards& counts) {
    // Worked example: UID u at rowids 3, 7 and 9 with values A, B, B. Rows 7 and 9 are deleted and
    // row 3 is set to B. added drops by 2, updated rises by 1 (A to B) and unchanged rises by 1 (B
    // again).
    const std::string table = store::quoted(store::kTableName);
    const std::string uid = store::quoted(store::kUidColumn);
    sqlite::Statement repeated(connection, "SELECT rowid, " + columnList() + ", " + uid + " FROM " +
                                               table + " WHERE " + uid + " IN (SELECT " + uid +
                                               " FROM " + table + " GROUP BY " + uid +
                                               " HAVING count(*) > 1) ORDER BY " + uid + ", rowid");
    struct Merged {
        std::int64_t first;
        store::AddressRecord original;
        store::AddressRecord last;
    };
    std::vector<Merged> merged;
    std::vector<std::int64_t> later;
    std::string current;
    while (repeated.step()) {
        store::AddressRecord values;
        for (std::size_t i = 0; i < store::kFieldCount; ++i) {
            values.values[i] = repeated.text(static_cast<int>(i) + 1);
        }
        const std::string key = repeated.text(static_cast<int>(store::kFieldCount) + 1);
        // Rows come sorted by UID and then rowid, so the first row of each group is the earliest
        // card with that UID.
        if (merged.empty() || key != current) {
            current = key;
            merged.push_back({repeated.integer(0), values, values});
            continue;
        }
        // importInto counted each later copy as added. It counts instead as updated when it
        // differs from the card as it stood, or as unchanged when it does not, as with an existing
        // book.
        --counts.added;
        ++(values == merged.back().last ? counts.unchanged : counts.updated);
        merged.back().last = std::move(values);
        later.push_back(repeated.integer(0));
    }
    repeated.reset();

    // The later copies are deleted before the index is added again, so the index then finds each
    // UID only once.
    sqlite::Statement remove(connection, "DELETE FROM " + table + " WHERE rowid = ?1");
    for (const auto rowid : later) {
        remove.bind(1, rowid);
        remove.execute();
    }
    std::string sql = "UPDATE " + table + " SET ";
    for (std::size_t i = 0; i < store::kFieldCount; ++i) {
        sql += (i > 0 ? ", " : "") + store::quoted(store::kColumnNames[i]) + " = ?" +
               std::to_string(i + 1);
    }
    sqlite::Statement update(connection, sql + " WHERE rowid = ?9");
    for (const auto& card : merged) {
        // A group whose last copy equals its first needs no update.
        if (card.last == card.original) continue;
        for (std::size_t i = 0; i < store::kFieldCount; ++i) {
            update.bind(static_cast<int>(i) + 1, card.last.values[i]);
        }
        update.bind(static_cast<int>(store::kFieldCount) + 1, card.first);
        update.execute();
    }
}

// A new book takes the cards without its UID index, which is made once at
// the end.
void importIntoEmpty(const sqlite::Connection& connection, const NextCard& next,
                     ImportedCards& counts) {
    // With the index dropped, CardWriter's insert never meets a unique constraint, so every card
    // is inserted as new, repeated UIDs included; the repeats are sorted out when the index is
    // added.
    store::dropUidIndex(connection);
    importInto(connection, next, counts);
    try {
        store::addUidIndex(connection);
    } catch (const sqlite::Failure& failure) {
        // A unique failure means the source held some UID more than once; once the copies are
        // merged, adding the index is expected to succeed.
        if (failure.code != SQLITE_CONSTRAINT_UNIQUE) throw;
        mergeRepeatedUids(connection, counts);
        store::addUidIndex(connection);
    }
}

ImportedCards importIntoNewBook(const fs::path& file, const NextCard& next) {
    ImportedCards counts;
    counts.madeBook = true;
    // newBookPath refuses a name that is taken. writeAddressBook, with a generator that gives no
    // card, then makes an empty book in the temporary file for this function to fill.
    counts.book = newBookPath(file);
    TemporaryFile temporary(counts.book);
    writeAddressBook(temporary.path(), counts.book, [](NewCard&) { return false; });
    try {
        // The new file counts only once complete, as when it is made, so it
        // needs no journal on the disk and no syncs. The journal in memory
        // holds next to nothing (the file starts empty) but lets a failed
        // statement be undone.
        sqlite::Connection connection(temporary.path().string(),
                                      sqlite::Connection::Mode::ReadWrite,
                                      std::chrono::milliseconds(0), "");
        sqlite::Statement(connection, "PRAGMA journal_mode = MEMORY").execute();
        sqlite::Statement(connection, "PRAGMA synchronous = OFF").execute();
        sqlite::Transaction::Statements statements(connection);
        // All the inserts, the index work and any merging run in one transaction; the book takes
        // its final name only through publish(), after the commit.
        sqlite::Transaction transaction(statements);
        importIntoEmpty(connection, next, counts);
        transaction.commit();
    } catch (const sqlite::Failure& failure) {
        // Errors name the book's final path, not the temporary file's path.
        throw BookError::fromSqlite(counts.book, failure.code, failure.message);
    }
    temporary.publish();
    return counts;
}

}  // namespace

ImportedCards importCardsInto(const fs::path& file, const NextCard& next) {
    // Use::Write requires a writable book. CardWriter's update path relies on the book's unique
    // UID index raising the constraint error when a UID is already present.
    const store::ExistingBook book(file, store::ExistingBook::Use::Write,
                                   store::StoreError::Operation::Add);
    ImportedCards counts;
    counts.book = book.path();
    try {
        sqlite::Transaction::Statements statements(book.connection());
        sqlite::Transaction transaction(statements);
        importInto(book.connection(), next, counts);
        transaction.commit();
    } catch (const sqlite::Failure& failure) {
        throw book.error(failure);
    }
    return counts;
}

exchange::SourceKind sourceKind(const fs::path& source) {
    std::error_code error;
    const auto status = fs::status(source, error);
    // status() follows symbolic links, so a link to a regular file passes and a dangling link
    // reads as not found.
    if (status.type() == fs::file_type::not_found) {
        throw FileError(kAction, source, "the file does not exist",
                        "Check the file's name and folder.");
    }
    if (!fs::is_regular_file(status)) {
        throw FileError(kAction, source, "this is not a file",
                        "Give a vCard file, a CSV file or an Access address book.");
    }
    // A temporary ifstream only tests that the file opens; it is closed again at once.
    if (!std::ifstream(source, std::ios::binary)) {
        throw FileError(kAction, source, "the file cannot be read",
                        "Ask the file's owner to let you read it, or copy it to a folder of your "
                        "own.");
    }
    // Checks go from the name to the contents: missing, not a regular file, unreadable, then
    // sniffed as empty, UTF-16 or unknown.
    const auto kind = exchange::sniffFile(source);
    if (kind == exchange::SourceKind::Empty) {
        throw FileError(kAction, source, "the file is empty",
                        "Export the contacts again from the program that holds them, then "
                        "import that file.");
    }
    if (kind == exchange::SourceKind::Utf16) {
        throw FileError(kAction, source,
                        "the file is UTF-16 text; vCard and CSV files are read as UTF-8",
                        "Save it again as UTF-8 (for instance with \"iconv -f UTF-16 -t UTF-8\"), "
                        "then import that file.");
    }
    if (kind == exchange::SourceKind::Unknown) {
        throw FileError(kAction, source,
                        "it is neither a vCard file, a CSV file nor an Access address book",
                        "Export the contacts as vCard (.vcf) or CSV from the program that holds "
                        "them, then import that file.");
    }
    return kind;
}

ImportedCards importCards(const fs::path& source, const fs::path& book, Progress* progress) {
    // sourceKind runs before SourceCards opens the file, so a missing or unrecognised source fails
    // with sourceKind's messages.
    SourceCards cards(source, sourceKind(source), progress);
    // The file is read on a thread of its own while the book is written.
    CardsAhead ahead([&cards](exchange::Card& card) { return cards.next(card); });
    // next refers to ahead, which refers to cards; all three are locals, so next must not be used
    // after this call returns.
    const NextCard next = [&ahead](exchange::Card& card) { return ahead.next(card); };
    std::error_code error;
    // symlink_status, so a symbolic link at the book's name, even a dangling one, goes to
    // importCardsInto rather than being replaced by a new book.
    ImportedCards counts = fs::exists(fs::symlink_status(book, error))
                               ? importCardsInto(book, next)
                               : importIntoNewBook(book, next);
    // This is read only after the import has returned, when the reader has been drained.
    counts.emptySkipped = cards.emptySkipped();
    return counts;
}

}  // namespace tools
