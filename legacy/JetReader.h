#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/Row.h"

namespace legacy {

// Takes the rows of a table as they are read.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void row(const Row& values) = 0;
};

// Reads the text columns `columns` of `table` from a Jet file in this
// process, through libmdb, handing each row to `sink` in the order in which
// the file keeps them. Returns the number of rows that the table's definition
// counts. Throws LegacyError. libmdb is not hardened against damaged files:
// call this only in a child process, as readLegacyTable does.
std::uint64_t readJetTable(const std::filesystem::path& file, std::string_view table,
                           const std::vector<std::string>& columns, RowSink& sink);

}  // namespace legacy
