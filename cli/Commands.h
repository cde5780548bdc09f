#pragma once

#include <span>
#include <string>

#include "cli/Command.h"

namespace cli {

// Every subcommand of corvello-db, in the order the help lists them.
std::span<const Command* const> commands();

// Runs corvello-db with the arguments that follow the program's name and
// returns its exit status: the general help or version, a command's own help
// (COMMAND --help), or the command; a wrong command line is told on standard
// error with the usage, exit status 2.
int runCommandLine(const Arguments& arguments);

// The general help: every command's usage, description and options.
std::string help();

// The help of one command.
std::string help(const Command& command);

}  // namespace cli
