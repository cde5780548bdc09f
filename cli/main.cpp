// corvello-db: makes new address books from the command line, empty, with
// sample cards, or with the cards of an Access address book; imports and
// exports vCard and CSV files; answers mail programs' address queries; syncs a
// book with a vdir. The commands are in cli/, the work they do in book/.
#include <iostream>
#include <string_view>
#include <vector>

#include "cli/Commands.h"

int main(int argc, char* argv[]) {
    std::ios::sync_with_stdio(false);
    return cli::runCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
}
