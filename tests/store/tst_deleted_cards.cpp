// Deleted cards kept in the book: whoever deletes a card (the window,
// another program, a sync through the card path), the window's Ctrl+Z
// brings it back, the last deleted first, with its values and UID; the
// keeping limits let go of the right ones; and a book that keeps none says
// why.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "store/AddressTable.h"
#include "store/DataSource.h"
#include "store/DeletedCards.h"
#include "store/ExistingBook.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace testsupport;
using store::DataSource;
using store::StoreError;
namespace fs = std::filesystem;

// Seconds in a day, used to date kept entries 31 or 29 days back.
constexpr std::int64_t kDay = 86400;

class DeletedCardsTest : public testing::Test {
protected:
    fs::path book() const { return folder_.path() / "Address.mdb"; }

    // A book of `count` cards that keeps its deleted cards.
    void makeKeepingBook(int count) {
        makeBook(book(), cards(count));
        // Later tests rely on this step leaving a table Address_deleted and a trigger
        // Address_keep_deleted in the book.
        keepDeletedCards(book());
    }
    std::string uidOf(int k) {
        SqlFile file(book());
        // cards(k + 1)[k] is card k. Its first value is matched against the Name column, and the
        // optional result is dereferenced, so the card must be in the book.
        return *file.value("SELECT UID FROM Address WHERE Name = '" + cards(k + 1)[k].values[0] +
                           "'");
    }
    std::int64_t kept() {
        SqlFile file(book());
        return std::stoll(*file.value("SELECT count(*) FROM Address_deleted"));
    }

    TempFolder folder_;
};

using Deleter = std::function<void(const fs::path& book, DataSource& window, int card)>;

// The window's red minus on card k (0-based), as the window runs it.
void byTheWindow(const fs::path&, DataSource& window, int card) {
    auto& cards = window.Recordset();
    cards.MoveFirst();
    while (!cards.EOF_() && cards.Fields() != testsupport::card(card)) cards.MoveNext();
    ASSERT_FALSE(cards.EOF_());
    cards.Delete();
    window.Refresh();
}

// Another program with its own SQLite.
void byAnotherProgram(const fs::path& book, DataSource&, int card) {
    // Deletes with a separate connection, so the open window is told nothing. The test calls
    // Refresh before bringing cards back.
    SqlFile(book).exec("DELETE FROM Address WHERE Name = '" + cards(card + 1)[card].values[0] +
                       "'");
}

// The commands' card path, as the sync deletes a card the phone deleted.
void byTheCardPath(const fs::path& book, DataSource&, int card) {
    store::ExistingBook other(book, store::ExistingBook::Use::Write, StoreError::Operation::Delete);
    std::int64_t rowid = 0;
    // Finds card k's rowid by name. It stays 0 if no card matches, and remove must still report
    // Done for the test to go on.
    other.cards().scan([&](const store::CardView& view) {
        if (view.values[0] == cards(card + 1)[card].values[0]) rowid = view.rowid;
    });
    ASSERT_EQ(other.cards().remove(rowid).outcome, store::Written::Outcome::Done);
}

TEST_F(DeletedCardsTest, CtrlZBringsBackTheLastDeletedFirstWhoeverDeletedIt) {
    const std::pair<const char*, Deleter> deleters[] = {
        {"the window", byTheWindow},
        {"another program", byAnotherProgram},
        {"the card path", byTheCardPath},
    };
    // Each deleter runs on a fresh four-card book and removes card 1 and then card 2. Ctrl+Z must
    // return card 2, then card 1, and then throw because nothing is kept.
    for (const auto& [who, deleter] : deleters) {
        SCOPED_TRACE(who);
        fs::remove(book());
        makeKeepingBook(4);
        const std::string uid1 = uidOf(1);
        const std::string uid2 = uidOf(2);
        DataSource window;
        window.open(book());
        deleter(book(), window, 1);
        deleter(book(), window, 2);
        window.Refresh();

        window.Recordset().BringBackDeleted();
        EXPECT_EQ(window.Recordset().Fields(), cards(3)[2]);
        window.Recordset().BringBackDeleted();
        EXPECT_EQ(window.Recordset().Fields(), cards(2)[1]);
        EXPECT_THROW(window.Recordset().BringBackDeleted(), StoreError);

        window.Close();
        SqlFile file(book());
        // All four cards are back, each under its old UID, and the table of kept cards is empty.
        EXPECT_EQ(file.rows().size(), 4u);
        EXPECT_EQ(file.value("SELECT Name FROM Address WHERE UID = '" + uid1 + "'"),
                  cards(2)[1].values[0]);
        EXPECT_EQ(file.value("SELECT Name FROM Address WHERE UID = '" + uid2 + "'"),
                  cards(3)[2].values[0]);
        EXPECT_EQ(file.value("SELECT count(*) FROM Address_deleted"), "0");
    }
}

TEST_F(DeletedCardsTest, BringingBackSavesTheCardBeingLeftFirst) {
    makeKeepingBook(2);
    DataSource window;
    window.open(book());
    byAnotherProgram(book(), window, 1);
    // The window stands on card 0, so this typed value is pending on card 0 when the bring-back
    // runs.
    window.Recordset().SetField(store::Field::Fax, "typed");

    window.Recordset().BringBackDeleted();

    window.Close();
    const auto rows = SqlFile(book()).rows();
    ASSERT_EQ(rows.size(), 2u);
    // The typed value reached card 0 before card 1 came back in its old form.
    EXPECT_EQ(rows[0][store::Field::Fax], "typed");
    EXPECT_EQ(rows[1], cards(2)[1]);
}

TEST_F(DeletedCardsTest, AFailedSaveOfTheCardBeingLeftBringsNothingBack) {
    makeKeepingBook(2);
    DataSource window;
    window.open(book(), DataSource::Options{std::chrono::milliseconds(50)});
    byAnotherProgram(book(), window, 1);
    window.Recordset().SetField(store::Field::Fax, "typed");
    {
        SqlFile lock(book());
        // While another connection holds the book exclusively, saving the typed value fails, so
        // BringBackDeleted must throw.
        lock.exec("BEGIN EXCLUSIVE");
        EXPECT_THROW(window.Recordset().BringBackDeleted(), StoreError);
        lock.exec("ROLLBACK");
    }
    // After the failure the card is still kept, the typed value is still shown, and the file still
    // holds only card 0.
    EXPECT_EQ(kept(), 1);
    EXPECT_EQ(window.Recordset().Fields()[store::Field::Fax], "typed");
    EXPECT_EQ(SqlFile(book()).rows().size(), 1u);
}

// Deleting the book's one card adds a kept entry, so each count includes it. 10 old and 5 recent
// give 16. With 10 old and 1200 recent, the old ones fall outside the last thousand and go,
// leaving 1200 + 1. With 1001 old, 1002 entries are cut to the last 1000.
TEST_F(DeletedCardsTest, KeepsThirtyDaysOrTheLastThousandWhicheverKeepsMore) {
    struct Case {
        const char* what;
        int old;     // kept 31 days ago
        int recent;  // kept 29 days ago
        int keptAfter;
    };
    const Case cases[] = {
        {"more than a thousand old: the last thousand stay", 1001, 0, 1000},
        {"old ones among the last thousand stay", 10, 5, 16},
        {"old ones past the last thousand go", 10, 1200, 1201},
        {"recent ones stay past a thousand", 0, 1500, 1501},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(book());
        makeKeepingBook(1);
        {
            SqlFile file(book());
            // A recursive CTE inserts old + recent kept entries, the first `old` of them dated 31
            // days back and the rest 29 days back.
            file.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(c.old + c.recent) +
                      ") INSERT INTO Address_deleted (deleted, uid, Name) SELECT "
                      "CAST(strftime('%s', 'now') AS INTEGER) - CASE WHEN i <= " +
                      std::to_string(c.old) + " THEN " + std::to_string(31 * kDay) + " ELSE " +
                      std::to_string(29 * kDay) + " END, 'uid ' || i, 'kept ' || i FROM n");
            // Deleting the book's only card adds the newest kept entry. The count taken after this
            // shows which entries the limits let go.
            file.exec("DELETE FROM Address");
        }
        EXPECT_EQ(kept(), c.keptAfter);
        // The newest stay, always.
        SqlFile file(book());
        // The highest entry is the card just deleted, so its name is card 0's.
        EXPECT_EQ(file.value("SELECT Name FROM Address_deleted ORDER BY entry DESC LIMIT 1"),
                  cards(1)[0].values[0]);
    }
}

// The trigger that keeps deleted cards is ours: writes need no watching
// for cards another program's rules might remove.
TEST_F(DeletedCardsTest, TheKeepingTriggerIsNoRuleOfAnotherProgram) {
    makeKeepingBook(1);
    store::ExistingBook opened(book(), store::ExistingBook::Use::Read, StoreError::Operation::Read);
    // The book keeps deleted cards, yet its layout shows no rule that may remove other cards.
    EXPECT_TRUE(store::keepingOf(opened.connection(), opened.layout()).kept);
    EXPECT_FALSE(opened.layout().mayRemoveOtherCards);
}

TEST_F(DeletedCardsTest, ACardWhoseUidIsBackInTheBookIsNotBroughtBackAgain) {
    makeKeepingBook(2);
    const std::string uid = uidOf(1);
    SqlFile file(book());
    file.exec("DELETE FROM Address WHERE UID = '" + uid + "'");
    // A sync brings the same card back from the phone.
    file.exec("INSERT INTO Address (Name, UID) VALUES ('from the phone', '" + uid + "')");

    DataSource window;
    window.open(book());
    // The only kept card has a UID that is back in use, so the window finds nothing to bring back.
    EXPECT_THROW(window.Recordset().BringBackDeleted(), StoreError);

    store::ExistingBook other(book(), store::ExistingBook::Use::Write,
                              StoreError::Operation::Restore);
    store::DeletedCards deleted(other.connection(), other.layout());
    const auto card = deleted.withUid(uid);
    ASSERT_TRUE(card);
    // Restoring that card directly reports UidTaken and leaves it among the kept cards.
    EXPECT_EQ(deleted.restore(other.cards(), *card).outcome, store::Written::Outcome::UidTaken);
    EXPECT_EQ(kept(), 1);
}

// In each case the book cannot keep cards. After card 0 is deleted, Ctrl+Z must throw NothingKept
// with a reason naming the cause, and the window must still show card 1.
TEST_F(DeletedCardsTest, ABookThatKeepsNoneSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> prepare;
        const char* reason;
    };
    const Case cases[] = {
        {"never written by the commands", [](const fs::path&) {}, "no UIDs"},
        {"UIDs but no table yet",
         [](const fs::path& file) {
             keepDeletedCards(file);
             SqlFile(file).exec("DROP TRIGGER Address_keep_deleted; DROP TABLE Address_deleted");
         },
         "no table for them"},
        {"another program's table of that name",
         [](const fs::path& file) {
             SqlFile(file).exec("CREATE TABLE Address_deleted (what TEXT)");
             keepDeletedCards(file);
         },
         "another program's table \"Address_deleted\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(book());
        makeBook(book(), cards(2));
        c.prepare(book());
        DataSource window;
        window.open(book());
        // The window opens on card 0, so card 0 is the one deleted.
        window.Recordset().Delete();
        window.Refresh();
        try {
            window.Recordset().BringBackDeleted();
            ADD_FAILURE() << "a card came back";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::NothingKept);
            EXPECT_NE(error.reason().find(c.reason), std::string::npos) << error.reason();
        }
        EXPECT_EQ(window.Recordset().Fields(), cards(2)[1]);
    }
    // Another program's table is left as it was.
    EXPECT_EQ(SqlFile(book()).value("SELECT count(*) FROM Address_deleted"), "0");
}

}  // namespace
