#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/Sqlite.h"

namespace store {

// The digests of the cards that imports brought into a book (see
// exchange/CardDigest.h), each with the UID of the card it became, in the
// table "Address_imported" (store/BookObjects.h): a card read again from the
// same file, or any file that gives the very same card, is known, whether or
// not it has a UID of its own and however it was edited in the book since.
// A deleted card's digest stays, naming a UID that no card has.
class ImportDigests {
public:
    // Makes the table, inside the caller's write transaction, when the book
    // lacks it. Throws LayoutRefused when another program's object holds its
    // name, sqlite::Failure.
    explicit ImportDigests(const sqlite::Connection& connection);

    // The UID of the card that `digest` became; none when it is not known.
    std::optional<std::string> uidOf(std::string_view digest);
    // Remembers (or moves) `digest` for the card `uid`.
    void remember(std::string_view digest, std::string_view uid);

private:
    static const sqlite::Connection& made(const sqlite::Connection& connection);

    sqlite::Statement find_;
    sqlite::Statement put_;
};

}  // namespace store
