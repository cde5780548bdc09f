/*
 * Keeps, in the table "Address_imported", the UID that each imported card's digest became, and
 * looks it up. The constructor runs made() before it prepares either statement, so the table
 * exists first. uidOf and remember reuse their prepared statement each time: bind, step once,
 * reset.
 */
#include "store/ImportDigests.h"

#include "store/BookObjects.h"
#include "store/CardIdentity.h"
#include "store/Schema.h"

namespace store {

const sqlite::Connection& ImportDigests::made(const sqlite::Connection& connection) {
    const BookObject object = importObject();
    switch (presence(connection, object)) {
        case Presence::Ours:
            break;
        case Presence::Missing:
            connection.execute(object.sql);
            break;
        case Presence::Foreign:
            throw LayoutRefused("the book holds a " + object.type + " " + quoted(object.name) +
                                " of another program, a name the import needs to know the cards "
                                "it imported before");
    }
    return connection;
}

// made() runs inside find_'s initializer, the first member, because preparing a statement on a
// table that is not there yet fails in SQLite.
ImportDigests::ImportDigests(const sqlite::Connection& connection)
    : find_(made(connection), "SELECT uid FROM \"Address_imported\" WHERE digest = ?1"),
      put_(connection,
           "INSERT OR REPLACE INTO \"Address_imported\" (digest, uid) VALUES (?1, ?2)") {}

std::optional<std::string> ImportDigests::uidOf(std::string_view digest) {
    find_.bind(1, digest);
    std::optional<std::string> uid;
    if (find_.step()) uid = find_.text(0);
    find_.reset();
    return uid;
}

void ImportDigests::remember(std::string_view digest, std::string_view uid) {
    put_.bind(1, digest);
    put_.bind(2, uid);
    put_.step();
    put_.reset();
}

}  // namespace store
