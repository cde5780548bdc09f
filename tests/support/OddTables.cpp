/*
 * Builds the SQL of Address tables that carry constraints, triggers or columns of their own, and
 * fills a book from one of them. table() writes one CREATE TABLE statement with any extra columns
 * first, then Name and Email. oddTables() keeps the list, and makeOddBook() runs a table's SQL
 * through makeDatabase, then inserts three cards through a second connection.
 */
#include "tests/support/OddTables.h"

#include "tests/support/Books.h"

namespace testsupport {
namespace {

std::string table(const std::string& name, const std::string& email,
                  const std::string& extra = {}) {
    // `extra` must end in ", " to fit: table("Name TEXT", "Email TEXT", "UID INTEGER, ") begins
    // "CREATE TABLE Address (UID INTEGER, Name TEXT, Email TEXT, Address TEXT".
    return "CREATE TABLE Address (" + extra + name + ", " + email +
           ", Address TEXT, Work TEXT, Home TEXT, Fax TEXT, Website TEXT, Other TEXT)";
}

}  // namespace

const std::vector<OddTable>& oddTables() {
    // Built once on the first call and returned by reference afterwards; entries with triggers or
    // extra tables chain several statements with "; ".
    static const std::vector<OddTable> tables = {
        {"UniqueName", table("Name TEXT UNIQUE", "Email TEXT")},
        {"IgnoreName", table("Name TEXT UNIQUE ON CONFLICT IGNORE", "Email TEXT")},
        {"ReplaceEmail", table("Name TEXT", "Email TEXT UNIQUE ON CONFLICT REPLACE")},
        {"IgnoringTrigger",
         table("Name TEXT", "Email TEXT") +
             "; CREATE TRIGGER keep_out BEFORE INSERT ON Address WHEN NEW.Name = 'Ann' "
             "BEGIN SELECT RAISE(IGNORE); END; CREATE TRIGGER keep_on BEFORE UPDATE ON Address "
             "WHEN NEW.Name = 'Ann' BEGIN SELECT RAISE(IGNORE); END"},
        {"DeletingTrigger",
         table("Name TEXT", "Email TEXT") +
             "; CREATE TRIGGER one_each AFTER INSERT ON Address BEGIN DELETE FROM Address "
             "WHERE Name = NEW.Name AND _rowid_ <> NEW._rowid_; END"},
        {"RowidColumn", table("Name TEXT", "Email TEXT", "rowid TEXT, ")},
        {"NoIdColumn", table("Name TEXT", "Email TEXT")},
        {"UidOfAnotherType", table("Name TEXT", "Email TEXT", "UID INTEGER, ")},
        {"TablesNamedLikeOurs",
         table("Name TEXT", "Email TEXT") +
             "; CREATE TABLE Address_search (note TEXT); INSERT INTO Address_search VALUES "
             "('mine'); CREATE TABLE Address_stale (note TEXT)"},
    };
    return tables;
}

store::AddressRecord oddCard(const std::string& name, const std::string& email) {
    store::AddressRecord record;
    record[store::Field::Name] = name;
    record[store::Field::Email] = email;
    record[store::Field::Work] = "Work of " + name;
    return record;
}

void makeOddBook(const std::filesystem::path& file, const OddTable& table) {
    makeDatabase(file, table.sql);
    SqlFile book(file);
    for (const auto* name : {"Bob", "Cid", "Dee"}) {
        std::string lower = name;
        lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
        // None of the three names is Ann and no two are equal, so the ignoring and the deleting
        // triggers keep every row.
        book.exec("INSERT INTO Address (Name, Email, Work) VALUES ('" + std::string(name) + "', '" +
                  lower + "@example.org', 'Work of " + name + "')");
    }
    // Every card holds the same value in the column "rowid" where there is one.
    if (table.name == "RowidColumn") book.exec("UPDATE Address SET rowid = '1'");
}

}  // namespace testsupport
