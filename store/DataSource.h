#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "store/AddressRecord.h"
#include "store/AddressTable.h"
#include "store/Recordset.h"
#include "store/Sqlite.h"

namespace store {

// The address book file and the record set over its table "Address".
// Until it opens, and when it cannot open, its record set is empty and takes
// no changes.
class DataSource {
public:
    struct Options {
        // How long a save waits for another program's lock on the file.
        std::chrono::milliseconds busyTimeout{3000};
        // The registered SQLite VFS to reach the file through; empty for the
        // default one.
        std::string vfs{};
    };

    DataSource();
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    // Opens an existing address book, resolved against the current folder,
    // and stands on its first row. Opens it read-only when the file or its
    // folder cannot be written. A book that is open already is closed first
    // as Close() does, saving its card; when that save fails, open() throws
    // its StoreError and the open book stays open with the edit. Any other
    // failure throws StoreError and leaves the data source closed. The record
    // set keeps its listener, which hears of the new book's first card.
    void open(const std::filesystem::path& file, Options options);
    void open(const std::filesystem::path& file) { open(file, Options{}); }

    // One object for the data source's whole life; open() and Close() put it
    // on the new book or on none.
    store::Recordset& Recordset() { return recordset_; }
    const store::Recordset& Recordset() const { return recordset_; }
    // Saves the current card, reads the table again and stands on its first row.
    void Refresh() { recordset_.Requery(); }
    enum class Unsaved { Save, Discard };
    // Saves the current card's changes (or drops them) and closes the file.
    // Throws StoreError when the save fails; the file then stays open, so
    // that closing can be retried.
    void Close(Unsaved unsaved = Unsaved::Save);

    bool isOpen() const { return connection_ != nullptr; }
    bool readOnly() const { return recordset_.readOnly(); }
    // Why the book takes no changes, in words for the user; empty when it does.
    std::string readOnlyReason() const { return recordset_.writeBlockReason(); }
    // The file as resolved when it was opened.
    const std::string& file() const { return file_; }

private:
    void reset(std::optional<Recordset::WriteBlock> writeBlock);
    void closeFile(std::string reason);

    std::string file_;
    std::unique_ptr<sqlite::Connection> connection_;
    std::unique_ptr<AddressTable> table_;
    // One record set object all the data source's life, so that a reference
    // to it stays good across open() and Close().
    store::Recordset recordset_;
};

}  // namespace store
