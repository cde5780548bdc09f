// Going to a card by its bookmark: from every kind of position, saving the
// card being left, and a card that another program deleted meanwhile.
#include <gtest/gtest.h>

#include "store/DataSource.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace testsupport;
using store::AddressRecord;
using store::DataSource;
using store::Field;
using store::Recordset;
using Position = Recordset::Position;

// Each test gets a fresh five-card book in its own temporary folder, already opened by data_
// before the test body runs.
class Bookmarks : public testing::Test {
protected:
    void SetUp() override {
        makeBook(book(), cards(5));
        data_.open(book());
    }
    std::filesystem::path book() const { return folder_.path() / "Address.mdb"; }
    // The bookmark of card k, read by going there.
    std::int64_t bookmarkOf(int k) {
        auto& recordset = data_.Recordset();
        recordset.MoveFirst();
        // Counting from the first row in store order, k moves land on card k. The cursor stays
        // there, which the tests also use as a starting position.
        for (int i = 0; i < k; ++i) recordset.MoveNext();
        return recordset.Bookmark();
    }

    TempFolder folder_;
    DataSource data_;
};

TEST_F(Bookmarks, ReachTheirCardFromEveryPosition) {
    auto& recordset = data_.Recordset();
    const std::int64_t third = bookmarkOf(2);
    // The entries leave the cursor on the first row, on the last row, before the first, after the
    // last, on a pending new card, and already on the target card.
    const std::function<void()> positions[] = {
        [&] { recordset.MoveFirst(); },
        [&] { recordset.MoveLast(); },
        [&] { recordset.MovePrevious(), recordset.MoveFirst(), recordset.MovePrevious(); },
        [&] { recordset.MoveLast(), recordset.MoveNext(); },
        [&] { recordset.AddNew(); },
        [&] { bookmarkOf(2); },
    };
    for (const auto& reach : positions) {
        reach();
        recordset.MoveToBookmark(third);
        EXPECT_EQ(recordset.position(), Position::OnRow);
        EXPECT_EQ(recordset.Fields(), card(2));
        EXPECT_EQ(recordset.Bookmark(), third);
    }
    // No jump writes to the file, and the untouched card from AddNew is not saved either.
    EXPECT_EQ(SqlFile(book()).rows(), cards(5));
}

TEST_F(Bookmarks, SaveTheCardBeingLeftFirst) {
    auto& recordset = data_.Recordset();
    const std::int64_t first = bookmarkOf(0);
    bookmarkOf(3);
    recordset.SetField(Field::Name, "Edited");

    // The name typed on card 3 must be saved before card 0 is loaded.
    recordset.MoveToBookmark(first);

    auto expected = cards(5);
    expected[3][Field::Name] = "Edited";
    EXPECT_EQ(SqlFile(book()).rows(), expected);
    EXPECT_EQ(recordset.Fields(), card(0));
}

TEST_F(Bookmarks, OfADeletedCardLeaveNoCardCurrentBetweenItsNeighbours) {
    auto& recordset = data_.Recordset();
    const std::int64_t third = bookmarkOf(2);
    recordset.MoveFirst();
    // The bookmark value is used as the rowid here, so this removes card 2 from under the open
    // record set.
    SqlFile(book()).exec("DELETE FROM Address WHERE rowid = " + std::to_string(third));

    recordset.MoveToBookmark(third);

    // The cursor stands where card 2 was, with an empty record. The next moves step to card 3 or
    // card 1, as though the gap were still a place between them.
    EXPECT_EQ(recordset.position(), Position::Deleted);
    EXPECT_EQ(recordset.Fields(), AddressRecord{});
    recordset.MoveNext();
    EXPECT_EQ(recordset.Fields(), card(3));
    recordset.MoveToBookmark(third);
    recordset.MovePrevious();
    EXPECT_EQ(recordset.Fields(), card(1));
}

}  // namespace
