#pragma once

#include "tools/CommandLine.h"

namespace tools {

// Runs "corvello-db sync": syncs the book with the folder and prints what it
// did, or why it could not. Returns the exit status: 0 when everything
// synced, 1 when a file was skipped or the sync could not run.
int runSync(const SyncFolder& sync);

}  // namespace tools
