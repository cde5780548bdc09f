#pragma once

#include "cli/Command.h"

namespace cli {

// merge BOOK UID UID...
extern const Command kMerge;

}  // namespace cli
