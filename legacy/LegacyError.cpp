/*
 * Builds the user's message for a LegacyError. The constructor hands compose's text to
 * runtime_error, so what() holds the file, the reason and advice chosen by the kind. The kind, the
 * file and the bare reason stay available apart, for the reading child to send on.
 */
#include "legacy/LegacyError.h"

#include "store/AddressRecord.h"
#include "store/Schema.h"

namespace legacy {
namespace {

std::string advice(LegacyError::Kind kind) {
    using Kind = LegacyError::Kind;
    // Kinds that share a remedy share advice; a value outside the enum falls through to empty
    // advice.
    switch (kind) {
        case Kind::FileMissing:
            return "Check the file's name and folder, then try again.";
        case Kind::NotAFile:
        case Kind::NotJet:
            return "Only an address book in the older Access format (a Jet database, usually "
                   "called \"Address.mdb\") can be imported.";
        case Kind::Unreadable:
        case Kind::RowsMissing:
            return "If Microsoft Access is at hand, run \"Compact and Repair Database\" on a copy "
                   "of the file, then import that copy.";
        case Kind::TableMissing:
        case Kind::ColumnMissing:
        case Kind::ColumnNotText:
            return "An Access address book has a table " + store::quoted(store::kTableName) +
                   " with the text columns " + store::columnNamesInWords() + ".";
        case Kind::Failed:
            return "Try again; if it keeps failing, restart the computer and try once more.";
    }
    return {};
}

std::string compose(LegacyError::Kind kind, const std::filesystem::path& file,
                    const std::string& reason) {
    // The reason gets a full stop here, so reasons are written without one: "the file does not
    // exist" gives `Cannot read the Access address book "x.mdb": the file does not exist.`
    // followed by a new line and the advice.
    return "Cannot read the Access address book \"" + file.string() + "\": " + reason + ".\n" +
           advice(kind);
}

}  // namespace

LegacyError::LegacyError(Kind kind, std::filesystem::path file, std::string reason)
    : std::runtime_error(compose(kind, file, reason)),
      kind_(kind),
      file_(std::move(file)),
      reason_(std::move(reason)) {}

}  // namespace legacy
