#include "store/CardIdentity.h"

#include <sqlite3.h>

#include <array>
#include <cstdio>

#include "store/AddressRecord.h"
#include "store/Schema.h"

namespace store {
namespace {

constexpr std::string_view kUidIndex = "Address_UID";
constexpr std::string_view kUidTrigger = "Address_new_UID";

bool schemaHas(const sqlite::Connection& connection, std::string_view type, std::string_view name) {
    sqlite::Statement find(connection, "SELECT 1 FROM sqlite_schema WHERE type = ?1 AND name = ?2");
    find.bind(1, type);
    find.bind(2, name);
    const bool found = find.step();
    find.reset();
    return found;
}

}  // namespace

std::string newUidExpression() {
    // Hex digits of random bytes; the version digit is 4 and the variant
    // digit one of 8, 9, a, b.
    return "'urn:uuid:' || lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || "
           "'-4' || substr(lower(hex(randomblob(2))), 2) || '-' || "
           "substr('89ab', 1 + (abs(random()) % 4), 1) || substr(lower(hex(randomblob(2))), 2) || "
           "'-' || lower(hex(randomblob(6)))";
}

bool hasUidColumn(const sqlite::Connection& connection) {
    sqlite::Statement columns(connection,
                              "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE");
    columns.bind(1, kTableName);
    columns.bind(2, kUidColumn);
    const bool found = columns.step();
    columns.reset();
    return found;
}

bool hasCardIdentity(const sqlite::Connection& connection) {
    return hasUidColumn(connection) && schemaHas(connection, "index", kUidIndex) &&
           schemaHas(connection, "trigger", kUidTrigger);
}

std::string cardIdentityScript(bool addColumn) {
    const std::string table = quoted(kTableName);
    const std::string uid = quoted(kUidColumn);
    std::string script;
    if (addColumn) script += "ALTER TABLE " + table + " ADD COLUMN " + uid + " TEXT; ";
    // Cards without a UID, and all but the first of cards that share one
    // (copied by another program while the index was missing), get a new one.
    script += "UPDATE " + table + " SET " + uid + " = " + newUidExpression() + " WHERE " + uid +
              " IS NULL OR rowid NOT IN (SELECT min(rowid) FROM " + table + " GROUP BY " + uid +
              "); ";
    script += "CREATE UNIQUE INDEX IF NOT EXISTS " + quoted(kUidIndex) + " ON " + table + " (" +
              uid + "); ";
    script += "CREATE TRIGGER IF NOT EXISTS " + quoted(kUidTrigger) + " AFTER INSERT ON " + table +
              " WHEN NEW." + uid + " IS NULL BEGIN UPDATE " + table + " SET " + uid + " = " +
              newUidExpression() + " WHERE rowid = NEW.rowid; END";
    return script;
}

void addCardIdentity(const sqlite::Connection& connection) {
    const std::string script = cardIdentityScript(!hasUidColumn(connection));
    const int code = sqlite3_exec(connection.handle(), script.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) connection.fail(code);
}

void dropUidIndex(const sqlite::Connection& connection) {
    sqlite::Statement(connection, "DROP INDEX IF EXISTS " + quoted(kUidIndex)).execute();
}

void addUidIndex(const sqlite::Connection& connection) {
    sqlite::Statement(connection, "CREATE UNIQUE INDEX IF NOT EXISTS " + quoted(kUidIndex) +
                                      " ON " + quoted(kTableName) + " (" + quoted(kUidColumn) + ")")
        .execute();
}

std::string derivedUid(std::string_view bookPath, std::int64_t rowid) {
    // Two 64-bit FNV-1a hashes with different offsets make 128 bits.
    std::array<std::uint64_t, 2> hash = {0xcbf29ce484222325ull, 0x6c62272e07bb0142ull};
    auto mix = [&](unsigned char byte) {
        for (auto& h : hash) h = (h ^ byte) * 0x100000001b3ull;
    };
    for (const char c : bookPath) mix(static_cast<unsigned char>(c));
    mix(0);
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
