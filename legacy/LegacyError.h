#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace legacy {

// Why an address book in the older Access (Jet) format could not be read.
// what() is a complete message for the user: the file, the reason and what
// to do about it.
class LegacyError : public std::runtime_error {
public:
    enum class Kind {
        FileMissing,
        // A folder, a named pipe, a device or a socket: nothing to read as a book.
        NotAFile,
        NotJet,
        // Damaged, or a Jet file the reader cannot follow; also when reading
        // it crashed or did not finish in time.
        Unreadable,
        TableMissing,
        ColumnMissing,
        ColumnNotText,
        // Fewer rows could be read than the table's definition counts.
        RowsMissing,
        // Something outside the file failed, e.g. the reader could not start.
        Failed,
    };

    LegacyError(Kind kind, std::filesystem::path file, std::string reason);

    Kind kind() const { return kind_; }
    const std::filesystem::path& file() const { return file_; }
    const std::string& reason() const { return reason_; }

private:
    Kind kind_;
    std::filesystem::path file_;
    std::string reason_;
};

}  // namespace legacy
