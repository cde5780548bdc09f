/*
 * Exports an existing book's cards as vCard 3, vCard 4 or CSV, either to standard output or to a
 * new file. exportCards opens the book for reading, and CardReader runs one SELECT over the table
 * in rowid order. It hands each card to the writer that writeCards picks for the format. A file
 * export writes to a TemporaryFile and publishes it only after every card is written and the
 * stream has closed without error. A card with no stored UID gets one derived from the book's path
 * and its rowid, and the result reports whether any card did.
 */
#include "tools/ExportCards.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "exchange/Card.h"
#include "exchange/Csv.h"
#include "exchange/VCardWriter.h"
#include "store/AddressRecord.h"
#include "store/CardIdentity.h"
#include "store/ExistingBook.h"
#include "store/Schema.h"
#include "tools/FileError.h"
#include "tools/Progress.h"
#include "tools/Quoted.h"
#include "tools/TemporaryFile.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAction = "export to";

// Folds only the ASCII letters A to Z, so formatOf matches ".VCF" or ".Csv" whatever the locale.
std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The output must be a new file in a folder that exists.
fs::path newOutputPath(const fs::path& out) {
    std::error_code error;
    const fs::path file = fs::absolute(out, error).lexically_normal();
    // symlink_status rather than status, so a symbolic link at the name counts as existing even
    // when it is dangling, and is refused rather than written through.
    const fs::file_status status = fs::symlink_status(file, error);
    if (fs::is_directory(status)) {
        throw FileError(kAction, out, "this is a folder",
                        "Give the name of a new file, such as " +
                            inQuotes((out / "contacts.vcf").string()) + ".");
    }
    if (fs::exists(status)) {
        throw FileError(kAction, out, "a file of that name already exists",
                        "Choose another file name, or move the existing file aside first; "
                        "corvello-db never overwrites a file.");
    }
    if (!fs::is_directory(file.parent_path(), error)) {
        throw FileError(kAction, out,
                        "the folder " + inQuotes(file.parent_path().string()) + " does not exist",
                        "Create the folder first, or give a file in a folder that exists.");
    }
    // This is checked before any card is written, so a folder the user may not write to is refused
    // with this advice.
    if (::access(file.parent_path().c_str(), W_OK) != 0) {
        throw FileError(
            kAction, out,
            "the folder " + inQuotes(file.parent_path().string()) + " cannot be written",
            "Choose a folder you may write to, or ask for permission to write to "
            "this one.");
    }
    // An absolute, lexically normalised path, so "out/./a.vcf" given from /home/x becomes
    // /home/x/out/a.vcf.
    return file;
}

// Streams the book's cards, in rowid order, to a writer.
class CardReader {
public:
    // hasUid_ is declared before rows_, so it is set before rows_ uses it to build the SELECT;
    // members are initialised in declaration order.
    CardReader(const store::ExistingBook& book, Progress* progress)
        : book_(book),
          progress_(progress),
          hasUid_(store::hasUidColumn(book.connection())),
          rows_(book.connection(), selectAll(hasUid_)) {}

    // Calls `write` with each card; returns how many.
    template <typename Write>
    std::size_t forEach(Write write) {
        std::size_t count = 0;
        // One Card serves every row: each field and the uid are overwritten on each step, so
        // nothing carries over from the previous row.
        exchange::Card card;
        try {
            while (rows_.step()) {
                for (std::size_t i = 0; i < store::kFieldCount; ++i) {
                    // Column 0 is the rowid, columns 1 to kFieldCount are the fields in
                    // kColumnNames order, and the next column is the UID or NULL.
                    const auto value = rows_.view(static_cast<int>(i) + 1);
                    card.fields.values[i].assign(value.data(), value.size());
                }
                const auto uid = rows_.view(static_cast<int>(store::kFieldCount) + 1);
                // An empty UID covers both a book without the UID column, where the SELECT gives
                // NULL, and a row that has no UID; derived_ remembers that at least one card
                // needed a derived one.
                if (uid.empty()) {
                    card.uid = store::derivedUid(book_.path(), rows_.integer(0));
                    derived_ = true;
                } else {
                    card.uid.assign(uid.data(), uid.size());
                }
                write(card);
                ++count;
                // Progress gets the running count, which is 1 for the first card.
                if (progress_) progress_->advance(count);
            }
        } catch (const sqlite::Failure& failure) {
            // The statement is reset on failure, just as after the last row, before the failure
            // becomes the book's StoreError.
            rows_.reset();
            throw book_.error(failure);
        }
        rows_.reset();
        return count;
    }

    bool derived() const { return derived_; }

private:
    // With columns A and B and a UID column, this builds SELECT rowid, A, B, uid FROM table ORDER
    // BY rowid, each name passed through store::quoted; without the UID column, a literal NULL
    // keeps the column count the same.
    static std::string selectAll(bool hasUid) {
        std::string sql = "SELECT rowid";
        for (const auto name : store::kColumnNames) sql += ", " + store::quoted(name);
        sql += hasUid ? ", " + store::quoted(store::kUidColumn) : ", NULL";
        return sql + " FROM " + store::quoted(store::kTableName) + " ORDER BY rowid";
    }

    const store::ExistingBook& book_;
    Progress* progress_;
    bool hasUid_;
    sqlite::Statement rows_;
    bool derived_ = false;
};

// CSV gets only the card's fields, so its UID is not written; both vCard versions receive the
// whole card.
std::size_t writeCards(CardReader& reader, ExportFormat format, std::ostream& out) {
    if (format == ExportFormat::Csv) {
        exchange::CsvWriter writer(out);
        return reader.forEach([&](const exchange::Card& card) { writer.write(card.fields); });
    }
    exchange::VCardWriter writer(out, format == ExportFormat::VCard3 ? exchange::VCardVersion::V3
                                                                     : exchange::VCardVersion::V4);
    return reader.forEach([&](const exchange::Card& card) { writer.write(card); });
}

}  // namespace

std::optional<ExportFormat> formatOf(const fs::path& out) {
    // "-" means standard output and is always vCard 4. An extension is compared in lower case:
    // "Book.VCARD" gives vCard 4, and "list.txt" gives no format.
    if (out == "-") return ExportFormat::VCard4;
    const std::string extension = lowered(out.extension().string());
    if (extension == ".vcf" || extension == ".vcard") return ExportFormat::VCard4;
    if (extension == ".csv") return ExportFormat::Csv;
    return std::nullopt;
}

Exported exportCards(const fs::path& book, const fs::path& out, ExportFormat format,
                     std::ostream& standardOutput, Progress* progress) {
    // Use::Read may add UIDs to the book, when it can be written, before any card is read.
    const store::ExistingBook source(book, store::ExistingBook::Use::Read,
                                     store::StoreError::Operation::Read);
    CardReader reader(source, progress);
    Exported exported;
    // Standard output is written directly, with no temporary file. A failure shows only in the
    // stream's state after the flush, so no system error text is given.
    if (out == "-") {
        exported.cards = writeCards(reader, format, standardOutput);
        standardOutput.flush();
        if (!standardOutput) {
            throw FileError(kAction, "standard output", "writing failed",
                            "Check where the output goes (a full disk, a closed pipe).");
        }
    } else {
        const fs::path file = newOutputPath(out);
        // The cards go to temporary.path(), and the name checked above is taken only by publish(),
        // which runs after the stream has closed without error.
        TemporaryFile temporary(file);
        {
            // buffer is declared before stream, so it outlives it; the 64 KiB buffer is installed
            // before the file is opened.
            std::vector<char> buffer(1 << 16);
            std::ofstream stream;
            stream.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            stream.open(temporary.path(), std::ios::binary | std::ios::trunc);
            exported.cards = writeCards(reader, format, stream);
            stream.close();
            // close() flushes the last of the data, so a late failure such as a full disk shows
            // here; errno is taken at once, before strerror runs.
            if (!stream) {
                const int error = errno;
                throw FileError(
                    kAction, out, std::string("writing failed (") + std::strerror(error) + ")",
                    error == ENOSPC ? "Free some space on the disk, then try again."
                                    : "Check the disk that holds the folder, then try again.");
            }
        }
        temporary.publish();
    }
    // True when at least one exported card had a UID derived rather than stored.
    exported.derivedUids = reader.derived();
    return exported;
}

}  // namespace tools
