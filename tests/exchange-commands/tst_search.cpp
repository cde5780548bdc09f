// Finding cards: folding away case and accents, the Name/Email index that
// stays true to edits made by other programs, and the Find search over all
// fields from a card onwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "book/MakeAddressBook.h"
#include "store/CardIdentity.h"
#include "store/CardSearch.h"
#include "store/ExistingBook.h"
#include "store/SearchIndex.h"
#include "store/TextFold.h"
#include "tests/store/Unprivileged.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::SqlFile;

struct FoldCase {
    const char* text;
    const char* folded;
};

class FoldTest : public testing::TestWithParam<FoldCase> {};

TEST_P(FoldTest, IgnoresCaseAndAccents) {
    EXPECT_EQ(store::fold(GetParam().text), GetParam().folded);
}

INSTANTIATE_TEST_SUITE_P(Texts, FoldTest,
                         testing::Values(FoldCase{"ÅLESUND Ærø", "alesund aero"},
                                         FoldCase{"Straße", "strasse"},
                                         FoldCase{"ŁÓDŹ Œuvre Þór", "lodz oeuvre thor"},
                                         FoldCase{"Ελλάδα ΑΘΗΝΑ", "ελλάδα αθηνα"},
                                         FoldCase{"МОСКВА Ёж", "москва ёж"},
                                         FoldCase{"Cafe\u0301", "cafe"},  // a combining accent
                                         FoldCase{"\xff\xfe broken \xc3", "\xff\xfe broken \xc3"},
                                         FoldCase{"שלום 😀 ×÷", "שלום 😀 ×÷"}));

// A book of cards 0 to 19 with UIDs and the search index, as an import
// leaves it.
class SearchIndexTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::makeBook(book_, testsupport::cards(20), testsupport::Schema::Legacy);
        prepare();
    }

    // What a writing command does: give the book UIDs and bring the index up
    // to date, in its transaction.
    void prepare() {
        store::ExistingBook book(book_, store::ExistingBook::Use::Write,
                                 store::StoreError::Operation::Add);
        sqlite::Transaction transaction(book.transactions());
        book.addCardIdentity();
        book.bringSearchIndexUpToDate();
        transaction.commit();
    }

    std::vector<std::string> found(const std::string& text, bool useIndex) {
        sqlite::Connection connection(book_.string(), sqlite::Connection::Mode::ReadOnly,
                                      std::chrono::seconds(1), "");
        const auto layout = store::inspectAddressTable(connection).layout;
        std::vector<std::string> names;
        store::findByNameOrEmail(
            connection, layout, text, useIndex,
            [&](const store::StoredRow& row) { names.push_back(row.record[store::Field::Name]); });
        return names;
    }

    testsupport::TempFolder folder_;
    fs::path book_ = folder_.path() / "Address.mdb";
};

TEST_F(SearchIndexTest, FindsWhatAScanFindsAfterOtherProgramsEdits) {
    SqlFile other(book_);
    other.exec("UPDATE Address SET Name = 'Zoë Ålund' WHERE Name = 'Card 3'");
    other.exec("UPDATE Address SET Email = 'ZOE@north.example' WHERE Name = 'Card 4'");
    other.exec("UPDATE Address SET Other = 'zoe in a note' WHERE Name = 'Card 5'");
    other.exec("DELETE FROM Address WHERE Name = 'Card 12'");
    other.exec("DELETE FROM Address WHERE Name = 'Card 1'");
    other.insert(testsupport::named("Åsa Zoellner"));
    other.exec("VACUUM");
    other.exec("UPDATE Address SET UID = NULL WHERE Name = 'Card 6'");

    // The same answers with the changes waiting, as a query sees them, and
    // once a writing command has indexed them.
    for (const bool indexed : {false, true}) {
        if (indexed) prepare();
        for (const std::string text : {"zoe", "ZOË", "alund", "north.exam", "card1", "Card 12",
                                       "example.com", "e@n", "zz"}) {
            const auto scanned = found(text, false);
            EXPECT_EQ(found(text, true), scanned) << text << (indexed ? " indexed" : " waiting");
        }
        EXPECT_EQ(found("zoe", true),
                  (std::vector<std::string>{"Zoë Ålund", "Card 4", "Åsa Zoellner"}));
        EXPECT_EQ(found("card1", true).size(), 9u);  // card10 to card19, less card12
    }
}

TEST_F(SearchIndexTest, ABookThatCannotBeWrittenIsSearchedWithItsIndexWhileChangesWait) {
    SqlFile(book_).exec("UPDATE Address SET Name = 'Renamed' WHERE Name = 'Card 2'");
    // Readable for all, writable for nobody but its owner.
    fs::permissions(folder_.path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(book_, fs::perms::owner_read | fs::perms::others_read);
    const auto report = storetest::runUnprivileged([&]() -> std::string {
        const store::ExistingBook book(book_, store::ExistingBook::Use::Read,
                                       store::StoreError::Operation::Read);
        if (book.writable()) return "the book is writable";
        if (!book.hasSearchIndex()) return "the index is not used";
        if (found("renamed", true) != std::vector<std::string>{"Renamed"}) return "not found";
        return "";
    });
    fs::permissions(folder_.path(), fs::perms::owner_all);
    fs::permissions(book_, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(report, "");
}

// Cards 1 to 10 (rowids 1 to 10); "Card 1" also matches "Card 10".
class CardSearchTest : public testing::Test {
protected:
    void SetUp() override {
        std::vector<store::AddressRecord> cards;
        for (int k = 1; k <= 10; ++k) cards.push_back(testsupport::card(k));
        cards[6][store::Field::Other] = "Ünïcode nøte";  // card 7
        testsupport::makeBook(book_, cards);
    }

    testsupport::TempFolder folder_;
    fs::path book_ = folder_.path() / "Address.mdb";
};

struct FindCase {
    const char* text;
    std::int64_t from;
    store::CardSearch::Direction direction;
    std::int64_t found;  // 0: not found
};

class CardSearchCases : public CardSearchTest, public testing::WithParamInterface<FindCase> {};

TEST_P(CardSearchCases, FindsTheNextCardInBookOrderWrappingAround) {
    const auto& c = GetParam();
    store::CardSearch search(book_.string());
    const auto result = search.find(c.text, c.from, c.direction);
    if (c.found == 0) {
        EXPECT_EQ(result.outcome, store::CardSearch::Result::Outcome::NotFound);
    } else {
        EXPECT_EQ(result.outcome, store::CardSearch::Result::Outcome::Found);
        EXPECT_EQ(result.rowid, c.found);
    }
}

constexpr auto kForward = store::CardSearch::Direction::Forward;
constexpr auto kBackward = store::CardSearch::Direction::Backward;

INSTANTIATE_TEST_SUITE_P(
    Cases, CardSearchCases,
    testing::Values(FindCase{"CARD 1", 1, kForward, 10},          // the next one, not the current
                    FindCase{"card 1", 10, kForward, 1},          // wraps around
                    FindCase{"card 1", 1, kBackward, 10},         // backwards wraps too
                    FindCase{"card 5", 5, kForward, 5},           // the current card comes last
                    FindCase{"555-039", 2, kBackward, 9},         // Fax
                    FindCase{"unicode NOTE", 0, kForward, 7},     // Other, accents folded
                    FindCase{"springfield", 3, kForward, 4},      // across a line break's field
                    FindCase{"example.com/6", 99, kBackward, 6},  // a deleted or unknown card
                    FindCase{"", 4, kForward, 5},                 // empty: the next card
                    FindCase{"nobody", 3, kForward, 0}, FindCase{"nobody", 3, kBackward, 0}));

TEST_F(CardSearchTest, StopsFromAnotherThread) {
    const fs::path big = folder_.path() / "big.mdb";
    book::makeAddressBook(big, 100'000);
    store::CardSearch search(big.string());
    std::atomic<bool> done = false;
    // The stop may come before find() begins or while it runs; both end Stopped.
    std::thread stopper([&] {
        while (!done) {
            search.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto result = search.find("nobody at all", 0, kForward);
    done = true;
    stopper.join();
    EXPECT_EQ(result.outcome, store::CardSearch::Result::Outcome::Stopped);
    // And it finds again once a new search is armed.
    search.arm();
    EXPECT_EQ(search.find("", 0, kForward).rowid, 1);
}

TEST_F(CardSearchTest, AStopBeforeFindBeginsIsKeptUntilTheNextArm) {
    store::CardSearch search(book_.string());
    search.arm();
    search.stop();  // e.g. the window closes before the worker thread starts
    EXPECT_EQ(search.find("card 5", 0, kForward).outcome,
              store::CardSearch::Result::Outcome::Stopped);
    EXPECT_EQ(search.find("card 5", 0, kForward).outcome,
              store::CardSearch::Result::Outcome::Stopped);
    search.arm();
    const auto result = search.find("card 5", 0, kForward);
    EXPECT_EQ(result.outcome, store::CardSearch::Result::Outcome::Found);
    EXPECT_EQ(result.rowid, 5);
}

TEST_F(CardSearchTest, AMissingTableFailsOnFind) {
    const fs::path empty = folder_.path() / "empty.mdb";
    testsupport::makeDatabase(empty, "CREATE TABLE Other (x)");
    store::CardSearch search(empty.string());
    EXPECT_THROW(search.find("x", 0, kForward), sqlite::Failure);
}

}  // namespace
