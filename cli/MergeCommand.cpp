/*
 * Runs the "merge" command. It splits the arguments into operands, treating a first "--" as the
 * end of options so that a UID starting with "-" can be given after it. It checks that there are
 * at least two UIDs and that none repeats. It then calls book::mergeCards with the book and the
 * UIDs in their given order and reports how many cards were merged away. Usage errors are thrown
 * before the try and reach the caller; any std::exception from the merge becomes a message on
 * standard error and kFailed.
 */
#include "cli/MergeCommand.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "book/MergeCards.h"
#include "files/Message.h"

namespace cli {
namespace {

using files::inQuotes;

int run(const Arguments& arguments) {
    Arguments operands;
    bool optionsEnd = false;
    for (const std::string_view argument : arguments) {
        if (!optionsEnd && argument == "--") {
            optionsEnd = true;
            continue;
        }
        if (!optionsEnd && argument.starts_with("-")) {
            throw UsageError("unknown option " + inQuotes(argument));
        }
        operands.push_back(argument);
    }
    // Operand 0 is the book, so fewer than three operands means fewer than two UIDs. For example,
    // "merge A.mdb u1" is refused.
    if (operands.size() < 3) {
        throw UsageError("merge needs the address book and the UIDs of two cards or more");
    }
    std::vector<std::string> uids(operands.begin() + 1, operands.end());
    // Each UID is searched for only among the UIDs before it, so the repeat is named at its second
    // place. For "u1 u2 u1", the error names "u1" when the third is reached.
    for (auto uid = uids.begin(); uid != uids.end(); ++uid) {
        if (std::find(uids.begin(), uid, *uid) != uid) {
            throw UsageError("the UID " + inQuotes(*uid) + " is given twice");
        }
    }
    try {
        const auto merged = book::mergeCards(std::filesystem::path(operands[0]), uids);
        std::cout << "Merged " << merged.mergedAway << (merged.mergedAway == 1 ? " card" : " cards")
                  << " into " << inQuotes(merged.card.uid) << " in " << inQuotes(merged.book)
                  << ". \"corvello-db restore\" brings back the cards merged away.\n";
        return kSucceeded;
    } catch (const std::exception& error) {
        std::cerr << "corvello-db: " << error.what() << '\n';
    }
    return kFailed;
}

}  // namespace

const Command kMerge{
    "merge",
    "merge BOOK UID UID...",
    R"(  merge BOOK UID UID...
                 Merge the cards with these UIDs into the first: an empty field
                 takes the others' value; where they differ, the first's value
                 stays and the others' go to labelled lines of Other (such as
                 "Email (other): ..."). The cards merged away are kept among
                 the deleted cards, so "restore" brings them back. All in one
                 transaction.
)",
    "",
    run,
};

}  // namespace cli
