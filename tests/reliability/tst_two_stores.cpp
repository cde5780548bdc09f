// Two stores on one file, as two programs would have it: saves interleaved
// on different columns of the same rows lose nothing.
#include <gtest/gtest.h>

#include <iostream>

#include "store/DataSource.h"
#include "tests/support/Books.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace testsupport;
using store::DataSource;
using store::Field;

constexpr int kSavesEach = 1000;
constexpr int kRows = 10;

// Types into one field of the current card; the move saves it.
void editAndMoveOn(DataSource& data, Field field, const std::string& value) {
    auto& recordset = data.Recordset();
    recordset.SetField(field, value);
    recordset.MoveNext();
    if (recordset.EOF_()) recordset.MoveFirst();
}

TEST(TwoStores, InterleavedSavesOnTheSameRowsLoseNoUpdate) {
    TempFolder folder;
    const auto book = folder.path() / "Address.mdb";
    makeBook(book, cards(kRows));
    DataSource first;
    DataSource second;
    first.open(book);
    second.open(book);

    // Both stand on the same card and have read it before either saves.
    for (int i = 0; i < kSavesEach; ++i) {
        const std::string number = std::to_string(i);
        first.Recordset().SetField(Field::Name, "first " + number);
        second.Recordset().SetField(Field::Email, "second " + number);
        editAndMoveOn(first, Field::Work, "work " + number);
        editAndMoveOn(second, Field::Home, "home " + number);
    }
    first.Close();
    second.Close();

    auto expected = cards(kRows);
    for (int i = kSavesEach - kRows; i < kSavesEach; ++i) {
        const std::string number = std::to_string(i);
        auto& row = expected[static_cast<std::size_t>(i % kRows)];
        row[Field::Name] = "first " + number;
        row[Field::Work] = "work " + number;
        row[Field::Email] = "second " + number;
        row[Field::Home] = "home " + number;
    }
    SqlFile file(book);
    EXPECT_EQ(file.value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(file.rows(), expected);
    std::cout << "[ figures  ] concurrent saves by two stores: " << 2 * kSavesEach << "\n";
}

}  // namespace
