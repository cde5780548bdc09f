// corvello-db deleted, restore, duplicates and merge, run as real processes:
// cards deleted by another program listed and brought back with their values
// and UIDs; what each wrong or impossible command line says; the reading
// command never writes, and the writing ones give an older book the table it
// needs; a merge found by duplicates and undone with restore.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/cli/Commands.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace commandtest;
using testsupport::SqlFile;

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each test gets a fresh temporary folder, and arguments name files relative to it, so book.mdb in
// a command line and at("book.mdb") refer to the same file.
class DeletedCommandsTest : public testing::Test {
protected:
    fs::path at(const char* name) const { return folder_.path() / name; }
    Ran run(const std::vector<std::string>& arguments) {
        return corvelloDb(arguments, folder_.path());
    }
    // Reads the UID straight from the Address table, bypassing the tool. It gives an empty string
    // when no row has that name, so a card that did not come back compares unequal to its saved
    // UID.
    std::string uidOf(const std::string& name) {
        return SqlFile(at("book.mdb"))
            .value("SELECT UID FROM Address WHERE Name = '" + name + "'")
            .value_or("");
    }

    testsupport::TempFolder folder_;
};

TEST_F(DeletedCommandsTest, ListsAndBringsBackCardsAnotherProgramDeleted) {
    testsupport::makeBook(at("book.mdb"), testsupport::cards(4));
    // Restore --all runs here only for its side effect. As a writing command it gives the book the
    // table where deleted cards are kept, and without that table the deletions below would leave
    // nothing to list.
    ASSERT_EQ(run({"restore", "book.mdb", "--all"}).exitStatus, 0);
    // Rows are read as SqlFile stores them. values[0] is the name, which the byName sort below
    // also assumes, and values[5] is the column that the listing prints between name and UID.
    const auto before = SqlFile(at("book.mdb")).rows();
    const std::string name1 = before[1].values[0];
    const std::string name2 = before[2].values[0];
    const std::string uid1 = uidOf(name1);
    const std::string uid2 = uidOf(name2);
    // The deletions go through plain SQL, as another program would make them, and name2 is deleted
    // after name1.
    SqlFile(at("book.mdb")).exec("DELETE FROM Address WHERE Name = '" + name1 + "'");
    SqlFile(at("book.mdb")).exec("DELETE FROM Address WHERE Name = '" + name2 + "'");

    auto listed = run({"deleted", "book.mdb"});
    ASSERT_EQ(listed.exitStatus, 0) << listed.err;
    // Name2 was deleted last, so its UID must turn up earlier in the output than uid1.
    const auto second = listed.out.find(uid2);
    ASSERT_NE(second, std::string::npos) << listed.out;
    EXPECT_LT(second, listed.out.find(uid1)) << "the last deleted comes first:\n" << listed.out;
    // Each listed card is a tab-separated line ending in its UID, with the name and the sixth
    // stored value before it. The leading tab means some field stands before the name.
    EXPECT_TRUE(has(listed.out, "\t" + name1 + "\t" + before[1].values[5] + "\t" + uid1 + "\n"))
        << listed.out;

    // Restoring by UID must bring the card back under that same UID, not a new one.
    const auto one = run({"restore", "book.mdb", uid1});
    EXPECT_EQ(one.exitStatus, 0) << one.err;
    EXPECT_TRUE(has(one.out, "Brought back 1 card to")) << one.out;
    EXPECT_EQ(uidOf(name1), uid1);
    // Only name2 is still kept at this point, so --all brings back just that card.
    ASSERT_EQ(run({"restore", "book.mdb", "--all"}).exitStatus, 0);
    EXPECT_EQ(uidOf(name2), uid2);

    // The comparison ignores row order but requires every value of every row to match what was
    // there before the deletions.
    auto byName = [](std::vector<store::AddressRecord> rows) {
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a.values[0] < b.values[0]; });
        return rows;
    };
    EXPECT_EQ(byName(SqlFile(at("book.mdb")).rows()), byName(before));
    // Once everything is restored nothing is kept, and deleted reports this with exit status 1
    // rather than 0.
    listed = run({"deleted", "book.mdb"});
    EXPECT_EQ(listed.exitStatus, 1);
    EXPECT_TRUE(has(listed.out, "No deleted card is kept")) << listed.out;
}

TEST_F(DeletedCommandsTest, WhatEachCommandLineSays) {
    // One case is an argument list, the exit status it must end with, and a fragment of standard
    // error. Status 2 marks malformed command lines, and 1 marks well-formed ones that cannot be
    // carried out.
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        const char* said;  // on standard error
    };
    const Case cases[] = {
        {"deleted without a book", {"deleted"}, 2, "deleted needs the address book"},
        {"deleted with two books", {"deleted", "book.mdb", "other.mdb"}, 2, "one too many"},
        {"restore without UIDs", {"restore", "book.mdb"}, 2, "or --all"},
        {"restore with UIDs and --all", {"restore", "book.mdb", "--all", "x"}, 2, "not both"},
        {"deleted of a missing book", {"deleted", "missing.mdb"}, 1, "does not exist"},
        {"a UID that is not kept",
         {"restore", "book.mdb", "urn:uuid:nobody"},
         1,
         "no deleted card with this UID is kept"},
    };
    // The book exists and already has the deleted-cards table. The unknown-UID case therefore
    // fails only on the UID itself, not on a missing table.
    testsupport::makeBook(at("book.mdb"), testsupport::cards(1));
    ASSERT_EQ(run({"restore", "book.mdb", "--all"}).exitStatus, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto arguments = c.arguments;
        const auto ran = run(arguments);
        EXPECT_EQ(ran.exitStatus, c.status);
        EXPECT_TRUE(has(ran.err, c.said)) << ran.err;
    }
}

// For each writer, a fresh book without the table must first make deleted fail without changing a
// byte. After that single writer has run, a card deleted through plain SQL must show up in the
// listing.
TEST_F(DeletedCommandsTest, OnlyAWritingCommandGivesAnOlderBookTheTable) {
    // The import source and the empty sync folder are shared by all three writers; only the book
    // is remade each round.
    writeFile(at("one.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Vera Card\r\nEND:VCARD\r\n");
    fs::create_directory(at("contacts"));
    const std::vector<std::vector<std::string>> writers = {
        {"restore", "book.mdb", "--all"},
        {"import", "one.vcf", "book.mdb"},
        {"sync", "book.mdb", "contacts"},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.front());
        // The book is removed first so that nothing the previous writer added can carry into this
        // round.
        fs::remove(at("book.mdb"));
        testsupport::makeBook(at("book.mdb"), testsupport::cards(2));
        // The raw bytes are kept to prove that deleted, the reading command, leaves the file
        // exactly as it was.
        const std::string bytes = fileText(at("book.mdb"));

        const auto listed = run({"deleted", "book.mdb"});
        EXPECT_EQ(listed.exitStatus, 1);
        EXPECT_TRUE(has(listed.err, "keeps no deleted cards")) << listed.err;
        EXPECT_EQ(fileText(at("book.mdb")), bytes) << "deleted wrote the book";

        const auto wrote = run(writer);
        EXPECT_EQ(wrote.exitStatus, 0) << wrote.err;
        // Card 1 must be one of the names that cards(2) produces, and the check below finds it
        // only if the writer kept that card.
        SqlFile(at("book.mdb")).exec("DELETE FROM Address WHERE Name = 'Card 1'");
        const auto now = run({"deleted", "book.mdb"});
        EXPECT_EQ(now.exitStatus, 0) << now.err;
        EXPECT_TRUE(has(now.out, "\tCard 1\t")) << now.out;
    }
}

// SQLite matches table names without regard to case, so a lower-case address_deleted clashes with
// the tool's Address_deleted. Restore must refuse with status 1 and leave that table's definition
// untouched.
TEST_F(DeletedCommandsTest, AnotherProgramsTableOfThatNameIsLeftAlone) {
    testsupport::makeBook(at("book.mdb"), testsupport::cards(1));
    SqlFile(at("book.mdb")).exec("CREATE TABLE address_deleted (theirs TEXT)");

    const auto restored = run({"restore", "book.mdb", "--all"});
    EXPECT_EQ(restored.exitStatus, 1);
    EXPECT_TRUE(has(restored.err, "another program's table \"Address_deleted\"")) << restored.err;
    EXPECT_EQ(SqlFile(at("book.mdb"))
                  .value("SELECT sql FROM sqlite_schema WHERE name = "
                         "'address_deleted'"),
              "CREATE TABLE address_deleted (theirs TEXT)");
}

// Ann Lee and Lee, Ann must form one group, and Bob stays out of it. After the merge, the second
// name survives only as text in the first card's Other field, and duplicates finds nothing.
// Restoring the merged-away UID brings the pair back.
TEST_F(DeletedCommandsTest, AMergeFoundByDuplicatesIsUndoneWithRestore) {
    testsupport::makeBook(at("book.mdb"), {testsupport::named("Ann Lee"), testsupport::named("Bob"),
                                           testsupport::named("Lee, Ann")});
    ASSERT_EQ(run({"restore", "book.mdb", "--all"}).exitStatus, 0);
    const std::string ann = uidOf("Ann Lee");
    const std::string lee = uidOf("Lee, Ann");

    auto found = run({"duplicates", "book.mdb"});
    EXPECT_EQ(found.exitStatus, 0) << found.err;
    // The output is compared whole: one group, with each member given as its UID line followed by
    // an indented Name line, Ann first.
    EXPECT_EQ(found.out,
              "Group 1:\n  " + ann + "\n    Name: Ann Lee\n  " + lee + "\n    Name: Lee, Ann\n");

    const auto merged = run({"merge", "book.mdb", ann, lee});
    EXPECT_EQ(merged.exitStatus, 0) << merged.err;
    EXPECT_EQ(SqlFile(at("book.mdb")).value("SELECT Other FROM Address WHERE UID = '" + ann + "'"),
              "Name (other): Lee, Ann");
    found = run({"duplicates", "book.mdb"});
    EXPECT_EQ(found.exitStatus, 1);
    EXPECT_TRUE(has(found.out, "look like the same person")) << found.out;

    EXPECT_EQ(run({"restore", "book.mdb", lee}).exitStatus, 0);
    EXPECT_EQ(run({"duplicates", "book.mdb"}).exitStatus, 0);
}

}  // namespace
