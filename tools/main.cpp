// corvello-db: makes new address books from the command line, empty, with
// sample cards, or with the cards of an Access address book; imports and
// exports vCard and CSV files; answers mail programs' address queries; syncs a
// book with a vdir.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "exchange/Sniff.h"
#include "legacy/LegacyError.h"
#include "store/StoreError.h"
#include "tools/BookError.h"
#include "tools/CommandLine.h"
#include "tools/ExportCards.h"
#include "tools/FileError.h"
#include "tools/ImportAddressBook.h"
#include "tools/ImportCards.h"
#include "tools/MakeAddressBook.h"
#include "tools/Progress.h"
#include "tools/QueryCards.h"
#include "tools/Quoted.h"
#include "tools/SyncCommand.h"

namespace {

// Exit statuses: 1 when a command failed, 2 when the command line was wrong; 0 means success.
constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

// There is one run overload per command type, and main picks it with std::visit, so each
// alternative of the parsed command needs one.
int run(const tools::ShowHelp&) {
    std::cout << tools::usage();
    return 0;
}

int run(const tools::ShowVersion&) {
    // CORVELLO_VERSION must expand to a string literal, which is joined to the text around it.
    std::cout << "corvello-db " CORVELLO_VERSION "\n";
    return 0;
}

// With no command, the usage goes to standard error as a usage error, rather than to standard
// output as it does for --help.
int run(const tools::NoCommand&) {
    std::cerr << tools::usage();
    return kWrongUsage;
}

int run(const tools::UsageError& error) {
    std::cerr << "corvello-db: " << error.message << ".\n"
              << tools::synopsis() << "Run \"corvello-db --help\" for the options.\n";
    return kWrongUsage;
}

int run(const tools::CreateBook& create) {
    try {
        // A total of 0 means unknown; the sample overload of makeAddressBook sets it to the sample
        // count before any card is made.
        tools::Progress progress("Making " + tools::inQuotes(create.file.string()), 0);
        const auto book = tools::makeAddressBook(create.file, create.sampleCount, &progress);
        // Clears any progress line before the message is printed.
        progress.finish();
        // A sampleCount of 0 makes an empty book, reported as such; otherwise the count picks
        // "card" or "cards".
        if (create.sampleCount == 0) {
            std::cout << "Made the empty address book \"" << book.string() << "\".\n";
        } else {
            std::cout << "Made the address book \"" << book.string() << "\" with "
                      << create.sampleCount << " sample card"
                      << (create.sampleCount == 1 ? ".\n" : "s.\n");
        }
        return 0;
    } catch (const tools::BookError& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "corvello-db: Cannot create the address book \"" << create.file.string()
                  << "\": " << error.what() << ".\n";
    }
    return kFailed;
}

void report(const tools::ImportBook& import, const tools::ImportedCards& imported) {
    std::cout << "Imported \"" << import.legacy.string() << "\" into "
              << (imported.madeBook ? "the new" : "the") << " address book \""
              << imported.book.string() << "\": " << imported.added << " added, "
              << imported.updated << " updated, " << imported.unchanged << " unchanged.\n";
    // Each note appears only when its count is above zero.
    if (imported.binaryValuesLeftOut > 0) {
        std::cout << "Left out " << imported.binaryValuesLeftOut
                  << " picture(s), logo(s), sound(s) or key(s): a card has no place for them.\n";
    }
    if (imported.emptySkipped > 0) {
        std::cout << "Left out " << imported.emptySkipped << " empty card"
                  << (imported.emptySkipped == 1 ? "" : "s") << ": nothing stands between "
                  << (imported.emptySkipped == 1 ? "its" : "their") << " BEGIN and END.\n";
    }
}

int run(const tools::ImportBook& import) {
    try {
        std::error_code ignored;
        // Checked first because the Access path branches on it: an existing book is merged into,
        // otherwise a new one is written.
        const bool bookExists =
            std::filesystem::exists(std::filesystem::symlink_status(import.file, ignored));
        // Any source that is not sniffed as Access goes through importCards, whether or not the
        // book exists.
        if (tools::sourceKind(import.legacy) != exchange::SourceKind::Access) {
            tools::Progress progress("Reading " + tools::inQuotes(import.legacy.string()), 0);
            const auto imported = tools::importCards(import.legacy, import.file, &progress);
            progress.finish();
            report(import, imported);
            return 0;
        }
        if (bookExists) {
            // Merging into an existing book shows no progress.
            report(import, tools::importLegacyInto(import.legacy, import.file));
            return 0;
        }
        tools::Progress progress("Writing " + tools::inQuotes(import.file.string()), 0);
        const auto imported = tools::importAddressBook(import.legacy, import.file, &progress);
        progress.finish();
        std::cout << "Imported " << imported.cards << (imported.cards == 1 ? " card" : " cards")
                  << " from \"" << import.legacy.string() << "\" into the new address book \""
                  << imported.book.string() << "\".\n";
        return 0;
    } catch (const tools::BookError& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    } catch (const legacy::LegacyError& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    } catch (const tools::FileError& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    } catch (const store::StoreError& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "corvello-db: Cannot import \"" << import.legacy.string()
                  << "\": " << error.what() << ".\n";
    }
    return kFailed;
}

int run(const tools::ExportBook& command) {
    try {
        tools::Progress progress("Exporting " + tools::inQuotes(command.book.string()), 0);
        // std::cout is passed so the cards can go to standard output when command.out is "-".
        const auto exported =
            tools::exportCards(command.book, command.out, command.format, std::cout, &progress);
        progress.finish();
        // With the cards on standard output, the report goes to standard error.
        std::ostream& report = command.out == "-" ? std::cerr : std::cout;
        report << "Exported " << exported.cards << (exported.cards == 1 ? " card" : " cards")
               << " from \"" << command.book.string() << "\""
               << (command.out == "-" ? "" : " to \"" + command.out.string() + "\"") << ".\n";
        if (exported.derivedUids) {
            report << "The book has no card UIDs and cannot be written, so the UIDs were derived "
                      "from its file name and its cards' row numbers; they stay the same while "
                      "the book stays where it is. Make the book writable and export again to "
                      "give its cards lasting UIDs.\n";
        }
        return 0;
    } catch (const std::exception& error) {
        // Every failure, whatever its type, is printed with its own message only.
        std::cerr << "corvello-db: " << error.what() << '\n';
    }
    return kFailed;
}

int run(const tools::QueryBook& query) {
    try {
        // A query with no matching address returns kFailed, even though the header line was
        // already written.
        return tools::queryCards(query.book, query.text, std::cout) > 0 ? 0 : kFailed;
    } catch (const std::exception& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    }
    return kFailed;
}

int run(const tools::SyncFolder& sync) { return tools::runSync(sync); }

}  // namespace

int main(int argc, char* argv[]) {
    // Unties the C++ streams from C stdio; output must then go through the streams alone to keep
    // its order.
    std::ios::sync_with_stdio(false);
    // argv[0], the program's name, is left out, so parseCommandLine sees only the arguments.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return std::visit([](const auto& command) { return run(command); },
                      tools::parseCommandLine(arguments));
}
