// corvello-db: makes new address books from the command line, empty, with
// sample cards, or with the cards of an Access address book.
#include <exception>
#include <iostream>
#include <string_view>
#include <variant>
#include <vector>

#include "legacy/LegacyError.h"
#include "tools/BookError.h"
#include "tools/CommandLine.h"
#include "tools/ImportAddressBook.h"
#include "tools/MakeAddressBook.h"

namespace {

constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

int run(const tools::ShowHelp&) {
    std::cout << tools::usage();
    return 0;
}

int run(const tools::ShowVersion&) {
    std::cout << "corvello-db " CORVELLO_VERSION "\n";
    return 0;
}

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
        const auto book = tools::makeAddressBook(create.file, create.sampleCount);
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

int run(const tools::ImportBook& import) {
    try {
        const auto imported = tools::importAddressBook(import.legacy, import.file);
        std::cout << "Imported " << imported.cards << (imported.cards == 1 ? " card" : " cards")
                  << " from \"" << import.legacy.string() << "\" into the new address book \""
                  << imported.book.string() << "\".\n";
        return 0;
    } catch (const tools::BookError& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    } catch (const legacy::LegacyError& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "corvello-db: Cannot import \"" << import.legacy.string()
                  << "\": " << error.what() << ".\n";
    }
    return kFailed;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return std::visit([](const auto& command) { return run(command); },
                      tools::parseCommandLine(arguments));
}
