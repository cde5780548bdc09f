/*
 * Exports every card of a book, read only, to standard output or to a new file, as vCard or CSV.
 * exportCards opens the book and wraps it in a CardReader. writeCards then picks a CSV or vCard
 * writer and has the reader feed it from one scan of the card table. For a file, newOutputPath
 * checks the name before anything is made, and writeFile writes under a temporary name and
 * publishes it only after the stream has closed without error. The reader notes whether it had to
 * derive any UID, and exportCards reports that with the count.
 */
#include "book/ExportCards.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "book/FileError.h"
#include "exchange/Card.h"
#include "exchange/Csv.h"
#include "exchange/VCardWriter.h"
#include "files/Failure.h"
#include "files/Message.h"
#include "files/ResolvedPath.h"
#include "files/TemporaryFile.h"
#include "store/AddressRecord.h"
#include "store/CardIdentity.h"
#include "store/ExistingBook.h"

namespace book {
namespace {

namespace fs = std::filesystem;

// Completes each FileError message here as "Cannot export to ...".
constexpr const char* kAction = "export to";

// Changes only the ASCII letters A to Z, so ".VCF" becomes ".vcf" and any other byte stays as it
// is.
std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The output must be a new file in a folder that exists.
fs::path newOutputPath(const fs::path& out) {
    std::error_code error;
    const fs::path file = files::resolvedPath(out, error);
    // symlink_status does not follow a link, so a symbolic link at that name, even a dangling one,
    // counts as an existing file and is refused rather than written through.
    const fs::file_status status = fs::symlink_status(file, error);
    if (fs::is_directory(status)) {
        throw FileError(kAction, out, "this is a folder",
                        "Give the name of a new file, such as " +
                            files::inQuotes((out / "contacts.vcf").string()) + ".");
    }
    if (fs::exists(status)) {
        throw FileError(kAction, out, "a file of that name already exists",
                        "Choose another file name, or move the existing file aside first; "
                        "corvello-db never overwrites a file.");
    }
    // The folder is taken from the resolved path, so a relative name such as "out.vcf" is checked
    // against the folder it resolves into.
    if (!fs::is_directory(file.parent_path(), error)) {
        throw FileError(
            kAction, out,
            "the folder " + files::inQuotes(file.parent_path().string()) + " does not exist",
            "Create the folder first, or give a file in a folder that exists.");
    }
    // Asks whether this process may create a file in the folder, so the refusal names the folder
    // before a temporary file is tried.
    if (::access(file.parent_path().c_str(), W_OK) != 0) {
        throw FileError(
            kAction, out,
            "the folder " + files::inQuotes(file.parent_path().string()) + " cannot be written",
            "Choose a folder you may write to, or ask for permission to write to "
            "this one.");
    }
    return file;
}

// Streams the book's cards, in book order, to a writer.
class CardReader {
public:
    // Whether the book's UID column is unique is read once here, not for each card.
    CardReader(store::ExistingBook& book, const Progress& progress)
        : book_(book), progress_(progress), uniqueUids_(book.layout().uidUnique) {}

    // Calls `write` with each card; returns how many.
    template <typename Write>
    std::size_t forEach(Write write) {
        std::size_t count = 0;
        // One card is reused for every row, so its strings keep their capacity from card to card.
        exchange::Card card;
        try {
            book_.cards().scan([&](const store::CardView& row) {
                for (std::size_t i = 0; i < store::kFieldCount; ++i) {
                    card.fields.values[i].assign(row.values[i].data(), row.values[i].size());
                }
                // A UID that may name more than one card is no identity.
                if (row.uid.empty() || !uniqueUids_) {
                    card.uid = store::derivedUid(book_.path(), row.rowid);
                    derived_ = true;
                } else {
                    card.uid.assign(row.uid.data(), row.uid.size());
                }
                write(card);
                ++count;
                // The total is not known during the scan, so 0 is passed as the total.
                if (progress_) progress_(count, 0);
            });
        } catch (const sqlite::Failure& failure) {
            // A database failure during the scan is rethrown as the book's own error, which names
            // the book.
            throw book_.error(failure);
        }
        return count;
    }

    bool derived() const { return derived_; }

private:
    store::ExistingBook& book_;
    const Progress& progress_;
    bool uniqueUids_;
    // Becomes true with the first derived UID and never goes back to false.
    bool derived_ = false;
};

std::size_t writeCards(CardReader& reader, ExportFormat format, std::ostream& out) {
    if (format == ExportFormat::Csv) {
        // The CSV writer is given only the fields, so UIDs appear only in vCard output.
        exchange::CsvWriter writer(out);
        return reader.forEach([&](const exchange::Card& card) { writer.write(card.fields); });
    }
    // VCard3 selects version 3.0; every other format that reaches this point selects 4.0.
    exchange::VCardWriter writer(out, format == ExportFormat::VCard3 ? exchange::VCardVersion::V3
                                                                     : exchange::VCardVersion::V4);
    return reader.forEach([&](const exchange::Card& card) { writer.write(card); });
}

// Writes the cards into the new file `out` under a temporary name, which
// becomes `out` once complete.
std::size_t writeFile(CardReader& reader, ExportFormat format, const fs::path& out) {
    // The name is checked before the temporary file exists, so a refused name leaves nothing
    // behind.
    const fs::path file = newOutputPath(out);
    try {
        files::TemporaryFile temporary(file);
        std::size_t cards = 0;
        {
            // The buffer is declared before the stream, so it is destroyed after it. pubsetbuf is
            // called before open so that the stream uses it.
            std::vector<char> buffer(1 << 16);
            std::ofstream stream;
            stream.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            stream.open(temporary.path(), std::ios::binary | std::ios::trunc);
            cards = writeCards(reader, format, stream);
            // close() flushes the buffer, so a write that fails only when the buffer is flushed
            // still leaves the stream in a failed state for the check below.
            stream.close();
            if (!stream) {
                const int error = errno;
                throw FileError(kAction, out,
                                std::string("writing failed (") + std::strerror(error) + ")",
                                files::adviceFor(error));
            }
        }
        temporary.publish();
        return cards;
    } catch (const files::Failure& failure) {
        // file_exists here means that another file took the name after newOutputPath had checked
        // it.
        if (failure.code() == std::errc::file_exists) {
            throw FileError(kAction, out, "a file of that name appeared while it was being written",
                            "Choose another file name, or move the other file aside first.");
        }
        throw FileError(kAction, out,
                        failure.doing() + " failed (" + failure.code().message() + ")",
                        files::adviceFor(failure.code().value()));
    }
}

}  // namespace

std::optional<ExportFormat> formatOf(const fs::path& out) {
    // "-" is matched before the extension is looked at, so standard output always gets vCard 4.0.
    if (out == "-") return ExportFormat::VCard4;
    const std::string extension = lowered(out.extension().string());
    if (extension == ".vcf" || extension == ".vcard") return ExportFormat::VCard4;
    if (extension == ".csv") return ExportFormat::Csv;
    return std::nullopt;
}

Exported exportCards(const fs::path& book, const fs::path& out, ExportFormat format,
                     std::ostream& standardOutput, const Progress& progress) {
    store::ExistingBook source(book, store::ExistingBook::Use::Read,
                               store::StoreError::Operation::Read);
    CardReader reader(source, progress);
    Exported exported;
    if (out == "-") {
        exported.cards = writeCards(reader, format, standardOutput);
        standardOutput.flush();
        // The flush is checked here because a closed pipe or a full disk shows up only as the
        // stream's failed state.
        if (!standardOutput) {
            throw FileError(kAction, "standard output", "writing failed",
                            "Check where the output goes (a full disk, a closed pipe).");
        }
    } else {
        exported.cards = writeFile(reader, format, out);
    }
    // The flag is read after the writing, since it is set during the scan.
    exported.derivedUids = reader.derived();
    return exported;
}

}  // namespace book
