/*
 * Opens an address book file for the window and keeps one record set pointed at it or at nothing.
 * open() closes any current book, resolves the path, lets checkFile() refuse what the file system
 * alone can tell, and picks read-write or read-only from whether the file's real folder can be
 * written. It then inspects the table "Address" before building the AddressTable and putting the
 * record set on it. Each failure closes the book and leaves as a StoreError, and SQLite failures
 * keep their result code. closeFile() releases the table before the connection and leaves the
 * record set refusing writes with a reason.
 */
#include "store/DataSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "files/FileType.h"
#include "files/ResolvedPath.h"

namespace store {
namespace {

namespace fs = std::filesystem;
using Kind = StoreError::Kind;
using Operation = StoreError::Operation;

// The problems that the file system can tell before SQLite looks at the file.
// Only the file's type is looked at, never its content: opening a named pipe
// would wait for a writer.
void checkFile(const std::string& file) {
    // The error_code overloads keep these checks from throwing; only a permission error gets its
    // own message here, and other errors fall through to the checks below.
    std::error_code error;
    const auto status = fs::status(file, error);
    if (error == std::errc::permission_denied) {
        throw StoreError(Operation::Open, Kind::NoAccess, file,
                         "you have no permission to reach the file's folder");
    }
    if (!fs::exists(status)) {
        // symlink_status looks at the link itself, so a link whose target is gone is told apart
        // from a missing file; the target is read only for the message.
        if (fs::is_symlink(fs::symlink_status(file, error))) {
            throw StoreError(Operation::Open, Kind::FileMissing, file,
                             "this is a link to \"" + fs::read_symlink(file, error).string() +
                                 "\", which does not exist");
        }
        throw StoreError(Operation::Open, Kind::FileMissing, file, "the file does not exist");
    }
    if (fs::is_directory(status)) {
        throw StoreError(Operation::Open, Kind::NotAFile, file, "this is a folder, not a file");
    }
    // Once folders are ruled out, anything else that is not regular, such as a pipe, socket or
    // device, is named by its type in words.
    if (!fs::is_regular_file(status)) {
        throw StoreError(Operation::Open, Kind::NotAFile, file,
                         "this is " + files::typeInWords(status.type()) + ", not a regular file");
    }
    // Checked as the program's effective user, the one SQLite opens as.
    if (::faccessat(AT_FDCWD, file.c_str(), R_OK, AT_EACCESS) != 0 && errno == EACCES) {
        // Only EACCES is reported here; other faccessat failures are left for SQLite to report
        // when it opens the file.
        throw StoreError(Operation::Open, Kind::NoAccess, file,
                         "you have no permission to read the file");
    }
    // When file_size fails it returns the largest value, not 0, so only a file that is truly empty
    // is refused here.
    if (fs::file_size(file, error) == 0) {
        throw StoreError(Operation::Open, Kind::NotADatabase, file, "the file is empty");
    }
}

// SQLite falls back to read-only by itself when the file cannot be written;
// a folder that cannot be written leaves no room for the rollback journal.
// SQLite puts the journal beside the real file, past any links.
bool folderWritable(const std::string& file) {
    std::error_code error;
    // canonical follows every link, so the folder tested is the one holding the real file; a path
    // that cannot be resolved opens read-only.
    const auto real = fs::canonical(file, error);
    if (error) return false;
    // Creating the journal needs the folder to be both writable and searchable.
    return ::access(real.parent_path().c_str(), W_OK | X_OK) == 0;
}

}  // namespace

// Before any open, the record set has no table and refuses writes as not open.
DataSource::DataSource()
    : recordset_(nullptr, file_, Recordset::WriteBlock{Kind::NotOpen, "it is not open"}) {}

DataSource::~DataSource() = default;

// Puts the same record set on the current table, or on none when it is null; a present writeBlock
// makes it refuse changes with that kind and reason.
void DataSource::reset(std::optional<Recordset::WriteBlock> writeBlock) {
    recordset_.attach(table_.get(), file_, std::move(writeBlock));
}

void DataSource::open(const std::filesystem::path& file, Options options) {
    // This comes before file_ is replaced, because closing puts the record set back on the old
    // file's name.
    Close();
    std::error_code error;
    // On failure the name as given is kept, so that the message names something.
    file_ = files::resolvedPath(file, error).string();
    if (error) {
        file_ = file.string();
        closeFile("it could not be opened");
        throw StoreError(Operation::Open, Kind::FolderMissing, file_,
                         "the current folder cannot be found; it may have been removed or "
                         "renamed (" +
                             error.message() + ")");
    }
    try {
        checkFile(file_);
        // The mode is only a request; connection_->readOnly() below still catches a file that
        // SQLite opens read-only.
        const auto mode = folderWritable(file_) ? sqlite::Connection::Mode::ReadWrite
                                                : sqlite::Connection::Mode::ReadOnly;
        connection_ =
            std::make_unique<sqlite::Connection>(file_, mode, options.busyTimeout, options.vfs);
        // A missing table, missing columns or any other problem each map to their own Kind, with
        // the check's detail as the reason.
        auto check = inspectAddressTable(*connection_);
        if (check.problem != TableCheck::Problem::None) {
            const auto kind = check.problem == TableCheck::Problem::Missing ? Kind::TableMissing
                              : check.problem == TableCheck::Problem::ColumnsMissing
                                  ? Kind::ColumnMissing
                                  : Kind::TableUnusable;
            throw StoreError(Operation::Open, kind, file_, check.detail);
        }
        std::optional<Recordset::WriteBlock> writeBlock;
        // The connection's own read-only state wins over a reason from the layout; in both cases
        // the book stays readable.
        if (connection_->readOnly()) {
            writeBlock =
                Recordset::WriteBlock{Kind::ReadOnly, "the file or its folder cannot be written"};
        } else if (!check.layout.readOnlyReason.empty()) {
            writeBlock = Recordset::WriteBlock{Kind::ReadOnly, check.layout.readOnlyReason};
        }
        // table_ is built on the connection, so it must always be released before it, as
        // closeFile() does.
        table_ = std::make_unique<AddressTable>(*connection_, std::move(check.layout));
        reset(std::move(writeBlock));
    } catch (const sqlite::Failure& failure) {
        // Both catch branches leave the data source closed before the error leaves open().
        closeFile("it could not be opened");
        throw StoreError::fromSqlite(Operation::Open, failure.code, file_, failure.message);
    } catch (const StoreError&) {
        closeFile("it could not be opened");
        throw;
    }
}

void DataSource::closeFile(std::string reason) {
    // The table goes first because it uses the connection.
    table_.reset();
    connection_.reset();
    reset(Recordset::WriteBlock{Kind::NotOpen, std::move(reason)});
}

void DataSource::Close(Unsaved unsaved) {
    // Closing a closed data source does nothing, so open() can call Close() without checking
    // first.
    if (!connection_) return;
    if (unsaved == Unsaved::Save) recordset_.Update();
    closeFile("it has been closed");
}

}  // namespace store
