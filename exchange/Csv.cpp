/*
 * Writes and reads cards as CSV. CsvWriter sends the byte-order mark and the header row once, from
 * its constructor, and then one RFC 4180 row per write call. CsvReader's constructor must run
 * before next: it drops a leading byte-order mark, picks the separator from the first line, reads
 * the header row and picks a layout, and throws ReadError if either step fails. Bytes read ahead
 * wait in pushedBack_, and get and peek serve them before the stream, so readRow still sees the
 * file from its start. next skips blank rows, checks the cell count and passes each row to mapRow.
 */
#include "exchange/Csv.h"

#include <array>

#include "exchange/CardLimits.h"
#include "exchange/CsvLayouts.h"
#include "exchange/ReadError.h"
#include "exchange/Text.h"

namespace exchange {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Text that is not valid UTF-8 is first repaired by text::validUtf8, and the recursive call writes
// the result. A cell with no comma, quote, CR or LF is written bare. Any other cell is quoted with
// each quote doubled, so a"b is written as "a""b". The writer always uses commas, whatever
// separator the reader would accept.
void writeCell(std::string& row, std::string_view value) {
    if (!text::isUtf8(value)) {
        writeCell(row, text::validUtf8(value));
        return;
    }
    if (text::findAny<',', '"', '\r', '\n'>(value) == std::string_view::npos) {
        row += value;
        return;
    }
    row += '"';
    for (const char c : value) {
        if (c == '"') row += '"';
        row += c;
    }
    row += '"';
}

}  // namespace

CsvWriter::CsvWriter(std::ostream& out) : out_(out) {
    std::string header(kByteOrderMark);
    for (std::size_t i = 0; i < store::kFieldCount; ++i) {
        if (i > 0) header += ',';
        header += store::kColumnNames[i];
    }
    header += "\r\n";
    out_.write(header.data(), static_cast<std::streamsize>(header.size()));
}

void CsvWriter::write(const store::AddressRecord& fields) {
    std::string row;
    for (std::size_t i = 0; i < store::kFieldCount; ++i) {
        if (i > 0) row += ',';
        writeCell(row, fields.values[i]);
    }
    row += "\r\n";
    out_.write(row.data(), static_cast<std::streamsize>(row.size()));
}

CsvReader::CsvReader(std::istream& in) : in_(in) {
    std::streambuf* buffer = in_.rdbuf();
    // sgetc only peeks at the first byte. All three bytes are then taken. If they are not the
    // whole mark, they are kept in pushedBack_ so that no data is lost; a full mark is dropped.
    if (buffer->sgetc() == static_cast<unsigned char>(kByteOrderMark[0])) {
        std::array<char, 3> start{};
        const auto got = buffer->sgetn(start.data(), start.size());
        if (std::string_view(start.data(), static_cast<std::size_t>(got)) != kByteOrderMark)
            pushedBack_.assign(start.data(), static_cast<std::size_t>(got));
    }
    // This must run before the header is read. The first line it reads ahead is put back, so
    // readRow reads that same line again as the header.
    separator_ = separatorOfFirstLine();
    std::vector<std::string> names;
    if (!readRow(names))
        throw ReadError(1, 0, "the file is empty; a CSV file begins with a row of column names");
    // Header names are trimmed, so " Name" still matches a layout's column.
    for (std::string& name : names) name = std::string(text::trim(name));
    header_.emplace(std::move(names));
    const std::optional<CsvLayout> layout = recogniseLayout(*header_);
    if (!layout)
        throw ReadError(1, 0,
                        "the first row does not name the columns of a layout this program reads: "
                        "its own (Name,Address,Work,Home,Fax,Email,Website,Other), Thunderbird's, "
                        "Google Contacts' (current or older) or Outlook's. Export the contacts "
                        "from the other program as vCard (.vcf) and import that file instead");
    layout_ = *layout;
}

char CsvReader::separatorOfFirstLine() {
    // The first line is read ahead and given back; the separator is the one
    // of comma, semicolon and tab it holds most often outside quotes
    // (spreadsheets in many locales save with semicolons).
    std::string line = std::move(pushedBack_);
    pushedBack_.clear();
    for (int c; (c = in_.rdbuf()->sbumpc()) != std::char_traits<char>::eof();) {
        line += static_cast<char>(c);
        if (c == '\n') break;
    }
    std::array<std::size_t, 3> counts{};
    constexpr std::array<char, 3> kSeparators = {',', ';', '\t'};
    bool quoted = false;
    // A doubled quote toggles twice and leaves the state as it was. For "a;b,c;d" the counts are
    // comma 1, semicolon 2, tab 0, so ';' wins. On a tie the earlier separator in the list wins,
    // so a line with none of them gives a comma.
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        for (std::size_t i = 0; i < kSeparators.size() && !quoted; ++i)
            counts[i] += c == kSeparators[i];
    }
    pushedBack_ = std::move(line);
    pushedPos_ = 0;
    std::size_t best = 0;
    for (std::size_t i = 1; i < counts.size(); ++i)
        if (counts[i] > counts[best]) best = i;
    return kSeparators[best];
}

int CsvReader::get() {
    // Bytes are cast to unsigned char so that a byte 0xFF does not read as eof (-1).
    if (pushedPos_ < pushedBack_.size())
        return static_cast<unsigned char>(pushedBack_[pushedPos_++]);
    return in_.rdbuf()->sbumpc();
}

int CsvReader::peek() {
    if (pushedPos_ < pushedBack_.size()) return static_cast<unsigned char>(pushedBack_[pushedPos_]);
    return in_.rdbuf()->sgetc();
}

bool CsvReader::readRow(std::vector<std::string>& cells) {
    constexpr int kEnd = std::char_traits<char>::eof();
    cells.clear();
    int c = get();
    if (c == kEnd) return false;
    // rowLine_ keeps the line where the row began. lineNumber_ also advances for line breaks
    // inside quoted cells, so errors can name either line.
    rowLine_ = ++lineNumber_;
    std::string cell;
    bool inQuotes = false;
    bool afterQuote = false;
    std::size_t quoteLine = 0;
    std::size_t rowBytes = 0;
    const auto tooLarge = [&] {
        throw ReadError(rowLine_, 0,
                        "the row that begins on this line holds more than the " +
                            largestCardInWords() +
                            " a card may hold; split its cells, or leave the row out");
    };
    const auto finishCell = [&] {
        // Each cell is checked on its own; one that is not valid UTF-8 is read as Windows-1252.
        if (!text::isUtf8(cell)) cell = text::fromWindows1252(cell);
        cells.push_back(std::move(cell));
        cell = {};
        afterQuote = false;
    };
    while (true) {
        if (inQuotes) {
            if (c == kEnd)
                throw ReadError(quoteLine, 0,
                                "the quoted cell that begins on this line has no closing quote");
            if (c == '"') {
                if (peek() == '"') {
                    get();
                    cell += '"';
                } else {
                    inQuotes = false;
                    afterQuote = true;
                }
            } else {
                // A CR LF inside quotes counts as one line, at its LF: the CR is skipped because
                // the next byte is LF. A lone CR or a lone LF counts as one line.
                if (c == '\n' || (c == '\r' && peek() != '\n')) ++lineNumber_;
                cell += static_cast<char>(c);
                // rowBytes counts the content bytes of every cell in the row. Enclosing quotes,
                // separators and the second quote of a "" pair are not counted.
                if (++rowBytes > kLargestCardBytes) tooLarge();
            }
        } else if (c == separator_) {
            finishCell();
        } else if (c == '\r' || c == '\n' || c == kEnd) {
            // A CR LF is taken as one row end. At the end of the stream the last cell is still
            // kept, so a final row with no line end is read, and the next call returns false.
            if (c == '\r' && peek() == '\n') get();
            finishCell();
            return true;
        } else if (afterQuote) {
            throw ReadError(lineNumber_, 0,
                            "text follows the closing quote of a cell; a quote inside a quoted "
                            "cell is written twice (\"\")");
        } else if (c == '"' && cell.empty()) {
            inQuotes = true;
            quoteLine = lineNumber_;
        } else {
            cell += static_cast<char>(c);
            if (++rowBytes > kLargestCardBytes) tooLarge();
        }
        c = get();
    }
}

bool CsvReader::next(Card& card) {
    std::vector<std::string> cells;
    while (readRow(cells)) {
        bool blank = true;
        // A row whose cells are all whitespace is skipped.
        for (const std::string& cell : cells) blank = blank && text::trim(cell).empty();
        if (blank) continue;
        const std::size_t columns = header_->size();
        // Extra cells past the header are allowed only when they are empty, as trailing separators
        // make them.
        for (std::size_t i = columns; i < cells.size(); ++i)
            if (!cells[i].empty())
                throw ReadError(rowLine_, 0,
                                "this row has " + std::to_string(cells.size()) +
                                    " cells but the first row names only " +
                                    std::to_string(columns) + " columns");
        // A shorter row is padded with empty cells, so mapRow always gets one cell per column.
        cells.resize(columns);
        card = mapRow(layout_, *header_, cells);
        return true;
    }
    return false;
}

}  // namespace exchange
