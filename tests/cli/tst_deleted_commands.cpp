// corvello-db deleted and restore, run as real processes: cards deleted by
// another program listed and brought back with their values and UIDs; what
// each wrong or impossible command line says; the reading command never
// writes, and the writing one gives an older book the table it needs.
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

class DeletedCommandsTest : public testing::Test {
protected:
    fs::path at(const char* name) const { return folder_.path() / name; }
    Ran run(const std::vector<std::string>& arguments) {
        return corvelloDb(arguments, folder_.path());
    }
    std::string uidOf(const std::string& name) {
        return SqlFile(at("book.mdb"))
            .value("SELECT UID FROM Address WHERE Name = '" + name + "'")
            .value_or("");
    }

    testsupport::TempFolder folder_;
};

TEST_F(DeletedCommandsTest, ListsAndBringsBackCardsAnotherProgramDeleted) {
    testsupport::makeBook(at("book.mdb"), testsupport::cards(4));
    ASSERT_EQ(run({"restore", "book.mdb", "--all"}).exitStatus, 0);
    const auto before = SqlFile(at("book.mdb")).rows();
    const std::string name1 = before[1].values[0];
    const std::string name2 = before[2].values[0];
    const std::string uid1 = uidOf(name1);
    const std::string uid2 = uidOf(name2);
    SqlFile(at("book.mdb")).exec("DELETE FROM Address WHERE Name = '" + name1 + "'");
    SqlFile(at("book.mdb")).exec("DELETE FROM Address WHERE Name = '" + name2 + "'");

    auto listed = run({"deleted", "book.mdb"});
    ASSERT_EQ(listed.exitStatus, 0) << listed.err;
    const auto second = listed.out.find(uid2);
    ASSERT_NE(second, std::string::npos) << listed.out;
    EXPECT_LT(second, listed.out.find(uid1)) << "the last deleted comes first:\n" << listed.out;
    EXPECT_TRUE(has(listed.out, "\t" + name1 + "\t" + before[1].values[5] + "\t" + uid1 + "\n"))
        << listed.out;

    const auto one = run({"restore", "book.mdb", uid1});
    EXPECT_EQ(one.exitStatus, 0) << one.err;
    EXPECT_TRUE(has(one.out, "Brought back 1 card to")) << one.out;
    EXPECT_EQ(uidOf(name1), uid1);
    ASSERT_EQ(run({"restore", "book.mdb", "--all"}).exitStatus, 0);
    EXPECT_EQ(uidOf(name2), uid2);

    auto byName = [](std::vector<store::AddressRecord> rows) {
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a.values[0] < b.values[0]; });
        return rows;
    };
    EXPECT_EQ(byName(SqlFile(at("book.mdb")).rows()), byName(before));
    listed = run({"deleted", "book.mdb"});
    EXPECT_EQ(listed.exitStatus, 1);
    EXPECT_TRUE(has(listed.out, "No deleted card is kept")) << listed.out;
}

TEST_F(DeletedCommandsTest, WhatEachCommandLineSays) {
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

TEST_F(DeletedCommandsTest, OnlyAWritingCommandGivesAnOlderBookTheTable) {
    testsupport::makeBook(at("book.mdb"), testsupport::cards(2));
    const std::string bytes = fileText(at("book.mdb"));

    const auto listed = run({"deleted", "book.mdb"});
    EXPECT_EQ(listed.exitStatus, 1);
    EXPECT_TRUE(has(listed.err, "keeps no deleted cards")) << listed.err;
    EXPECT_EQ(fileText(at("book.mdb")), bytes) << "deleted wrote the book";

    const auto restored = run({"restore", "book.mdb", "--all"});
    EXPECT_EQ(restored.exitStatus, 0) << restored.err;
    EXPECT_TRUE(has(restored.out, "Brought back 0 cards")) << restored.out;
    SqlFile(at("book.mdb")).exec("DELETE FROM Address");
    const auto now = run({"deleted", "book.mdb"});
    EXPECT_EQ(now.exitStatus, 0) << now.err;
    EXPECT_TRUE(has(now.out, testsupport::cards(2)[1].values[0])) << now.out;
}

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

}  // namespace
