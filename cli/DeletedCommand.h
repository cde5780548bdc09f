#pragma once

#include "cli/Command.h"

namespace cli {

// deleted BOOK
extern const Command kDeleted;

}  // namespace cli
