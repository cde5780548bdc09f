// Card UIDs: one per card, kept by its card through VACUUM and edits, never
// passed on to another card, also when another program adds the cards.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "store/AddressTable.h"
#include "store/CardIdentity.h"
#include "store/TableLayout.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::Schema;
using testsupport::SqlFile;
namespace fs = std::filesystem;

void addIdentity(const fs::path& book) {
    sqlite::Connection connection(book.string(), sqlite::Connection::Mode::ReadWrite,
                                  std::chrono::seconds(1), "");
    sqlite::Transaction::Statements statements(connection);
    sqlite::Transaction transaction(statements);
    auto layout = store::inspectAddressTable(connection).layout;
    store::addCardIdentity(connection, layout);
    transaction.commit();
}

// Name -> UID of every card; fails on a card without a UID.
std::map<std::string, std::string> uidsByName(SqlFile& file) {
    std::map<std::string, std::string> uids;
    const auto rows = file.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto uid = file.value("SELECT UID FROM Address ORDER BY rowid LIMIT 1 OFFSET " +
                                    std::to_string(i));
        EXPECT_TRUE(uid && uid->starts_with("urn:uuid:")) << rows[i][store::Field::Name];
        uids[rows[i][store::Field::Name]] = uid.value_or("");
    }
    return uids;
}

class CardIdentityTest : public testing::TestWithParam<Schema> {
protected:
    void SetUp() override {
        testsupport::makeBook(book_, testsupport::cards(5), GetParam());
        addIdentity(book_);
    }

    testsupport::TempFolder folder_;
    fs::path book_ = folder_.path() / "Address.mdb";
};

TEST_P(CardIdentityTest, EveryCardHasItsOwnUidWhoeverAddsIt) {
    {
        // The window's way of adding a card, and another program's.
        sqlite::Connection connection(book_.string(), sqlite::Connection::Mode::ReadWrite,
                                      std::chrono::seconds(1), "");
        store::AddressTable(connection, store::inspectAddressTable(connection).layout)
            .insert(testsupport::named("From the window"));
    }
    SqlFile other(book_);
    other.insert(testsupport::named("From another program"));
    other.exec("INSERT INTO Address (Name, UID) VALUES ('Brought along', 'urn:uuid:given')");

    const auto uids = uidsByName(other);
    std::set<std::string> distinct;
    for (const auto& [name, uid] : uids) distinct.insert(uid);
    EXPECT_EQ(distinct.size(), 8u);
    EXPECT_EQ(uids.at("Brought along"), "urn:uuid:given");
}

TEST_P(CardIdentityTest, UidsStayWithTheirCardsWhenAnotherProgramRenumbersTheRows) {
    SqlFile other(book_);
    const auto before = uidsByName(other);
    const auto lastRowid = other.value("SELECT max(rowid) FROM Address");

    // Deletes of the first cards and the last, a VACUUM, and the rebuild of
    // the table that schema editors do, which numbers the rows anew and drops
    // the table's index and triggers.
    other.exec(
        "DELETE FROM Address WHERE rowid IN (SELECT rowid FROM Address ORDER BY rowid "
        "LIMIT 2)");
    other.exec("DELETE FROM Address WHERE rowid = " + *lastRowid);
    other.exec("VACUUM");
    other.exec(
        "CREATE TABLE Rebuilt AS SELECT * FROM Address ORDER BY rowid; DROP TABLE Address; "
        "ALTER TABLE Rebuilt RENAME TO Address");
    ASSERT_EQ(other.value("SELECT min(rowid) FROM Address"), "1") << "no renumbering";
    // The next command that writes puts the index and trigger back, and a
    // new card may take a deleted card's rowid.
    addIdentity(book_);
    other.insert(testsupport::named("Newcomer"));

    const auto after = uidsByName(other);
    EXPECT_EQ(after.size(), before.size() - 2);
    for (const auto& [name, uid] : after) {
        if (name == "Newcomer") continue;
        EXPECT_EQ(uid, before.at(name)) << name;
    }
    for (const auto& [name, uid] : before) {
        EXPECT_NE(after.at("Newcomer"), uid) << "the UID of the deleted card " << name;
    }
}

TEST_P(CardIdentityTest, ReusedRowidGetsANewUid) {
    SqlFile other(book_);
    const auto lastRowid = other.value("SELECT max(rowid) FROM Address");
    const auto deletedUid = other.value("SELECT UID FROM Address WHERE rowid = " + *lastRowid);
    other.exec("DELETE FROM Address WHERE rowid = " + *lastRowid);
    other.exec("INSERT INTO Address (rowid, Name) VALUES (" + *lastRowid + ", 'Reuser')");

    const auto uid = other.value("SELECT UID FROM Address WHERE rowid = " + *lastRowid);
    ASSERT_TRUE(uid);
    EXPECT_NE(uid, deletedUid);
}

TEST_P(CardIdentityTest, ACopyMadeWhileTheIndexWasMissingIsRefusedNotRewritten) {
    SqlFile other(book_);
    const auto before = uidsByName(other);
    other.exec("DROP INDEX Address_UID");
    other.exec(
        "INSERT INTO Address (Name, UID) SELECT 'Copy', UID FROM Address WHERE Name = "
        "'Card 2'");
    // No value a card has is ever rewritten: the writing command refuses,
    // saying why, and changes nothing.
    EXPECT_THROW(addIdentity(book_), store::LayoutRefused);

    const auto after = uidsByName(other);
    EXPECT_EQ(after.at("Card 2"), before.at("Card 2"));
    EXPECT_EQ(after.at("Copy"), before.at("Card 2"));
    EXPECT_FALSE(other.value("SELECT 1 FROM sqlite_schema WHERE name = 'Address_UID'"));
}

INSTANTIATE_TEST_SUITE_P(Schemas, CardIdentityTest,
                         testing::Values(Schema::Current, Schema::Legacy, Schema::ExtraColumns));

TEST(DerivedUid, SameForTheSameCardOfTheSameBookOnly) {
    EXPECT_EQ(store::derivedUid("/a/Address.mdb", 7), store::derivedUid("/a/Address.mdb", 7));
    const std::set<std::string> distinct = {
        store::derivedUid("/a/Address.mdb", 7), store::derivedUid("/a/Address.mdb", 8),
        store::derivedUid("/b/Address.mdb", 7), store::derivedUid("/a/Address.mdb", 1LL << 40)};
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_TRUE(store::derivedUid("/a/Address.mdb", 7).starts_with("urn:uuid:"));
}

}  // namespace
