/*
 * Runs the "restore" command. parseRestore takes the book as the first operand and either UIDs or
 * --all, never both and never neither. --all leaves the UID list empty. run passes both to
 * book::restoreDeletedCards, prints a line on standard error for each card it could not bring
 * back, then the count restored. If any were missed, it adds a hint to run "deleted" and returns
 * kFailed even though the other cards came back.
 */
#include "cli/RestoreCommand.h"

#include <iostream>

#include "book/DeletedCards.h"
#include "files/Message.h"

namespace cli {
namespace {

using files::inQuotes;

int run(const Arguments& arguments) {
    const RestoreArguments command = parseRestore(arguments);
    try {
        const auto restored = book::restoreDeletedCards(command.book, command.uids);
        // Missed cards go to standard error before the count goes to standard output, each with
        // the reason the restore gave.
        for (const auto& missed : restored.missed) {
            std::cerr << "corvello-db: Cannot bring back the card " << inQuotes(missed.uid)
                      << " to " << inQuotes(restored.book) << ": " << missed.reason << ".\n";
        }
        std::cout << "Brought back " << restored.restored
                  << (restored.restored == 1 ? " card" : " cards") << " to "
                  << inQuotes(restored.book) << ".\n";
        if (!restored.missed.empty()) {
            std::cerr << "Run \"corvello-db deleted " << restored.book
                      << "\" to see the cards that can come back.\n";
        }
        // Success only when no card was missed. Restoring 3 of 4 cards still returns kFailed.
        return restored.missed.empty() ? kSucceeded : kFailed;
    } catch (const std::exception& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    }
    return kFailed;
}

}  // namespace

// "--all" counts as an option only before "--", so "restore B -- --all" passes "--all" as a UID.
// Options may stand before or after the book.
RestoreArguments parseRestore(const Arguments& arguments) {
    Arguments operands;
    bool all = false;
    bool optionsEnd = false;
    for (const std::string_view argument : arguments) {
        if (!optionsEnd) {
            if (argument == "--") {
                optionsEnd = true;
                continue;
            }
            if (argument == "--all") {
                all = true;
                continue;
            }
            if (argument.starts_with("-")) {
                throw UsageError("unknown option " + inQuotes(argument));
            }
        }
        operands.push_back(argument);
    }
    // The book must come first and must not be empty. The two checks below then require exactly
    // one of --all or UIDs. For example, "restore B" alone is refused, and so is "restore B u1
    // --all".
    if (operands.empty()) throw UsageError("restore needs the address book");
    if (operands[0].empty()) throw UsageError("the address book's file name is empty");
    if (all && operands.size() > 1) {
        throw UsageError("restore takes either UIDs or --all, not both");
    }
    if (!all && operands.size() == 1) {
        throw UsageError("restore needs the UIDs of the cards to bring back, or --all");
    }
    RestoreArguments restore{operands[0], {}};
    // Operands after the book become the UIDs, each copied from its string_view into a
    // std::string.
    for (std::size_t i = 1; i < operands.size(); ++i) restore.uids.emplace_back(operands[i]);
    return restore;
}

const Command kRestore{
    "restore",
    "restore BOOK UID... | --all",
    R"(  restore BOOK UID...
  restore BOOK --all
                 Bring back the deleted cards with these UIDs (as "deleted"
                 lists them), or every card that can come back, each with its
                 values and its UID, all in one transaction. A card whose UID
                 the book holds again stays deleted.
)",
    R"(  --all          For restore: every deleted card that can come back.
)",
    run,
};

}  // namespace cli
