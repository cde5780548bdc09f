#include "legacy/JetReader.h"
#include "legacy/LegacyError.h"

// mdbtools.h includes glib.h inside extern "C"; glib's C++ parts must come
// in first, outside it.
#include <glib.h>
#include <iconv.h>
#include <mdbtools.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "files/Message.h"

namespace legacy {
namespace {

using Kind = LegacyError::Kind;
using files::inQuotes;

// The slot table of a data page holds each row's offset, with two flags
// above its 13 bits: a deleted row (Jet also marks a row so at the place a
// row was moved to), and a slot whose 4 bytes point to where its row was
// moved ("overflow"). Following the pointers keeps the rows in their order.
constexpr int kOffsetMask = 0x1fff;
constexpr int kDeletedFlag = 0x8000;
constexpr int kOverflowFlag = 0x4000;
// A moved row may have moved again; a longer chain than this is damage.
constexpr int kMaxHops = 16;

// A memo value starts with 12 bytes: its length in 24 bits, then where it
// lies: in the row, in one long-value row elsewhere, or in a chain of them.
constexpr std::uint32_t kMemoLength = 0x00ffffff;
constexpr std::uint32_t kMemoInRow = 0x80000000;
constexpr std::uint32_t kMemoOneRow = 0x40000000;
constexpr std::uint32_t kMemoWhere = 0xff000000;
// A long-value row of a chain starts with the pointer to the next one.
constexpr std::size_t kChainPointer = 4;

struct CloseHandle {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct FreeTable {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
struct FreeText {
    void operator()(char* text) const { g_free(text); }
};

std::uint32_t number32(const void* buffer, int offset) {
    return static_cast<std::uint32_t>(mdb_get_int32(const_cast<void*>(buffer), offset));
}

// libmdb converts Jet 4 text as UCS-2, which has no surrogate pairs, and so
// turns every character outside the Basic Multilingual Plane into "??". Jet 4
// stores UTF-16, of which UCS-2 is the part without pairs: decoding it as
// UTF-16 keeps those characters and changes nothing else. The handle's
// converter is part of libmdb's public header, and mdb_close closes it.
void decodeUtf16(MdbHandle* mdb) {
    if (IS_JET3(mdb)) return;
    const iconv_t utf16 = iconv_open("UTF-8", "UTF-16LE");
    if (utf16 == reinterpret_cast<iconv_t>(-1)) return;
    if (mdb->iconv_in != reinterpret_cast<iconv_t>(-1)) iconv_close(mdb->iconv_in);
    mdb->iconv_in = utf16;
}

class TableReader {
public:
    TableReader(const std::filesystem::path& file, std::string_view table,
                const std::vector<std::string>& columns);

    std::uint64_t read(RowSink& sink);

private:
    [[noreturn]] void damaged(std::string_view what) const;
    void countPages();
    bool inFile(std::uint32_t pageAndRow) const { return (pageAndRow >> 8) < pages_; }
    MdbCatalogEntry* findTable(std::string_view name) const;
    void findColumns(const std::vector<std::string>& names);
    bool onDataPageOfTable() const;
    void readPage(std::uint32_t page, RowSink& sink);
    Row movedRow(int start, std::size_t size);
    Row row(int start, std::size_t size);
    std::string text(const MdbColumn& column, const MdbField& field);
    void checkMemo(const MdbColumn& column, const MdbField& field) const;

    std::filesystem::path file_;
    std::string tableName_;
    std::unique_ptr<MdbHandle, CloseHandle> mdb_;
    std::unique_ptr<MdbTableDef, FreeTable> table_;
    // Indices into the table's columns, in the order asked for.
    std::vector<unsigned> wanted_;
    std::vector<MdbField> fields_;
    std::uint32_t pages_ = 0;
};

TableReader::TableReader(const std::filesystem::path& file, std::string_view table,
                         const std::vector<std::string>& columns)
    : file_(file), tableName_(table) {
    // libmdb converts text to the character set named by MDBICONV; ours is UTF-8.
    ::unsetenv("MDBICONV");
    mdb_.reset(mdb_open(file.c_str(), MDB_NOFLAGS));
    if (!mdb_) damaged("its first page cannot be read");
    countPages();
    decodeUtf16(mdb_.get());
    if (!mdb_read_catalog(mdb_.get(), MDB_TABLE)) damaged("its list of tables cannot be read");
    MdbCatalogEntry* entry = findTable(table);
    if (!entry) throw LegacyError(Kind::TableMissing, file_, "it has no table " + inQuotes(table));
    table_.reset(mdb_read_table(entry));
    if (!table_ || !mdb_read_columns(table_.get())) {
        damaged("the definition of the table " + inQuotes(table) + " cannot be read");
    }
    findColumns(columns);
    fields_.resize(table_->num_cols);
}

void TableReader::damaged(std::string_view what) const {
    throw LegacyError(
        Kind::Unreadable, file_,
        "this file is damaged or not a readable Access database (" + std::string(what) + ")");
}

// libmdb reads a page that the end of the file cuts, or the page just past
// the end, as a whole one padded with zeros. A Jet file is a whole number of
// pages; a page past the end is damage.
void TableReader::countPages() {
    struct stat status {};
    if (::fstat(fileno(mdb_->f->stream), &status) != 0) damaged("its size cannot be read");
    const auto size = static_cast<std::uint64_t>(status.st_size);
    const auto pageSize = static_cast<std::uint64_t>(mdb_->fmt->pg_size);
    if (size % pageSize != 0) damaged("it is cut short: it ends within a page");
    pages_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(size / pageSize, UINT32_MAX));
}

MdbCatalogEntry* TableReader::findTable(std::string_view name) const {
    for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
        if (entry->object_type == MDB_TABLE && name == entry->object_name) return entry;
    }
    return nullptr;
}

void TableReader::findColumns(const std::vector<std::string>& names) {
    std::string missing;
    for (const std::string& name : names) {
        unsigned found = table_->num_cols;
        for (unsigned i = 0; i < table_->num_cols; ++i) {
            const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, i));
            if (name == column->name) found = i;
        }
        if (found == table_->num_cols) {
            missing += (missing.empty() ? "" : ", ") + inQuotes(name);
            continue;
        }
        const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, found));
        if (column->col_type != MDB_TEXT && column->col_type != MDB_MEMO) {
            throw LegacyError(Kind::ColumnNotText, file_,
                              "the column " + inQuotes(name) + " of the table " +
                                  inQuotes(tableName_) + " does not hold text");
        }
        wanted_.push_back(found);
    }
    if (!missing.empty()) {
        throw LegacyError(Kind::ColumnMissing, file_,
                          "the table " + inQuotes(tableName_) + " lacks the column(s) " + missing);
    }
}

// The table's page map lists its data pages in ascending order. When the
// map cannot be read, libmdb would scan every page of the file instead and
// take stale copies of pages for live ones, doubling rows; here that is
// damage.
std::uint64_t TableReader::read(RowSink& sink) {
    MdbHandle* mdb = mdb_.get();
    if (!table_->usage_map || table_->map_sz == 0) damaged("its map of pages is missing");
    std::uint32_t page = 0;
    for (;;) {
        const gint32 next =
            mdb_map_find_next(mdb, table_->usage_map, static_cast<unsigned>(table_->map_sz), page);
        if (next < 0) damaged("its map of pages cannot be read");
        // Pages past the end hold no rows; if rows are missing, the count tells.
        if (next == 0 || static_cast<std::uint32_t>(next) >= pages_) break;
        if (static_cast<std::uint32_t>(next) <= page) damaged("its map of pages is tangled");
        page = static_cast<std::uint32_t>(next);
        if (mdb_read_pg(mdb, page) != mdb->fmt->pg_size) damaged("a page cannot be read");
        if (!onDataPageOfTable()) continue;
        readPage(page, sink);
    }
    return table_->num_rows;
}

// A data page holds its count of row slots, the slots, then free space,
// then the rows, the first at the page's end. A slot count that is too high
// makes libmdb read the free space, or another row's bytes, as more rows; so
// every row must lie between the slots and the page's end, apart from every
// other row.
void TableReader::readPage(std::uint32_t page, RowSink& sink) {
    MdbHandle* mdb = mdb_.get();
    const int slots = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
    const int firstRowByte = mdb->fmt->row_count_offset + 2 + 2 * slots;
    if (firstRowByte > static_cast<int>(mdb->fmt->pg_size)) {
        damaged("a page lists more rows than it can hold");
    }
    std::vector<std::pair<int, int>> spans;
    for (int slot = 0; slot < slots; ++slot) {
        int start = 0;
        std::size_t size = 0;
        if (mdb_find_row(mdb, slot, &start, &size) != 0 || size == 0) continue;
        if (start & kDeletedFlag) continue;
        const int begin = start & kOffsetMask;
        spans.emplace_back(begin, begin + static_cast<int>(size));
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const bool overlaps = i + 1 < spans.size() && spans[i].second > spans[i + 1].first;
        if (spans[i].first < firstRowByte || overlaps) damaged("rows on a page overlap");
    }
    for (int slot = 0; slot < slots; ++slot) {
        int start = 0;
        std::size_t size = 0;
        if (mdb_find_row(mdb, slot, &start, &size) != 0 || size == 0) continue;
        if (start & kDeletedFlag) continue;
        if (start & kOverflowFlag) {
            sink.row(movedRow(start & kOffsetMask, size));
            if (mdb_read_pg(mdb, page) != mdb->fmt->pg_size) damaged("a page cannot be read");
        } else {
            sink.row(row(start & kOffsetMask, size));
        }
    }
}

bool TableReader::onDataPageOfTable() const {
    const MdbHandle* mdb = mdb_.get();
    return mdb->pg_buf[0] == MDB_PAGE_DATA &&
           number32(mdb->pg_buf, 4) == static_cast<std::uint32_t>(table_->entry->table_pg);
}

// The slot holds where the row now lies: its page in the upper 24 bits, its
// slot there in the lowest 8.
Row TableReader::movedRow(int start, std::size_t size) {
    MdbHandle* mdb = mdb_.get();
    for (int hop = 0; hop < kMaxHops; ++hop) {
        if (size < 4) damaged("a moved card cannot be found");
        const std::uint32_t target = number32(mdb->pg_buf, start);
        if (!inFile(target) || mdb_read_pg(mdb, target >> 8) != mdb->fmt->pg_size ||
            !onDataPageOfTable()) {
            damaged("a moved card cannot be found");
        }
        int found = 0;
        if (mdb_find_row(mdb, static_cast<int>(target & 0xff), &found, &size) != 0 || size == 0) {
            damaged("a moved card cannot be found");
        }
        start = found & kOffsetMask;
        if (!(found & kOverflowFlag)) return row(start, size);
    }
    damaged("a card has moved too often");
}

Row TableReader::row(int start, std::size_t size) {
    if (mdb_crack_row(table_.get(), start, size, fields_.data()) < 0) {
        damaged("a card cannot be taken apart");
    }
    Row values;
    values.reserve(wanted_.size());
    for (const unsigned index : wanted_) {
        const MdbField& field = fields_[index];
        if (field.is_null) {
            values.emplace_back();
            continue;
        }
        const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, index));
        values.push_back(text(*column, field));
    }
    return values;
}

// libmdb cuts a converted value to its bind size less one, without a word.
// Each stored byte gives at most 3 bytes of UTF-8 (a Jet 4 character takes at
// least one byte, a Jet 3 one one or two), so text that fills three times the
// stored length plus one was cut. A memo stored elsewhere is up to its stated
// length, one in its row less than a page.
std::string TableReader::text(const MdbColumn& column, const MdbField& field) {
    MdbHandle* mdb = mdb_.get();
    std::size_t stored = static_cast<std::size_t>(field.siz);
    if (column.col_type == MDB_MEMO) {
        checkMemo(column, field);
        const std::size_t length = number32(mdb->pg_buf, field.start) & kMemoLength;
        stored = std::max<std::size_t>(length, mdb->fmt->pg_size);
    }
    const std::size_t bindSize = 3 * stored + 2;
    mdb_set_bind_size(mdb, bindSize);
    const std::unique_ptr<char, FreeText> converted(
        mdb_col_to_string(mdb, mdb->pg_buf, field.start, column.col_type, field.siz));
    if (!converted) damaged("a value cannot be converted");
    std::string value(converted.get());
    if (value.size() + 1 >= bindSize) damaged("a value is longer than it can be");
    return value;
}

// libmdb reads a memo whose long-value rows are missing or cut as empty or
// shortened text, without a word; the memo's stated length tells.
void TableReader::checkMemo(const MdbColumn& column, const MdbField& field) const {
    MdbHandle* mdb = mdb_.get();
    const std::string where = "the memo in the column " + inQuotes(column.name);
    if (field.siz < MDB_MEMO_OVERHEAD) damaged(where + " is cut short");
    const std::uint32_t header = number32(mdb->pg_buf, field.start);
    const std::size_t length = header & kMemoLength;
    if (header & kMemoInRow) {
        if (length != static_cast<std::size_t>(field.siz) - MDB_MEMO_OVERHEAD) {
            damaged(where + " is cut short");
        }
        return;
    }
    std::uint32_t next = number32(mdb->pg_buf, field.start + 4);
    void* buffer = nullptr;
    int start = 0;
    std::size_t size = 0;
    if (header & kMemoOneRow) {
        if (!inFile(next) ||
            mdb_find_pg_row(mdb, static_cast<int>(next), &buffer, &start, &size) != 0 ||
            size != length) {
            damaged(where + " cannot be found");
        }
        return;
    }
    if (header & kMemoWhere) damaged(where + " is stored in an unknown way");
    std::size_t found = 0;
    while (next != 0) {
        if (!inFile(next) ||
            mdb_find_pg_row(mdb, static_cast<int>(next), &buffer, &start, &size) != 0 ||
            size <= kChainPointer) {
            damaged(where + " cannot be found");
        }
        found += size - kChainPointer;
        if (found > length) damaged(where + " is longer than stated");
        next = number32(buffer, start);
    }
    if (found != length) damaged(where + " is cut short");
}

}  // namespace

std::uint64_t readJetTable(const std::filesystem::path& file, std::string_view table,
                           const std::vector<std::string>& columns, RowSink& sink) {
    return TableReader(file, table, columns).read(sink);
}

}  // namespace legacy
