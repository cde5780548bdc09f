#pragma once

#include "cli/Command.h"

namespace cli {

// duplicates BOOK
extern const Command kDuplicates;

}  // namespace cli
