/*
 * Runs the corvello-db command line and builds its help from each Command's synopsis, description
 * and options. runCommandLine answers the general help and the version first, then matches the
 * first argument against kCommands and hands the remaining arguments to runCommand. runCommand
 * answers a command's own --help, and turns a UsageError thrown by the command into a message on
 * standard error with exit status 2. The help always lists the commands in kCommands order.
 */
#include "cli/Commands.h"

#include <array>
#include <iostream>

#include "cli/CreateCommand.h"
#include "cli/DeletedCommand.h"
#include "cli/DuplicatesCommand.h"
#include "cli/ExportCommand.h"
#include "cli/ImportCommand.h"
#include "cli/MergeCommand.h"
#include "cli/QueryCommand.h"
#include "cli/RestoreCommand.h"
#include "cli/SyncCommand.h"
#include "files/Message.h"

namespace cli {
namespace {

// This order sets the order of the usage lines, descriptions and options in the general help.
constexpr std::array<const Command*, 9> kCommands = {
    &kCreate, &kImport, &kExport, &kQuery, &kSync, &kDeleted, &kRestore, &kDuplicates, &kMerge};

constexpr std::string_view kPurpose =
    "Makes address books for Corvello and moves contacts in and out of them.\n";

constexpr std::string_view kHelpOption = "  -h, --help     Show this help.\n";

constexpr std::string_view kExitStatus =
    R"(Exit status: 0 when the command did its work (for query, deleted and
duplicates: when something was listed), 1 when it could not (for query,
deleted and duplicates: also when nothing was listed; for sync: also when a
file was skipped; for restore: also when a card could not come back), 2 when
the command line is wrong.
)";

constexpr std::string_view kMoreHelp =
    R"(Every card keeps a UID of its own, which vCards carry. Only create, import
and sync change a book's layout (its UIDs, the search index, the sync state),
in the same transaction as their cards; export and query only read.

)";

constexpr std::string_view kExamples = R"(
Examples:
  corvello-db create
  corvello-db create demo/Address.mdb --sample 200
  corvello-db import "Address (Access).mdb"
  corvello-db import contacts.vcf
  corvello-db export Address.mdb contacts.csv
  corvello-db query --book ~/.local/share/corvello/Address.mdb ann
  corvello-db sync Address.mdb ~/.contacts/default
  corvello-db deleted Address.mdb
  corvello-db restore Address.mdb --all
  corvello-db duplicates Address.mdb
)";

// The usage lines of every command.
std::string synopsis() {
    std::string text;
    for (const Command* command : kCommands) {
        // The first line starts with "Usage: "; later lines get seven spaces of the same width, so
        // the command names line up.
        text += text.empty() ? "Usage: " : "       ";
        text += "corvello-db ";
        text += command->synopsis;
        text += '\n';
    }
    return text + "       corvello-db --help | --version\n";
}

// Asks for help before the operands end ("--").
bool asksForHelp(const Arguments& arguments) {
    for (const std::string_view argument : arguments) {
        // After "--", a "--help" is an operand, such as a file of that name, not a request for
        // help.
        if (argument == "--") return false;
        if (argument == "--help" || argument == "-h") return true;
    }
    return false;
}

int wrongUsage(const std::string& message, const std::string& usage, std::string_view helpCommand) {
    // UsageError messages carry no full stop, so one is added here. helpCommand is either empty or
    // a command name followed by a space, giving "corvello-db --help" or "corvello-db import
    // --help".
    std::cerr << "corvello-db: " << message << ".\n"
              << usage << "Run \"corvello-db " << helpCommand << "--help\" for more.\n";
    return kWrongUsage;
}

int runCommand(const Command& command, const Arguments& arguments) {
    // Help is checked before run, so a command line that is otherwise wrong still gets its help
    // and exit status 0.
    if (asksForHelp(arguments)) {
        std::cout << help(command);
        return kSucceeded;
    }
    try {
        // Only UsageError is caught here; each command reports its own failures and returns
        // kFailed.
        return command.run(arguments);
    } catch (const UsageError& error) {
        return wrongUsage(error.what(),
                          "Usage: corvello-db " + std::string(command.synopsis) + "\n",
                          std::string(command.name) + " ");
    }
}

}  // namespace

std::span<const Command* const> commands() { return kCommands; }

std::string help() {
    std::string text = synopsis() + "\n" + std::string(kPurpose) + "\nCommands:\n";
    for (const Command* command : kCommands) text += command->description;
    text += "\nOptions:\n";
    for (const Command* command : kCommands) text += command->options;
    text += kHelpOption;
    text += "  --version      Show the version.\n\n";
    text += kMoreHelp;
    text += kExitStatus;
    return text + std::string(kExamples);
}

std::string help(const Command& command) {
    std::string text = "Usage: corvello-db " + std::string(command.synopsis) + "\n\n";
    text += command.description;
    text += "\nOptions:\n";
    text += command.options;
    text += kHelpOption;
    return text + "\n" + std::string(kExitStatus);
}

int runCommandLine(const Arguments& arguments) {
    // With no arguments at all, the general help goes to standard error and counts as wrong usage.
    if (arguments.empty()) {
        std::cerr << help();
        return kWrongUsage;
    }
    const std::string_view name = arguments.front();
    // Only the first argument is looked at: "help" as a bare word also asks for the general help.
    if (name == "--help" || name == "-h" || name == "help") {
        std::cout << help();
        return kSucceeded;
    }
    if (name == "--version") {
        // CORVELLO_VERSION must expand to a string literal, since it is joined with the literals
        // beside it at compile time.
        std::cout << "corvello-db " CORVELLO_VERSION "\n";
        return kSucceeded;
    }
    for (const Command* command : kCommands) {
        if (command->name == name) {
            // The command's name is dropped, so run sees only the arguments that follow it.
            return runCommand(*command, Arguments(arguments.begin() + 1, arguments.end()));
        }
    }
    // For an unknown command, every usage line is shown and the user is pointed to the general
    // help.
    return wrongUsage("unknown command " + files::inQuotes(name), synopsis(), "");
}

}  // namespace cli
