#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "exchange/Card.h"
#include "exchange/CsvLayouts.h"
#include "store/AddressRecord.h"

namespace exchange {

// Writes cards as CSV: UTF-8 with a byte-order mark (spreadsheet programs
// need it to read UTF-8 as UTF-8), the header row
// "Name,Address,Work,Home,Fax,Email,Website,Other", RFC 4180 quoting, CR LF
// after each row, line breaks kept inside their cells (as CR LF).
class CsvWriter {
public:
    // Writes the byte-order mark and the header row.
    explicit CsvWriter(std::ostream& out);

    void write(const store::AddressRecord& fields);

private:
    std::ostream& out_;
};

// Reads a CSV file one row at a time. The header row decides the layout;
// columns are found by their header, so their order does not matter. Columns
// with no field of their own become extras, "Header: value". A byte-order mark
// is skipped; CR LF, LF and CR row ends are read; line breaks in cells are
// kept as they are. Cells are separated by commas, or by semicolons or tabs
// when the first line holds more of those (outside quotes). Each row takes time linear in its size.
class CsvReader {
public:
    // Reads the header row. Throws ReadError when the file is empty or its
    // header is not one of the layouts above.
    explicit CsvReader(std::istream& in);

    // Reads the next row into `card` (no UID, no binary values); false at the
    // end. Blank rows are skipped. Throws ReadError naming the line on an
    // unterminated quote, text after a closing quote, or a row with more
    // cells than the header.
    bool next(Card& card);

    CsvLayout layout() const { return layout_; }

private:
    // One row's cells; false at the end of the stream.
    bool readRow(std::vector<std::string>& cells);
    char separatorOfFirstLine();
    int get();
    int peek();

    std::istream& in_;
    std::string pushedBack_;  // bytes read ahead: the first line, a byte-order mark
    std::size_t pushedPos_ = 0;
    char separator_ = ',';
    std::size_t lineNumber_ = 0;
    std::size_t rowLine_ = 0;  // the line the last row began on
    CsvLayout layout_ = CsvLayout::Corvello;
    std::optional<CsvHeader> header_;
};

}  // namespace exchange
