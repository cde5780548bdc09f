#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "legacy/JetReader.h"
#include "legacy/LegacyError.h"

// What a child process that reads a Jet file sends its parent through a
// pipe: a series of messages, each a tag byte and its fields, numbers
// little-endian.
//   'R' a row: for each column 0 for NULL, or 1, a 32-bit length and the text
//   'F' a failure: the LegacyError::Kind as a byte, a 32-bit length and the reason
//   'C' complete: the 64-bit number of rows that the table's definition counts
// A report that does not end with 'C' or 'F' was cut short.
namespace legacy {

class RowWriter : public RowSink {
public:
    explicit RowWriter(int descriptor) : descriptor_(descriptor) {}

    void row(const Row& values) override;
    void failure(LegacyError::Kind kind, std::string_view reason);
    void complete(std::uint64_t counted);

private:
    void flush();

    int descriptor_;
    std::string pending_;
};

struct Report {
    std::vector<Row> rows;
    // Set when the child read the whole table.
    std::optional<std::uint64_t> counted;
    std::optional<std::pair<LegacyError::Kind, std::string>> failure;
};

// Decodes a report of rows of `columns` values; std::nullopt when it is cut
// short or malformed.
std::optional<Report> decodeReport(std::string_view bytes, std::size_t columns);

}  // namespace legacy
