/*
 * Implements "create". parseCreate turns the arguments into a file path, by default
 * store::kFileName, and a sample count. run passes these to book::makeAddressBook with a progress
 * callback and reports the path it returns. UsageError escapes run for runCommand to report; any
 * other failure while making the book is printed here and gives exit status 1.
 */
#include "cli/CreateCommand.h"

#include <charconv>
#include <iostream>

#include "book/BookError.h"
#include "book/MakeAddressBook.h"
#include "cli/Progress.h"
#include "files/Message.h"
#include "store/AddressRecord.h"

namespace cli {
namespace {

using files::inQuotes;

// Parses the count strictly: the whole text must be decimal digits that fit in 64 bits.
std::uint64_t sampleCount(std::string_view count) {
    std::uint64_t value = 0;
    const auto end = count.data() + count.size();
    const auto [stop, error] = std::from_chars(count.data(), end, value);
    // Checked first so that a number too large for 64 bits gets its own message instead of the
    // general one.
    if (error == std::errc::result_out_of_range) {
        throw UsageError("--sample " + std::string(count) + " is too many cards");
    }
    // Empty text, a sign, or trailing characters are refused: "12x" parses 12, but it stops at
    // "x", which is not the end.
    if (count.empty() || count.front() == '-' || error != std::errc() || stop != end) {
        throw UsageError("--sample takes a whole number of cards from 0 up, not " +
                         inQuotes(count));
    }
    return value;
}

int run(const Arguments& arguments) {
    const CreateArguments create = parseCreate(arguments);
    try {
        Progress progress("Making " + inQuotes(create.file.string()), 0);
        const auto made =
            book::makeAddressBook(create.file, create.sampleCount, progress.callback());
        progress.finish();
        // The report names the path makeAddressBook returned, not the argument as typed.
        if (create.sampleCount == 0) {
            std::cout << "Made the empty address book " << inQuotes(made.string()) << ".\n";
        } else {
            std::cout << "Made the address book " << inQuotes(made.string()) << " with "
                      << create.sampleCount << " sample card"
                      << (create.sampleCount == 1 ? ".\n" : "s.\n");
        }
        return kSucceeded;
    } catch (const book::BookError& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "corvello-db: Cannot create the address book "
                  << inQuotes(create.file.string()) << ": " << error.what() << ".\n";
    }
    return kFailed;
}

}  // namespace

CreateArguments parseCreate(const Arguments& arguments) {
    CreateArguments create{std::filesystem::path(store::kFileName), 0};
    Arguments files;
    bool countGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--sample" || argument.starts_with("--sample=")) {
            if (countGiven) throw UsageError("--sample is given twice");
            countGiven = true;
            if (argument != "--sample") {
                // The prefix "--sample=" guarantees the first "=" is the one after the option
                // name.
                create.sampleCount = sampleCount(argument.substr(argument.find('=') + 1));
            } else if (i + 1 < arguments.size()) {
                create.sampleCount = sampleCount(arguments[++i]);
            } else {
                throw UsageError("--sample needs the number of cards, e.g. --sample 100");
            }
        } else if (argument.starts_with("-")) {
            throw UsageError("unknown option " + inQuotes(argument));
        } else if (argument.empty()) {
            throw UsageError("the file name is empty");
        } else {
            files.push_back(argument);
        }
    }
    // At most one file: with two files, the second is quoted as one too many.
    checkCount(files, {0, 1, "", "create makes one file at a time;"});
    // With no file given, the default path set above is kept.
    if (!files.empty()) create.file = files.front();
    return create;
}

const Command kCreate{
    "create",
    "create [FILE] [--sample N]",
    R"(  create [FILE]  Make a new, empty address book FILE (by default "Address.mdb"
                 in the current folder). An existing file is never overwritten,
                 and no partly written book is ever left under FILE's name.
)",
    R"(  --sample N     Fill the new address book with N made-up sample cards: names,
                 postal addresses, telephone numbers, e-mail addresses, web
                 sites and notes. The same N always gives the same cards.
)",
    run,
};

}  // namespace cli
