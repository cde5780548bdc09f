// Tables made by other programs, with rules of their own, written through
// the one card path: every write either does exactly what it says or leaves
// the book as it was, and says which.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "store/AddressTable.h"
#include "store/CardSearch.h"
#include "store/DataSource.h"
#include "store/TableLayout.h"
#include "tests/support/Books.h"
#include "tests/support/OddTables.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace testsupport;
using store::AddressRecord;
using store::Field;
using Outcome = store::Written::Outcome;
namespace fs = std::filesystem;

// Sorts by the card values, so two lists compare equal whatever order the rows come back in; the
// copy taken by value leaves the caller's list as it was.
std::vector<AddressRecord> sorted(std::vector<AddressRecord> rows) {
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.values < b.values; });
    return rows;
}

class OddTableTest : public testing::TestWithParam<OddTable> {
protected:
    // Each parameter builds its own book here; the tests below expect it to hold Bob, Cid and Dee.
    void SetUp() override { makeOddBook(book_, GetParam()); }

    // Runs one write through the card path and checks that it did all it
    // says or nothing: the cards are `expected` when it is Done, else as they were.
    Outcome write(const std::function<store::Written(store::AddressTable&)>& action,
                  const std::vector<AddressRecord>& expected) {
        // Read before the connection opens, so a write that is not Done can be checked against the
        // book exactly as it stood.
        const auto before = SqlFile(book_).rows();
        sqlite::Connection connection(book_.string(), sqlite::Connection::Mode::ReadWrite,
                                      std::chrono::seconds(1), "");
        // The card table is built on the layout the inspection reports for this book, so writes
        // follow the odd table's own columns.
        store::AddressTable cards(connection, store::inspectAddressTable(connection).layout);
        const auto written = action(cards);
        const auto after = SqlFile(book_).rows();
        // Done is compared sorted, since a row may come back in another place; every other outcome
        // must leave the rows equal in their original order too.
        if (written.outcome == Outcome::Done) {
            EXPECT_EQ(sorted(after), sorted(expected));
        } else {
            EXPECT_EQ(after, before);
        }
        return written.outcome;
    }

    std::int64_t rowidOf(const std::string& name) {
        sqlite::Connection connection(book_.string(), sqlite::Connection::Mode::ReadOnly);
        store::AddressTable cards(connection, store::inspectAddressTable(connection).layout);
        // Stays 0 when no card's first value equals the name; when several do, the last one
        // scanned wins.
        std::int64_t found = 0;
        cards.scan([&](const store::CardView& card) {
            if (card.values[0] == name) found = card.rowid;
        });
        return found;
    }

    TempFolder folder_;
    fs::path book_ = folder_.path() / "Address.mdb";
    const AddressRecord bob_ = oddCard("Bob", "bob@example.org");
    const AddressRecord cid_ = oddCard("Cid", "cid@example.org");
    const AddressRecord dee_ = oddCard("Dee", "dee@example.org");
};

TEST_P(OddTableTest, AnInsertWritesItsCardAloneOrNothing) {
    const std::string& name = GetParam().name;
    // A second Bob, with Cid's e-mail: repeats a unique Name and a replacing Email.
    const auto card = oddCard(name == "IgnoringTrigger" ? "Ann" : "Bob", "cid@example.org");
    const auto outcome =
        write([&](auto& cards) { return cards.insert(card); }, {bob_, cid_, dee_, card});
    // Tables not named here are expected to take the card as Done, so the book then holds all four
    // cards; every other outcome must leave the book unchanged, as write() checks.
    const std::map<std::string, Outcome> refused = {{"UniqueName", Outcome::Refused},
                                                    {"IgnoreName", Outcome::Dropped},
                                                    {"ReplaceEmail", Outcome::RemovedAnother},
                                                    {"IgnoringTrigger", Outcome::Dropped},
                                                    {"DeletingTrigger", Outcome::RemovedAnother}};
    EXPECT_EQ(outcome, refused.contains(name) ? refused.at(name) : Outcome::Done);
}

TEST_P(OddTableTest, AnUpdateWritesItsCardAloneOrNothing) {
    const std::string& name = GetParam().name;
    auto dee = dee_;
    dee[Field::Name] = name == "IgnoringTrigger" ? "Ann" : "Bob";
    dee[Field::Email] = "cid@example.org";
    store::ChangedFields changed;
    // Only Name and Email are marked as changed, the two fields the edit sets.
    changed.set(store::index(Field::Name)).set(store::index(Field::Email));
    // Looked up through a read-only connection before write() takes its snapshot.
    const auto rowid = rowidOf("Dee");
    const auto outcome =
        write([&](auto& cards) { return cards.update(rowid, dee, changed); }, {bob_, cid_, dee});
    // DeletingTrigger is not listed here, so an update under it is expected to be Done, unlike its
    // insert.
    const std::map<std::string, Outcome> refused = {{"UniqueName", Outcome::Refused},
                                                    {"IgnoreName", Outcome::Dropped},
                                                    {"ReplaceEmail", Outcome::RemovedAnother},
                                                    {"IgnoringTrigger", Outcome::Dropped}};
    EXPECT_EQ(outcome, refused.contains(name) ? refused.at(name) : Outcome::Done);
}

TEST_P(OddTableTest, ADeleteRemovesItsCardAlone) {
    const auto rowid = rowidOf("Cid");
    // Deleting Cid by rowid must leave exactly Bob and Dee, on every table.
    EXPECT_EQ(write([&](auto& cards) { return cards.remove(rowid); }, {bob_, dee_}), Outcome::Done);
}

TEST_P(OddTableTest, TheWindowSavesOntoTheCardItShows) {
    store::DataSource data;
    data.open(book_);
    auto& recordset = data.Recordset();
    recordset.MoveNext();
    // Stops here unless the second card shown is Cid, since the edit and the expected rows assume
    // it.
    ASSERT_EQ(recordset.Fields()[Field::Name], "Cid");
    recordset.SetField(Field::Home, "Home of Cid");
    // Moving off Cid is what the test relies on to save the Home edit before Close.
    recordset.MoveNext();
    data.Close();
    auto cid = cid_;
    cid[Field::Home] = "Home of Cid";
    EXPECT_EQ(sorted(SqlFile(book_).rows()), sorted({bob_, cid, dee_}));
}

TEST_P(OddTableTest, FindShowsTheCardThatHoldsTheText) {
    store::CardSearch search(book_.string());
    // arm() is called before find(); the search starts at 0 and runs forward for the text of Cid's
    // e-mail.
    search.arm();
    const auto found = search.find("cid@", 0, store::CardSearch::Direction::Forward);
    ASSERT_EQ(found.outcome, store::CardSearch::Result::Outcome::Found);
    EXPECT_EQ(found.rowid, rowidOf("Cid"));
}

INSTANTIATE_TEST_SUITE_P(Tables, OddTableTest, testing::ValuesIn(oddTables()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
