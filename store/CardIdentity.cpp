/*
 * Gives each card of the table "Address" a lasting UID. newUidExpression() builds the SQL that
 * makes a random version 4 UUID, and the trigger in identityObjects() uses it. addCardIdentity()
 * adds or completes the column, fills the missing UIDs, then adds the unique index and the
 * trigger, and hasCardIdentity() checks that all of this is in place. derivedUid() makes a
 * repeatable UID from a book's path and a rowid.
 */
#include "store/CardIdentity.h"

#include <sqlite3.h>

#include <array>
#include <cstdio>

#include "store/AddressRecord.h"
#include "store/BookObjects.h"
#include "store/Schema.h"

namespace store {
namespace {

// Relies on identityObjects() listing the index first and the trigger second.
const BookObject& uidIndex(const std::vector<BookObject>& objects) { return objects[0]; }
const BookObject& uidTrigger(const std::vector<BookObject>& objects) { return objects[1]; }

}  // namespace

std::string newUidExpression() {
    // Hex digits of random bytes; the version digit is 4 and the variant
    // digit one of 8, 9, a, b.
    return "'urn:uuid:' || lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || "
           "'-4' || substr(lower(hex(randomblob(2))), 2) || '-' || "
           "substr('89ab', 1 + (abs(random()) % 4), 1) || substr(lower(hex(randomblob(2))), 2) || "
           "'-' || lower(hex(randomblob(6)))";
}

// The unique index is not looked up here; layout.uidUnique stands for it, so only the trigger's
// presence is checked.
bool hasCardIdentity(const sqlite::Connection& connection, const TableLayout& layout) {
    return !layout.uidColumn.empty() && layout.uidUnfit.empty() && layout.uidUnique &&
           presence(connection, uidTrigger(identityObjects(layout))) == Presence::Ours;
}

// Every refusal is thrown before the book is changed, and the foreign-name checks come before the
// ALTER TABLE.
void addCardIdentity(const sqlite::Connection& connection, TableLayout& layout) {
    if (!layout.uidUnfit.empty()) {
        throw LayoutRefused(layout.uidUnfit + ", so it cannot hold the cards' UIDs");
    }
    auto objects = identityObjects(layout);
    const bool needsIndex = !layout.uidUnique;
    for (const auto* object : {&uidIndex(objects), &uidTrigger(objects)}) {
        // When the column is already unique, the index "Address_UID" is neither needed nor
        // checked.
        if (object == &uidIndex(objects) && !needsIndex) continue;
        if (presence(connection, *object) == Presence::Foreign) {
            throw LayoutRefused("the book holds a " + object->type + " " + quoted(object->name) +
                                " of another program, a name the cards' UIDs need");
        }
    }
    const std::string table = tableName(layout);
    if (layout.uidColumn.empty()) {
        connection.execute("ALTER TABLE " + table + " ADD COLUMN " + quoted(kUidColumn) + " TEXT");
        layout.uidColumn = std::string(kUidColumn);
        // Rebuilt because the index and trigger statements quote the column name, which was empty
        // until now.
        objects = identityObjects(layout);
    }
    const std::string uid = quoted(layout.uidColumn);
    // The trigger covers only later inserts, so existing rows without a UID get one here, before
    // the unique index is built.
    connection.execute("UPDATE " + table + " SET " + uid + " = " + newUidExpression() + " WHERE " +
                       uid + " IS NULL");
    if (needsIndex && presence(connection, uidIndex(objects)) == Presence::Missing) {
        try {
            connection.execute(uidIndex(objects).sql);
        } catch (const sqlite::Failure& failure) {
            // The low byte of an extended result code is its primary code, so any constraint
            // failure here means duplicate UIDs.
            if ((failure.code & 0xff) != SQLITE_CONSTRAINT) throw;
            throw LayoutRefused("its column " + uid +
                                " holds the same value on more than one card, so it cannot "
                                "tell the cards apart");
        }
    }
    if (presence(connection, uidTrigger(objects)) == Presence::Missing) {
        connection.execute(uidTrigger(objects).sql);
    }
    layout.uidUnique = true;
}

void dropUidIndex(const sqlite::Connection& connection) {
    connection.execute("DROP INDEX IF EXISTS \"Address_UID\"");
}

void addUidIndex(const sqlite::Connection& connection, const TableLayout& layout) {
    connection.execute(uidIndex(identityObjects(layout)).sql);
}

// The same path and rowid always give the same UID.
std::string derivedUid(std::string_view bookPath, std::int64_t rowid) {
    // Two 64-bit FNV-1a hashes with different offsets make 128 bits.
    std::array<std::uint64_t, 2> hash = {0xcbf29ce484222325ull, 0x6c62272e07bb0142ull};
    auto mix = [&](unsigned char byte) {
        for (auto& h : hash) h = (h ^ byte) * 0x100000001b3ull;
    };
    for (const char c : bookPath) mix(static_cast<unsigned char>(c));
    // The zero byte separates the path's bytes from the rowid's.
    mix(0);
    // The rowid's eight bytes are mixed, lowest first.
    for (int shift = 0; shift < 64; shift += 8) mix(static_cast<unsigned char>(rowid >> shift));
    // Shown as a version 8 (custom) UUID.
    char text[48];
    std::snprintf(text, sizeof text, "urn:uuid:%08x-%04x-8%03x-%04x-%012llx",
                  static_cast<unsigned>(hash[0] >> 32),
                  static_cast<unsigned>(hash[0] >> 16) & 0xffff,
                  static_cast<unsigned>(hash[0]) & 0xfff,
                  0x8000u | (static_cast<unsigned>(hash[1] >> 48) & 0x3fff),
                  static_cast<unsigned long long>(hash[1] & 0xffffffffffffull));
    return text;
}

}  // namespace store
