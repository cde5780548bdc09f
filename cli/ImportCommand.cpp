/*
 * Runs the "import" command: it parses SOURCE, an optional BOOK and --into-empty, then sends the
 * work down one of four paths. The path depends on book::sourceKind and on whether BOOK already
 * exists. With --into-empty, an Access source fills the given empty file. A vCard or CSV source
 * goes through importCards. An Access source goes into an existing book through importLegacyInto,
 * or becomes a new book through importAddressBook. Each path runs under a Progress line that is
 * finished before any summary is printed, so the summary starts on a cleared line.
 */
#include "cli/ImportCommand.h"

#include <iostream>
#include <system_error>

#include "book/BookError.h"
#include "book/FileError.h"
#include "book/ImportAddressBook.h"
#include "book/ImportCards.h"
#include "cli/Progress.h"
#include "files/Message.h"
#include "legacy/LegacyError.h"
#include "store/AddressRecord.h"
#include "store/StoreError.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using files::inQuotes;

// Prints the summary of a vCard/CSV or legacy-into-existing import. The three extra lines appear
// only when their counts are above zero. For example, emptySkipped 1 gives "Left out 1 empty card:
// nothing stands between its BEGIN and END.", and 3 gives "cards" and "their".
void report(const ImportArguments& import, const book::ImportedCards& imported) {
    std::cout << "Imported " << inQuotes(import.source.string()) << " into "
              << (imported.madeBook ? "the new" : "the") << " address book "
              << inQuotes(imported.book.string()) << ": " << imported.added << " added, "
              << imported.updated << " updated, " << imported.unchanged << " unchanged"
              << (imported.unchanged > 0 ? " (imported before, or the same as the book's card; "
                                           "the book's cards are kept as they are)"
                                         : "")
              << ".\n";
    if (imported.binaryValuesLeftOut > 0) {
        std::cout << "Left out " << imported.binaryValuesLeftOut
                  << " picture(s), logo(s), sound(s) or key(s): a card has no place for them.\n";
    }
    if (imported.damagedValues > 0) {
        std::cout << imported.damagedValues
                  << " value(s) held bytes that are not text in the character set they declare; "
                     "each such byte was read as \xEF\xBF\xBD. Check those cards, or export "
                     "the file again as UTF-8.\n";
    }
    if (imported.emptySkipped > 0) {
        std::cout << "Left out " << imported.emptySkipped << " empty card"
                  << (imported.emptySkipped == 1 ? "" : "s") << ": nothing stands between "
                  << (imported.emptySkipped == 1 ? "its" : "their") << " BEGIN and END.\n";
    }
}

int import(const ImportArguments& import) {
    if (import.intoEmpty) {
        // --into-empty is accepted only for an Access source, and this check runs before any
        // Progress or writing starts in this function.
        if (book::sourceKind(import.source) != exchange::SourceKind::Access) {
            throw UsageError("--into-empty takes an Access address book, not " +
                             inQuotes(import.source.string()));
        }
        Progress progress("Writing " + inQuotes(import.book.string()), 0);
        const auto cards = book::fillAddressBook(import.source, import.book, progress.callback());
        progress.finish();
        std::cout << "Imported " << cards << (cards == 1 ? " card" : " cards") << " from "
                  << inQuotes(import.source.string()) << " into " << inQuotes(import.book.string())
                  << ".\n";
        return kSucceeded;
    }
    // symlink_status with an error_code never throws here. A failed status check yields a status
    // that exists() reads as missing, and a symlink at BOOK counts as existing even when its
    // target does not.
    std::error_code ignored;
    const bool bookExists = fs::exists(fs::symlink_status(import.book, ignored));
    // A vCard or CSV source goes to importCards, which is handed BOOK whether or not it exists.
    // Whether it made the book comes back in imported.madeBook, which report() uses.
    if (book::sourceKind(import.source) != exchange::SourceKind::Access) {
        Progress progress("Reading " + inQuotes(import.source.string()), 0);
        const auto imported = book::importCards(import.source, import.book, progress.callback());
        progress.finish();
        report(import, imported);
        return kSucceeded;
    }
    // An Access source and a BOOK that already exists: the legacy cards are merged into it, with
    // the same summary as a vCard or CSV import.
    if (bookExists) {
        Progress progress("Writing " + inQuotes(import.book.string()), 0);
        const auto imported =
            book::importLegacyInto(import.source, import.book, progress.callback());
        progress.finish();
        report(import, imported);
        return kSucceeded;
    }
    // An Access source and no BOOK: a new book is made. Its result has only a card count and the
    // book's path, so it gets its own one-line message instead of report().
    Progress progress("Writing " + inQuotes(import.book.string()), 0);
    const auto imported = book::importAddressBook(import.source, import.book, progress.callback());
    progress.finish();
    std::cout << "Imported " << imported.cards << (imported.cards == 1 ? " card" : " cards")
              << " from " << inQuotes(import.source.string()) << " into the new address book "
              << inQuotes(imported.book.string()) << ".\n";
    return kSucceeded;
}

// parseImport runs outside the try, so its UsageError reaches the caller. Inside, UsageError is
// rethrown first (for example, --into-empty with a vCard source) so that the std::exception catch
// below cannot swallow it. Errors of the book, legacy, file and store layers print their own
// message. Any other std::exception is prefixed with "Cannot import" and SOURCE. Every caught
// error ends in kFailed.
int run(const Arguments& arguments) {
    const ImportArguments import = parseImport(arguments);
    try {
        return cli::import(import);
    } catch (const UsageError&) {
        throw;
    } catch (const book::BookError& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    } catch (const legacy::LegacyError& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    } catch (const book::FileError& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    } catch (const store::StoreError& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "corvello-db: Cannot import " << inQuotes(import.source.string()) << ": "
                  << error.what() << ".\n";
    }
    return kFailed;
}

}  // namespace

// Options may stand anywhere among the file names, and there is no "--" to end them, so any
// argument starting with "-" must be --into-empty. For example, "import a.vcf" gives source a.vcf,
// book store::kFileName and intoEmpty false. "import a.mdb --into-empty" throws, because
// --into-empty needs BOOK.
ImportArguments parseImport(const Arguments& arguments) {
    Arguments files;
    bool intoEmpty = false;
    for (const std::string_view argument : arguments) {
        if (argument == "--into-empty") {
            intoEmpty = true;
            continue;
        }
        if (argument.starts_with("-")) throw UsageError("unknown option " + inQuotes(argument));
        if (argument.empty()) throw UsageError("a file name is empty");
        files.push_back(argument);
    }
    checkCount(files, {1, 2, "import needs the file to read",
                       "import takes the file to read and at most one address book;"});
    if (intoEmpty && files.size() != 2) throw UsageError("--into-empty needs the empty file BOOK");
    return {files[0], files.size() == 2 ? fs::path(files[1]) : fs::path(store::kFileName),
            intoEmpty};
}

// The command's table entry: its name, its synopsis, the help text, the help for its option, and
// the function that runs it.
const Command kImport{
    "import",
    "import SOURCE [BOOK] [--into-empty]",
    R"(  import SOURCE [BOOK]
                 Bring the cards of SOURCE into the address book BOOK (by
                 default "Address.mdb" in the current folder) and tell how many
                 were added, updated and unchanged. SOURCE's kind is told by its
                 content: a vCard file (2.1, 3.0 or 4.0), a CSV file (the layout
                 of "export", or of Thunderbird or Google Contacts), or an
                 address book in the older Access (Jet) format. A missing BOOK
                 is made as "create" makes it; otherwise the cards go into it,
                 all in one transaction. A vCard whose UID the book holds
                 updates that card. All or nothing: when SOURCE cannot be read
                 whole, the message names the line or card, and nothing
                 changes. SOURCE is only read.
)",
    R"(  --into-empty   For import of an Access book: BOOK is an empty file that the
                 calling program made; the new book is written into it, and
                 that program gives it its name or removes it.
)",
    run,
};

}  // namespace cli
